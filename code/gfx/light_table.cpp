// The light table: creating, changing and freeing lights, the switches and
// the per-frame and per-mission steps.
#include <cstring>

#include "gfx/gfx_game.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/light_local.h"

namespace {

// Owns the life of a light slot: light_Create hands out a handle, the setters change the slot
// behind it, and light_Free or light_Tick zeroes it for reuse. Handles carry a marker bit over the
// slot index, and light_GetSlot turns a bad one into null, which the setters ignore. The count is
// a high-water mark that bounds the table walks; freeing does not lower it, only clearing the
// slots does. light_BeginFrame and light_Tick are separate steps, one publishing the switches and
// the other ageing the lights.
constexpr float kOffBelow = 0.001f;

// The three driver abilities of lit, transformed drawing, on a driver that
// is not one of the legacy ones.
bool light_DeviceCapable() {
    const CapsSummary& c = gsys_Scene.caps;
    return c.drawPrimTLVertex != 0 && c.dx6Level != 0 && c.dx7Level != 0 && c.oldNvDriver == 0;
}

void light_PlaceBox(LightSlot* l) {
    // Unsigned arithmetic makes a box at the edge of the coordinate range wrap, where signed
    // overflow would be undefined. The box is stored, so it must be rebuilt whenever position or
    // radius changes.
    const uint32_t r = static_cast<uint32_t>(l->radius);
    const FixVec& p = l->position;
    l->boxMin = FixVec{static_cast<int32_t>(static_cast<uint32_t>(p.x) - r),
                       static_cast<int32_t>(static_cast<uint32_t>(p.y) - r),
                       static_cast<int32_t>(static_cast<uint32_t>(p.z) - r)};
    l->boxMax = FixVec{static_cast<int32_t>(static_cast<uint32_t>(p.x) + r),
                       static_cast<int32_t>(static_cast<uint32_t>(p.y) + r),
                       static_cast<int32_t>(static_cast<uint32_t>(p.z) + r)};
}

// The slots, count, flags, lists, frame and switches of a new mission.
void light_ClearSlots() {
    LightTable& t = light_Table;
    std::memset(t.slots, 0, sizeof t.slots);
    t.count = 0;
    t.disabled = 0;
    t.frame = 0;
    t.listLength = t.selectedLength = 0;
    for (int32_t& s : t.switches) s = 65536;
}

}  // namespace

LightSlot* light_GetSlot(LightHandle handle) {
    if ((handle & kLightHandleBit) == 0) return nullptr;
    const uint32_t index = handle & ~kLightHandleBit;
    return index < static_cast<uint32_t>(kLightSlots) ? &light_Table.slots[index] : nullptr;
}

LightHandle light_Create(const FixVec* position, int32_t radius, uint32_t colour, int32_t kind, int32_t life) {
    if (position == nullptr || radius <= 0 || !light_DeviceCapable()) return 0;
    LightTable& t = light_Table;
    int32_t slot = -1;
    // Looks for a free slot from the top down and raises the count only when there is none. Zero
    // flags alone mark a slot as free.
    for (uint32_t i = t.count; i-- > 0;) {
        if (t.slots[i].flags == 0) {
            slot = static_cast<int32_t>(i);
            break;
        }
    }
    if (slot < 0) {
        if (t.count >= static_cast<uint32_t>(kLightSlots)) return 0;
        slot = static_cast<int32_t>(t.count++);
    }
    LightSlot& l = t.slots[slot];
    l = LightSlot{};
    l.flags = LIGHT_INUSE;
    l.position = *position;
    l.radius = radius;
    light_PlaceBox(&l);
    // One 256th, so a full byte of 255 becomes 0.996, not 1.0.
    constexpr float kByte = 0.00390625f;
    l.colour[0] = static_cast<float>(colour >> 16 & 0xFF) * kByte;
    l.colour[1] = static_cast<float>(colour >> 8 & 0xFF) * kByte;
    l.colour[2] = static_cast<float>(colour & 0xFF) * kByte;
    l.intensity = 1.0f;
    l.kind = kind;
    l.life = l.initialLife = life;
    // The marker bit keeps the handle of slot 0 apart from 0, the failure result.
    return static_cast<uint32_t>(slot) | kLightHandleBit;
}

void light_Free(LightHandle handle) {
    LightSlot* l = light_GetSlot(handle);
    if (l != nullptr) *l = LightSlot{};
}

void light_SetPosition(LightHandle handle, const FixVec* position) {
    LightSlot* l = light_GetSlot(handle);
    if (l == nullptr || position == nullptr) return;
    l->position = *position;
    light_PlaceBox(l);
}

void light_SetIntensity(LightHandle handle, float intensity) {
    LightSlot* l = light_GetSlot(handle);
    if (l == nullptr) return;
    l->intensity = intensity;
    // An off light keeps its slot and life but fails light_GetLit; a later intensity of 0.001 or
    // more turns it on again.
    if (intensity < kOffBelow)
        l->flags |= LIGHT_OFF;
    else
        l->flags &= ~LIGHT_OFF;
}

void light_SetFlags(LightHandle handle, uint32_t set, uint32_t clear) {
    LightSlot* l = light_GetSlot(handle);
    // Clearing comes first, so a bit in both masks ends up set. Leaving no flags at all would let
    // light_Create take the slot.
    if (l != nullptr) l->flags = (l->flags & ~clear) | set;
}

void light_SetAnimColor(LightHandle handle, const AnimColor* record) {
    LightSlot* l = light_GetSlot(handle);
    // Only the pointer is kept, so the record must outlive the light or be replaced first.
    if (l != nullptr) l->animColor = record;
}

void light_SetOwner(LightHandle handle, const DCB* owner, int32_t ownerPart) {
    LightSlot* l = light_GetSlot(handle);
    if (l == nullptr) return;
    l->owner = owner;
    l->ownerPart = ownerPart;
}

void light_BeginFrame() {
    LightTable& t = light_Table;
    // The low two bits of this counter choose the jitter step in glow_Centre.
    ++t.frame;
    const int32_t first = gfx_Game.lightSwitchRegister;
    if (first < 0) return;
    for (int32_t i = 0; i < kLightSwitches; ++i) gfx_WriteRegister(first + i, t.switches[i]);
}

void light_Tick(uint32_t inverseTerrainRgb) {
    LightTable& t = light_Table;
    for (uint32_t i = 0; i < t.count; ++i) {
        LightSlot& l = t.slots[i];
        // A life of zero or less never runs out; such a light stays until it is freed. A life of 3
        // ends on the third tick.
        if ((l.flags & LIGHT_INUSE) == 0 || l.life <= 0) continue;
        if (--l.life == 0) l = LightSlot{};
    }
    // The shifts 16, 8 and 0 take red, green and blue in turn. A byte of 128 is neutral at 1.0,
    // and 255 nearly doubles the channel.
    for (int32_t c = 0; c < 3; ++c)
        t.compensation[c] = static_cast<float>(inverseTerrainRgb >> (16 - 8 * c) & 0xFF) * (1.0f / 128.0f);
}

void light_SetSwitch(int32_t index, int32_t on) {
    if (index < 0 || index >= kLightSwitches) return;
    light_Table.switches[index] = on != 0 ? 65536 : 0;
}

void light_SetColorScale(uint32_t colour) {
    float* s = light_Table.scale;
    // Here 64 is neutral, so 0x404040 leaves colours unchanged and 255 gives almost 4.
    for (int32_t c = 0; c < 3; ++c) s[c] = static_cast<float>(colour >> (16 - 8 * c) & 0xFF) * (1.0f / 64.0f);
}

void light_SetDisabled(int32_t flag) { light_Table.disabled = flag; }

void light_ResetAll() {
    light_ClearSlots();
    light_CreateTextures();
}

void light_ClearAll() {
    // Must come before light_ClearSlots, which zeroes the count this call walks; the other way
    // round no device light would be turned off.
    light_DisableBelowCount();
    light_ClearSlots();
}

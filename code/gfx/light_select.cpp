// Choosing the lights of something drawn: the lights whose boxes touch its
// box, nearest first, and the owner context of a model's own lamps.
#include "gfx/glib2/ghw.h"
#include "gfx/light.h"
#include "gfx/light_local.h"

namespace {

constexpr int32_t kSelectedLights = 4;
constexpr int32_t kSelectCandidates = 63;  // the 64th candidate and later are dropped
constexpr uint32_t kDeviceActiveLights = 8;

bool light_Touches(const LightSlot& l, const FixVec& lo, const FixVec& hi) {
    return l.boxMin.x <= hi.x && l.boxMin.y <= hi.y && l.boxMin.z <= hi.z && l.boxMax.x >= lo.x &&
           l.boxMax.y >= lo.y && l.boxMax.z >= lo.z;
}

FixVec light_Centre(const FixVec& lo, const FixVec& hi) {
    auto mid = [](int32_t a, int32_t b) {
        return static_cast<int32_t>((static_cast<int64_t>(a) + b) >> 1);
    };
    return FixVec{mid(lo.x, hi.x), mid(lo.y, hi.y), mid(lo.z, hi.z)};
}

// Adds the entry keeping the entries sorted by distance, a later one after
// every earlier one of the same distance.
void light_Insert(LightEntry* entries, int32_t count, LightEntry e) {
    int32_t i = count;
    while (i > 0 && entries[i - 1].distance > e.distance) {
        entries[i] = entries[i - 1];
        --i;
    }
    entries[i] = e;
}

// The sorted entries become the list of handles.
void light_Publish(int32_t count) {
    LightTable& t = light_Table;
    for (int32_t i = 0; i < count; ++i) t.list[i] = static_cast<uint32_t>(t.entries[i].slot) | kLightHandleBit;
    t.listLength = count;
}

// The lit lights touching the box, at most limit, sorted; their number.
int32_t light_Collect(const FixVec& lo, const FixVec& hi, int32_t limit) {
    LightTable& t = light_Table;
    const FixVec centre = light_Centre(lo, hi);
    int32_t n = 0;
    for (uint32_t i = 0; i < t.count && n < limit; ++i) {
        const LightSlot& l = t.slots[i];
        if ((l.flags & (LIGHT_INUSE | LIGHT_OFF)) != LIGHT_INUSE || !light_Touches(l, lo, hi)) continue;
        light_Insert(t.entries, n, LightEntry{static_cast<int32_t>(i), light_SquaredDistance(l.position, centre)});
        ++n;
    }
    light_Publish(n);
    return n;
}

}  // namespace

const LightHandle* light_GatherForBox(const FixVec* boxMin, const FixVec* boxMax, int32_t* count, int32_t max) {
    LightTable& t = light_Table;
    t.listLength = t.selectedLength = 0;
    if (t.disabled == 0) {
        const int32_t n = light_Collect(*boxMin, *boxMax, kLightListSize);
        t.selectedLength = n < max ? n : (max > 0 ? max : 0);
    }
    if (count != nullptr) *count = t.selectedLength;
    return t.list;
}

// Every dynamic device light is turned off first; only those this module
// left on need a device call.
void light_SelectForObject(const FixVec* boxMin, const FixVec* boxMax) {
    LightTable& t = light_Table;
    t.listLength = t.selectedLength = 0;
    if (t.disabled != 0) return;
    light_DeviceDisableEnabled();
    const int32_t n = light_Collect(*boxMin, *boxMax, kSelectCandidates);
    const int32_t on = n < kSelectedLights ? n : kSelectedLights;
    for (int32_t i = 0; i < on; ++i) light_DeviceEnable(static_cast<uint32_t>(t.entries[i].slot), true);
    t.selectedLength = on;
}

void light_DisableGathered() {
    const LightTable& t = light_Table;
    for (int32_t i = 0; i < t.listLength; ++i) light_DeviceEnable(t.list[i] & ~kLightHandleBit, false);
}

void light_SetContext(const DCB* owner, int32_t id) {
    light_Table.contextOwner = owner;
    light_Table.contextId = id;
}

void light_SetContextPart(int32_t part) { light_Table.contextPart = part; }

int32_t light_MatchesContext(LightHandle handle) {
    const LightSlot* l = light_GetSlot(handle);
    if (l == nullptr) return 0;
    const LightTable& t = light_Table;
    if (l->owner == nullptr) return 1;
    if (l->owner != t.contextOwner) return 0;
    return l->ownerPart == (t.contextId != 0 ? t.contextId : t.contextPart) ? 1 : 0;
}

// The device lights only the first eight enabled lights by index, so more
// than what is left beside the scene lights would light nothing or push out
// a nearer one.
int32_t light_EnableMatching() {
    const LightTable& t = light_Table;
    uint32_t room = kDeviceActiveLights;
    if (gfx8::Device* d = Ghw::GetDevice(); d != nullptr) {
        for (uint32_t i = 0; i < kLightFirstDevice; ++i) {
            int32_t on = 0;
            if (d->GetLightEnable(i, &on) == gfx8::OK && on != 0) --room;
        }
    }
    for (int32_t i = 0; i < t.listLength; ++i) {
        const bool on = room > 0 && light_MatchesContext(t.list[i]) != 0;
        if (on) --room;
        light_DeviceEnable(t.list[i] & ~kLightHandleBit, on);
    }
    return 1;
}

// The lights as device point lights 6 and up, and as vertex-shader
// constants.
#include <cstring>

#include "gfx/anim.h"
#include "gfx/gfx_game.h"
#include "gfx/glib2/ghw.h"
#include "gfx/light.h"
#include "gfx/light_local.h"
#include "runtime/math_render.h"

// Tracks which device lights are on, and turns lit slots into device point lights or shader
// constants. A slot's state is 1 while on and 2 once turned off but still listed in light_Device,
// so it joins that list once until light_DeviceDisableEnabled empties it. Both builders find their
// slot through light_GetLit and take its colour from light_ScaledColour. Filling in a device light
// does not enable it; that is a separate call.
void light_DeviceEnable(uint32_t slot, bool on) {
    if (slot >= static_cast<uint32_t>(kLightSlots)) return;
    gfx8::Device* d = Ghw::GetDevice();
    if (d != nullptr) d->LightEnable(kLightFirstDevice + slot, on ? 1 : 0);
    LightDeviceState& s = light_Device;
    uint8_t& state = s.state[slot];
    if (on && state == 0) s.enabled[s.enabledCount++] = static_cast<uint16_t>(slot);
    if (on)
        state = 1;
    else if (state == 1)
        state = 2;
}

void light_DeviceDisableEnabled() {
    LightDeviceState& s = light_Device;
    gfx8::Device* d = Ghw::GetDevice();
    for (int32_t i = 0; i < s.enabledCount; ++i) {
        const uint16_t slot = s.enabled[i];
        // A slot in state 2 is already off, so only state 1 costs a device call. Both go back to
        // 0, or the slot could not be listed again.
        if (s.state[slot] == 1 && d != nullptr) d->LightEnable(kLightFirstDevice + slot, 0);
        s.state[slot] = 0;
    }
    s.enabledCount = 0;
}

void light_DisableBelowCount() {
    for (uint32_t i = 0; i < light_Table.count; ++i) light_DeviceEnable(i, false);
}

LightSlot* light_GetLit(LightHandle handle) {
    LightSlot* l = light_GetSlot(handle);
    if (l == nullptr || (l->flags & LIGHT_INUSE) == 0 || (l->flags & LIGHT_OFF) != 0) return nullptr;
    return l;
}

bool light_EvalAnimColor(const LightSlot* light, float out[3]) {
    if (light->animColor == nullptr) return false;
    const GfxGame& g = gfx_Game;
    if (g.flickerRing != nullptr && g.flickerNewest != nullptr) {
        const FixVec& p = light->position;
        // Position offsets the place in the ring, so lights apart from each other flicker out of
        // step. At x 2.0, y 1.0, z 1.0 the offset is 8 + 4 + 2 = 14; with the newest entry at 250
        // that is 264, which the mask wraps to 8.
        const uint32_t at = static_cast<uint32_t>((p.x >> 14) + (p.y >> 14) + (p.z >> 15)) + *g.flickerNewest;
        gfx_WriteRegister(g.flickerRegister, g.flickerRing[at & 255]);
    }
    anim_EvalColor(light->animColor, out);
    return true;
}

void light_ScaledColour(const LightSlot* light, float out[3]) {
    const float* s = light_Table.scale;
    for (int32_t c = 0; c < 3; ++c) out[c] = light->colour[c] * light->intensity * s[c];
    float anim[3];
    if (light_EvalAnimColor(light, anim))
        for (int32_t c = 0; c < 3; ++c) out[c] *= anim[c];
}

// An unlit slot gives -1 and leaves *out untouched; light_SetAllD3D then skips its SetLight.
int32_t light_BuildD3DLight(uint32_t slot, gfx8::Light* out) {
    LightSlot* l = light_GetLit(slot | kLightHandleBit);
    if (l == nullptr || out == nullptr) return -1;
    float c[3];
    light_ScaledColour(l, c);
    *out = gfx8::Light{};
    out->Type = gfx8::LIGHT_POINT;
    out->Diffuse = {c[0] * 1.5f, c[1] * 1.5f, c[2] * 1.5f, 0.0f};
    RenderVec p;
    math_FixVecToRender(&p, &l->position);
    out->Position = {p.x, p.y, p.z};
    const float range = light_Range(l);
    out->Range = range;
    out->Attenuation0 = 1.0f;
    // With Attenuation0 at 1, the light falls to 1 / (1 + 15) = 1/16 at its range. A radius of 8
    // units gives range 10 and a factor of 0.15.
    out->Attenuation2 = 15.0f / (range * range);
    return 0;
}

void light_SetAllD3D() {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    gfx8::Light light;
    for (uint32_t i = 0; i < light_Table.count; ++i)
        if (light_BuildD3DLight(i, &light) == 0) d->SetLight(kLightFirstDevice + i, &light);
}

void light_DisableAllD3D() { light_DisableBelowCount(); }

void light_EnableOne(LightHandle handle) {
    if (light_GetSlot(handle) != nullptr) light_DeviceEnable(handle & ~kLightHandleBit, true);
}

int32_t light_BuildParams(LightHandle handle, float position[4], float colour[4], float attenuation[4]) {
    LightSlot* l = light_GetLit(handle);
    if (l == nullptr) return -1;
    RenderVec p;
    math_FixVecToRender(&p, &l->position);
    position[0] = p.x, position[1] = p.y, position[2] = p.z;
    // The reciprocal of the radius in world units: 4 units are 262144, giving 0.25.
    position[3] = 65536.0f / static_cast<float>(l->radius);
    light_ScaledColour(l, colour);
    colour[3] = 1.0f;
    const float range = light_Range(l);
    attenuation[0] = 1.0f, attenuation[1] = 0.0f, attenuation[2] = 15.0f / (range * range), attenuation[3] = 1.0f;
    return 0;
}

// What the light files share beside their interface.
#pragma once

#include <cstdint>

#include "gfx/light.h"

// Device light 6 + slot on or off, remembering which this module left on.
void light_DeviceEnable(uint32_t slot, bool on);
// Every dynamic device light this module left on, turned off.
void light_DeviceDisableEnabled();
// Device lights 6 to 6 + count - 1 disabled.
void light_DisableBelowCount();
// The live slot of a handle, or null for a free or off one.
LightSlot* light_GetLit(LightHandle handle);
// The squared distance (16.16, 64-bit products) of two points.
inline int64_t light_SquaredDistance(const FixVec& a, const FixVec& b) {
    const int64_t dx = static_cast<int64_t>(a.x) - b.x, dy = static_cast<int64_t>(a.y) - b.y,
                  dz = static_cast<int64_t>(a.z) - b.z;
    return ((dx * dx) >> 16) + ((dy * dy) >> 16) + ((dz * dz) >> 16);
}
// The light's colour x intensity x the colour scale, times its animated
// colour when it has one.
void light_ScaledColour(const LightSlot* light, float out[3]);
// The device range: radius x 1.25 in world units.
inline float light_Range(const LightSlot* light) { return static_cast<float>(light->radius) * 1.9073486e-05f; }

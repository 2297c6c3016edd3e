// What the helper layer's surface code shares: reaching a surface's shadow
// through the core, palettes in the core's ARGB form, and the box filter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/x/gfx8x.h"

namespace gfx8 {

// The device of a live, unlocked surface, else null.
DeviceCore* x_UsableDevice(Surface* s);
// The shadow of rect has been written: the executor takes its copy.
void x_Written(DeviceCore* c, Surface* s, const Rect& rect);
// 256 entries, flags as alpha; a null palette gives null.
const uint32_t* x_ArgbPalette(const PaletteEntry* palette, uint32_t out[256]);
// Texels equal to the colour key become transparent black; a key of 0
// keys nothing.
void x_KeyColour(uint32_t* argb, size_t count, uint32_t colorKey);
// One ARGB level down: dst (dw x dh) from src (sw x sh), each texel the
// rounded mean of the 2x2 above it; a side of 1 above reads its one row or
// column twice.
void x_BoxReduce(const uint32_t* src, uint32_t sw, uint32_t sh, uint32_t* dst, uint32_t dw, uint32_t dh);

}  // namespace gfx8

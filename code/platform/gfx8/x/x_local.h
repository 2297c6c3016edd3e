// What the helper layer's surface code shares: reaching a surface's shadow
// through the core, palettes in the core's ARGB form, and the box filter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/x/gfx8x.h"

namespace gfx8 {

// gfx8x_CreateTexture; toFill for a caller that writes every level whole
// before the texture is used (its levels are not cleared first).
int32_t x_CreateTexture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                        Format format, uint32_t pool, bool toFill, Texture** texture);
// The device of a live, unlocked surface, else null.
DeviceCore* x_UsableDevice(Surface* s);
// The shadow of rect has been written: the executor takes its copy.
void x_Written(DeviceCore* c, Surface* s, const Rect& rect);
// 256 entries, flags as alpha; a null palette gives null.
const uint32_t* x_ArgbPalette(const PaletteEntry* palette, uint32_t out[256]);
// Texels equal to the colour key become transparent black; a key of 0
// keys nothing.
void x_KeyColour(uint32_t* argb, size_t count, uint32_t colorKey);
// The rounded mean of four ARGB texels, channel by channel:
// (a + b + c + d + 2) / 4.
uint32_t x_BoxTexel(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// Formats whose stored words are their ARGB texels, and the bits every
// texel of the format has set (the alpha of X8R8G8B8).
bool x_StoredAsArgb(Format f, uint32_t* orMask);
// One row of 32-bit texels of the level below: d (dw texels) from rows r0
// and r1 (sw texels; the same row for a side of 1) of the level above, each
// the rounded mean of its 2x2 (a side of 1 read twice), orMask set.
void x_BoxRow(const uint8_t* r0, const uint8_t* r1, uint32_t sw, uint8_t* d, uint32_t dw, uint32_t orMask);
// One ARGB level down: dst (dw x dh) from src (sw x sh), each texel the
// rounded mean of the 2x2 above it; a side of 1 above reads its one row or
// column twice.
void x_BoxReduce(const uint32_t* src, uint32_t sw, uint32_t sh, uint32_t* dst, uint32_t dw, uint32_t dh);

}  // namespace gfx8

// The DXT block codec. A block covers 4x4 texels, row by row; pixels are
// 0xAARRGGBB words.
//
// Block layout (all words little-endian):
//   colour block, 8 bytes: c0 (R5G6B5), c1 (R5G6B5), 32 bits of 2-bit
//     indices, texel i at bits 2i. Palette: c0, c1, then
//     c0 > c1: (2 c0 + c1) / 3 and (c0 + 2 c1) / 3, rounded;
//     c0 <= c1 (DXT1 only): (c0 + c1) / 2 rounded, and transparent black.
//   DXT1: the colour block alone.
//   DXT2/DXT3: 64 bits of 4-bit alpha, texel i at bits 4i, then a colour
//     block that always uses the four-colour palette.
//   DXT4/DXT5: a0, a1, 48 bits of 3-bit indices, texel i at bits 3i, then a
//     four-colour block. Alpha palette: a0, a1, then a0 > a1: six values
//     ((7 - k) a0 + k a1) / 7; a0 <= a1: four values ((5 - k) a0 + k a1) / 5,
//     0 and 255 (all rounded).
// DXT2 and DXT4 decode like DXT3 and DXT5 (their colours stay as stored).
#pragma once

#include <cstdint>

#include "platform/gfx8/gfx8.h"

namespace gfx8 {

// 8 for DXT1, 16 for DXT2 to DXT5, 0 for any other format.
uint32_t dxt_BlockBytes(Format f);

void dxt_DecodeBlock(Format f, const uint8_t* block, uint32_t texels[16]);

// DXT1 marks texels with alpha below 128 transparent (and then uses the
// three-colour palette); DXT3 keeps alpha to 4 bits; DXT5 interpolates it.
// DXT2 and DXT4 encode like DXT3 and DXT5.
void dxt_EncodeBlock(Format f, const uint32_t texels[16], uint8_t* block);

}  // namespace gfx8

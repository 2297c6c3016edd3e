// The bitmap font file ("FNT0"), little-endian, as the graphics layer reads
// it and tools/mkfnt0 writes it:
//
//   offset  size             field
//   0       4                magic "FNT0"
//   4       4                reference screen width in pixels (u32): scale = 800 / width
//   8       4                page count (i32), 0 to 16
//   12      4                spacing (i32)
//   16      16               not read; written as zeros
//   32      224 x 20         Fnt0Glyph records of the codes 32 to 255
//   4512    pages x 262144   pages of 256 x 256 pixels 0xAARRGGBB, rows top to bottom
//
// Plain records and constants only: a writer includes this and nothing else
// of the graphics layer.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char kFnt0Magic[4] = {'F', 'N', 'T', '0'};
inline constexpr uint32_t kFnt0FirstCode = 32;
inline constexpr uint32_t kFnt0GlyphCount = 224;  // codes 32 to 255
inline constexpr int32_t kFnt0MaxPages = 16;
inline constexpr int32_t kFnt0PageSide = 256;
inline constexpr uint32_t kFnt0PagePixels = kFnt0PageSide * kFnt0PageSide;
inline constexpr uint32_t kFnt0PageBytes = kFnt0PagePixels * 4;

struct Fnt0Header {
    char magic[4];
    uint32_t referenceWidth;  // never 0
    int32_t pageCount;
    int32_t spacing;
    uint8_t unused[16];
};

// A glyph's cell on its page, as fractions 0 to 1, u to the right and v
// downwards.
struct Fnt0Glyph {
    uint32_t page;
    float uLeft, vTop, uRight, vBottom;
};

inline constexpr uint32_t kFnt0HeaderSize = sizeof(Fnt0Header);
inline constexpr uint32_t kFnt0GlyphsOffset = kFnt0HeaderSize;
inline constexpr uint32_t kFnt0GlyphsSize = kFnt0GlyphCount * sizeof(Fnt0Glyph);
inline constexpr uint32_t kFnt0PagesOffset = kFnt0GlyphsOffset + kFnt0GlyphsSize;

static_assert(offsetof(Fnt0Header, referenceWidth) == 4 && offsetof(Fnt0Header, pageCount) == 8 &&
              offsetof(Fnt0Header, spacing) == 12 && kFnt0HeaderSize == 32);
static_assert(sizeof(Fnt0Glyph) == 20 && offsetof(Fnt0Glyph, vBottom) == 16);
static_assert(kFnt0PagesOffset == 4512 && kFnt0PageBytes == 262144);

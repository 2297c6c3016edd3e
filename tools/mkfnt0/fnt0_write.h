// The FNT0 font-file writer: a font's glyph table and page pixels as the
// bytes of its file (gfx/format/fnt0.h), for a reference screen width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/format/fnt0.h"

// A whole font as its file holds it.
struct Fnt0Font {
    uint32_t referenceWidth;  // the screen width at which the font draws at its own size
    int32_t pageCount;        // 0 to kFnt0MaxPages
    int32_t spacing;
    Fnt0Glyph glyphs[kFnt0GlyphCount];
    const uint32_t* pages[kFnt0MaxPages];  // kFnt0PagePixels each, 0xAARRGGBB, rows top to bottom
};

// Empty when out holds the file; else what keeps the font from being
// written, and out is left empty.
std::string fnt0_Write(const Fnt0Font& font, std::vector<uint8_t>* out);

// The FNT0 font-file writer: a font whose page pixels were kept
// (GFONT_KEEPPIXELS) as the bytes of its file, for a reference screen width.
// The layout is the one GFont::InitFromMemory reads (gfx/glib2/gfont.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GFont;

// Empty when out holds the file; else what keeps the font from being
// written, and out is left empty.
std::string fnt0_Write(const GFont& font, uint32_t referenceWidth, std::vector<uint8_t>* out);

// glyph_pages: the pages of a bitmap font drawn from an installed system
// font, with no device. The characters 32 to 254 are drawn white on black
// through gdi_text into 1024 x 1024 pictures, a new one each time one is
// full; each picture is thickened or given a halo as the flags ask and
// reduced to a page of 256 x 256 pixels. The graphics layer makes textures
// of the pages for a font made at run time; the font file writer stores
// them.
#pragma once

#include <cstdint>

inline constexpr int32_t kGlyphPagesMax = 16;
inline constexpr int32_t kGlyphPageSide = 256;
inline constexpr uint32_t kGlyphPagePixels = kGlyphPageSide * kGlyphPageSide;
inline constexpr uint32_t kGlyphFirstCode = 32;
inline constexpr uint32_t kGlyphCodes = 224;  // codes 32 to 255

// How the characters are drawn; other bits are ignored.
inline constexpr uint32_t GLYPHPAGES_BOLD = 0x1;
inline constexpr uint32_t GLYPHPAGES_ITALIC = 0x2;
inline constexpr uint32_t GLYPHPAGES_OUTLINE = 0x4;  // thickened twice
inline constexpr uint32_t GLYPHPAGES_SHADOW = 0x8;   // a dark halo around each character

// A character's cell on its page, as fractions 0 to 1, u to the right and v
// downwards.
struct GlyphCell {
    uint32_t page;
    float uLeft, vTop, uRight, vBottom;
};

// What a rendering gives besides the pages' pixels.
struct GlyphTable {
    int32_t size;       // twice the point size, saturated
    int32_t spacing;    // pixels added to every advance
    int32_t pageCount;  // 1 to kGlyphPagesMax
    // Of the codes 32 to 255. Characters that find no room on the pages, and
    // the codes 127 to 129 and 255, get an empty cell on page 0.
    GlyphCell cells[kGlyphCodes];
};

// Takes each finished page, in page order: 256 x 256 pixels 0xAARRGGBB,
// rows top to bottom, valid during the call only.
using GlyphPageSink = void (*)(void* context, int32_t page, const uint32_t* pixels);

// Renders the installed font nearest face (null or empty: the default face)
// at pointSize with the GLYPHPAGES_* flags, handing each page to sink: 0
// with the table filled, or -1 when no such font can be made (a point size
// below 1 or too large, or no memory), with no page handed on. table->size
// and table->spacing are set either way.
int glyphpages_Render(const char* face, int32_t pointSize, uint32_t flags, GlyphPageSink sink, void* context,
                      GlyphTable* table);

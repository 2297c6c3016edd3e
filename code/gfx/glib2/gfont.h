// GFont, the layer's bitmap font: up to 16 glyph pages of 256 x 256
// texels, each a texture with its material, and a table of 224 glyph cells
// for the character codes 32 to 255. Text is measured per character and per
// string, and drawn as screen quads, one page at a time, 32 glyphs a draw.
// Character codes are unsigned: the bytes of a text are read as 0 to 255.
#pragma once

#include <cstdint>

#include "gfx/format/fnt0.h"
#include "gfx/glib2/gobject.h"

struct GTexture;
struct GMaterial;

// A font holds what a font file holds.
constexpr int32_t kGFontMaxPages = kFnt0MaxPages;
constexpr uint32_t kGFontFirstCode = kFnt0FirstCode;
constexpr uint32_t kGFontGlyphs = kFnt0GlyphCount;  // codes 32 to 255
constexpr int32_t kGFontPageSide = kFnt0PageSide;
constexpr uint32_t kGFontPagePixels = kFnt0PagePixels;
constexpr uint32_t kGFontBatchGlyphs = 32;  // glyphs a draw call takes at most

// Font flags of fonts rendered from a system font.
enum : uint32_t {
    GFONT_BOLD = 0x1,
    GFONT_ITALIC = 0x2,
    GFONT_OUTLINE = 0x4,
    GFONT_SHADOW = 0x8,
    GFONT_KEEPPIXELS = 0x100,  // keep a copy of each page's pixels
};

// DrawText flags.
enum : uint32_t {
    GFONT_CENTRE = 0x1,     // each line centred on x
    GFONT_RIGHT = 0x2,      // each line ending at x
    GFONT_DEPTHTEST = 0x4,  // test depth (never written); else neither
};

// A glyph's cell on its page; the record of a font file.
using FontGlyph = Fnt0Glyph;

struct GFontSize {
    int32_t width, height;
};

struct GFont {
    GObject header;  // kind 6
    char faceName[80];  // of a font rendered from a system font; empty otherwise
    int32_t size;       // twice the point size of such a font
    uint32_t flags;
    GTexture* pageTextures[kGFontMaxPages];
    GMaterial* pageMaterials[kGFontMaxPages];
    uint32_t* pagePixels[kGFontMaxPages];  // kept only with GFONT_KEEPPIXELS
    // What each page's texture and material were made as: once one of them
    // is gone, even with a newer object at its address, the page is skipped.
    GObjectRef pageTextureRefs[kGFontMaxPages];
    GObjectRef pageMaterialRefs[kGFontMaxPages];
    int32_t pageCount;
    int32_t spacing;   // pixels added to every advance, which also loses 1
    int32_t tabWidth;  // tab stop distance in pixels; 0: a tab counts as a space
    FontGlyph glyphs[kGFontGlyphs];
    float scale;  // of the whole font: 800 / a font file's reference screen width
    GFont* next;

    GFont();
    ~GFont();
    GFont(const GFont&) = delete;
    GFont& operator=(const GFont&) = delete;

    // Releases every page's material and texture; 0.
    int32_t ReleasePages();
    // Builds the font from a font file of size bytes: 0, or -1 for a file
    // that is not a whole and sound one (the font is then left as it was).
    int32_t InitFromMemory(const void* data, uint32_t size);
    // Renders the font from the installed system font nearest faceName (an
    // empty or null name takes the default face) at pointSize with the
    // GFONT_* flags, replacing the pages: 0, or gfx8::ERR_FAIL when no such
    // font can be made (the old pages are released all the same). Glyphs
    // that find no room on the 16 pages, and the codes 127 to 129 and 255,
    // get an empty cell on page 0.
    int32_t InitFromGdi(const char* faceName, int32_t pointSize, uint32_t flags);
    // -1 with {0, 0} for a null size or a code below 32 (a tab aside) or above 255.
    int32_t GetCharSize(uint32_t code, GFontSize* size) const;
    // The widest line and the height of all lines; -1 for a null text or size.
    int32_t GetTextSize(const char* text, GFontSize* size) const;
    // -1 without a device or for a null text, else 0.
    int32_t DrawText(float x, float y, uint32_t colour, const char* text, float scaleX, float scaleY,
                     uint32_t flags, float z);
    int32_t DrawTextScaled(float x, float y, uint32_t colour, const char* text, float scaleX, float scaleY,
                           uint32_t flags);
    // Negative widths become 0.
    void SetTabWidth(int32_t width);

    // Null when out of memory. Neither Create's font nor Release frees the
    // pages: the owner calls ReleasePages first.
    static GFont* Create();
    // 0; null is ignored.
    static int32_t Release(GFont* font);
};

// Bitmap fonts rendered from an installed system font: the device layer's
// text draws the pages (platform/gfx8/text/glyph_pages.h), and each page
// becomes a page texture like a font file's.
#include <cstring>
#include <new>

#include "gfx/glib2/gfont.h"
#include "gfx/glib2/gfont_local.h"
#include "gfx/glib2/ghw.h"
#include "platform/gfx8/text/glyph_pages.h"

namespace {

// The pages are drawn as a font holds them.
static_assert(kGlyphPagesMax == kGFontMaxPages && kGlyphPageSide == kGFontPageSide &&
              kGlyphPagePixels == kGFontPagePixels && kGlyphFirstCode == kGFontFirstCode &&
              kGlyphCodes == kGFontGlyphs);
static_assert(GLYPHPAGES_BOLD == GFONT_BOLD && GLYPHPAGES_ITALIC == GFONT_ITALIC &&
              GLYPHPAGES_OUTLINE == GFONT_OUTLINE && GLYPHPAGES_SHADOW == GFONT_SHADOW);

void gdi_TakePage(void* context, int32_t page, const uint32_t* pixels) {
    auto* f = static_cast<GFont*>(context);
    font_MakePage(f, page, pixels);
    if ((f->flags & GFONT_KEEPPIXELS) == 0) return;
    f->pagePixels[page] = new (std::nothrow) uint32_t[kGFontPagePixels];
    if (f->pagePixels[page] != nullptr)
        std::memcpy(f->pagePixels[page], pixels, kGFontPagePixels * sizeof(uint32_t));
}

FontGlyph gdi_Glyph(const GlyphCell& c) { return FontGlyph{c.page, c.uLeft, c.vTop, c.uRight, c.vBottom}; }

}  // namespace

int32_t GFont::InitFromGdi(const char* face, int32_t pointSize, uint32_t fontFlags) {
    ReleasePages();
    faceName[0] = '\0';
    if (face != nullptr) {
        std::strncpy(faceName, face, sizeof faceName - 1);
        faceName[sizeof faceName - 1] = '\0';
    }
    flags = fontFlags;
    scale = 1.0f;
    GlyphTable table;
    const int drawn = glyphpages_Render(faceName, pointSize, flags, gdi_TakePage, this, &table);
    size = table.size;
    spacing = table.spacing;
    if (drawn != 0) return gfx8::ERR_FAIL;
    for (uint32_t i = 0; i < kGFontGlyphs; ++i) glyphs[i] = gdi_Glyph(table.cells[i]);
    pageCount = table.pageCount;
    return kGhwOk;
}

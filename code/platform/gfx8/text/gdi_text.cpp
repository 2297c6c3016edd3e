// gdi_text on fontconfig (which installed file) and FreeType (its outlines).
#include "platform/gfx8/text/gdi_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Finds, loads and draws single characters for the bitmap-font maker. Creating a font picks a
// file, opens it with its own FreeType library and stores that state behind the font's void
// pointer until it is deleted. Measuring and drawing both go through one glyph loader that
// overwrites the face's single glyph slot, so a font taken as const still changes underneath and
// calls on one font must not overlap. Created records must be freed before they are created again,
// since creation overwrites them without releasing anything.
constexpr const char* FALLBACK_FAMILY = "DejaVu Sans";
// Used when fontconfig finds nothing at all, or what it finds will not load.
constexpr const char* FALLBACK_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct FontState {
    FT_Library library;
    FT_Face face;
    bool embolden;  // bold asked for and the loaded face is not
    bool oblique;   // italic asked for and the loaded face is upright
};

// Null for a null record and for a zeroed one alike, so callers need only one test.
FontState* StateOf(const GdiFont* font) {
    return font ? static_cast<FontState*>(font->face) : nullptr;
}

// Where fontconfig's best match for the family, weight and slant lives.
// False when nothing matched.
bool MatchFile(const char* family, bool bold, bool italic, char* path, size_t pathSize, int* index) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // A preference, not a filter: the nearest match can still be a bitmap font, which is why the
    // loaded face is tested again.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    bool found = false;
    // The configuration's substitutions and then the defaults must be applied before matching; a
    // null config means the current one.
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* file = nullptr;
        // The string belongs to the match, so it is copied out before the match is destroyed.
        // Strictly less than pathSize leaves room for the terminating zero.
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            std::strlen(reinterpret_cast<const char*>(file)) < pathSize) {
            std::strcpy(path, reinterpret_cast<const char*>(file));
            int value = 0;
            *index = FcPatternGetInteger(match, FC_INDEX, 0, &value) == FcResultMatch ? value : 0;
            found = true;
        }
        if (match) FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// Loads the glyph of ch into the face's slot, made bold or slanted as the
// font needs; the slot's advance is then the drawn one.
bool LoadGlyph(const FontState* state, uint32_t ch) {
    FT_UInt glyph = FT_Get_Char_Index(state->face, ch);
    // Embedded bitmaps are skipped because slanting and rendering here work from outlines.
    if (FT_Load_Glyph(state->face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    if (state->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    if (state->oblique) FT_GlyphSlot_Oblique(state->face->glyph);
    if (state->embolden) FT_GlyphSlot_Embolden(state->face->glyph);
    return true;
}

}  // namespace

int gditext_CreateDib(GdiDib* dib, int32_t width, int32_t height) {
    if (!dib) return -1;
    *dib = {};
    if (width < 1 || height < 1 || width > GDITEXT_MAX_SIDE || height > GDITEXT_MAX_SIDE) return -1;
    // Widened before multiplying; the largest picture, 8192 x 8192 words, takes 268435456 bytes.
    auto* bits = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width) * height, sizeof(uint32_t)));
    if (!bits) return -1;
    *dib = {bits, width, height};
    return 0;
}

void gditext_ClearDib(GdiDib* dib) {
    if (!dib || !dib->bits) return;
    std::memset(dib->bits, 0, static_cast<size_t>(dib->width) * dib->height * sizeof(uint32_t));
}

void gditext_FreeDib(GdiDib* dib) {
    if (!dib) return;
    std::free(dib->bits);
    *dib = {};
}

int gditext_CreateFont(GdiFont* font, int32_t heightPx, int32_t weight, bool italic, const char* face) {
    if (!font) return -1;
    *font = {};
    // Widened before negating, as the lowest int32_t has no positive counterpart in 32 bits.
    int64_t size = heightPx < 0 ? -static_cast<int64_t>(heightPx) : heightPx;
    if (size < 1 || size > GDITEXT_MAX_HEIGHT) return -1;
    const bool bold = weight >= GDITEXT_WEIGHT_BOLD;
    const char* family = face && face[0] ? face : FALLBACK_FAMILY;

    auto* state = new (std::nothrow) FontState{};
    if (!state) return -1;
    if (FT_Init_FreeType(&state->library) != 0) {
        delete state;
        return -1;
    }
    char path[4096];
    int index = 0;
    // The path is filled only when the match succeeds, and the short circuit keeps FreeType from
    // reading it otherwise.
    bool loaded = MatchFile(family, bold, italic, path, sizeof path, &index) &&
                  FT_New_Face(state->library, path, index, &state->face) == 0;
    if (!loaded) {
        loaded = FT_New_Face(state->library, FALLBACK_FILE, 0, &state->face) == 0;
    }
    // A width of 0 makes FreeType use the height for both directions.
    if (!loaded || !FT_IS_SCALABLE(state->face) ||
        FT_Set_Pixel_Sizes(state->face, 0, static_cast<FT_UInt>(size)) != 0) {
        // The face goes before the library that owns it, and only if one was opened.
        if (loaded) FT_Done_Face(state->face);
        FT_Done_FreeType(state->library);
        delete state;
        return -1;
    }
    // The match names the style asked for even when it stands for the
    // family's regular file, so what the file is comes from the file.
    state->embolden = bold && !(state->face->style_flags & FT_STYLE_FLAG_BOLD);
    state->oblique = italic && !(state->face->style_flags & FT_STYLE_FLAG_ITALIC);
    // Scalable faces' size metrics are whole pixels already (ascender up,
    // descender down).
    const FT_Size_Metrics& metrics = state->face->size->metrics;
    font->face = state;
    // Metrics are in 64ths of a pixel: an ascender of 1280 gives 20, a descender of -320 gives 5,
    // so the height is 25.
    font->ascent = static_cast<int32_t>(metrics.ascender >> 6);
    font->height = font->ascent + static_cast<int32_t>(-metrics.descender >> 6);
    return 0;
}

void gditext_DeleteFont(GdiFont* font) {
    FontState* state = StateOf(font);
    if (state) {
        FT_Done_Face(state->face);
        FT_Done_FreeType(state->library);
        delete state;
    }
    // Zeroing the record makes a second delete harmless.
    if (font) *font = {};
}

int gditext_TextExtent(const GdiFont* font, uint32_t ch, int32_t* cx, int32_t* cy) {
    const FontState* state = StateOf(font);
    if (!state || !cx || !cy || !LoadGlyph(state, ch)) return -1;
    *cx = static_cast<int32_t>((state->face->glyph->advance.x + 32) >> 6);
    *cy = font->height;
    return 0;
}

int gditext_TextOut(const GdiFont* font, GdiDib* dib, int32_t x, int32_t y, uint32_t ch) {
    const FontState* state = StateOf(font);
    if (!state || !dib || !dib->bits || !LoadGlyph(state, ch)) return -1;
    FT_GlyphSlot slot = state->face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return -1;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A blank such as the space has nothing to draw and counts as done.
    if (bitmap.rows == 0 || bitmap.width == 0) return 0;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256 || bitmap.pitch < 0) return -1;

    const int64_t left = static_cast<int64_t>(x) + slot->bitmap_left;
    // bitmap_top counts upwards from the baseline: with y 10, ascent 20 and bitmap_top 15, the
    // first row lands on 15.
    const int64_t top = static_cast<int64_t>(y) + font->ascent - slot->bitmap_top;
    const int64_t rowBegin = std::max<int64_t>(0, -top);
    const int64_t rowEnd = std::min<int64_t>(bitmap.rows, dib->height - top);
    // Clips in bitmap coordinates: with left at -2, columns start at 2, which falls on picture
    // column 0.
    const int64_t colBegin = std::max<int64_t>(0, -left);
    const int64_t colEnd = std::min<int64_t>(bitmap.width, dib->width - left);
    for (int64_t row = rowBegin; row < rowEnd; ++row) {
        const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
        uint32_t* dst = dib->bits + (top + row) * dib->width + left;
        for (int64_t col = colBegin; col < colEnd; ++col) {
            const uint32_t coverage = src[col];
            // Pixels are grey, so the low byte stands for all three channels; coverage 128 writes
            // 0x808080. Taking the brighter value keeps overlapping glyphs from erasing each
            // other.
            if (coverage > (dst[col] & 0xFFu)) dst[col] = coverage * 0x010101u;
        }
    }
    return 0;
}

#include "platform/gfx8/text/glyph_pages.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/gfx8/text/gdi_text.h"

namespace {

constexpr int32_t kSide = 1024;
constexpr uint32_t kPixels = kSide * kSide;
constexpr float kSideF = static_cast<float>(kSide);
constexpr uint32_t kLastDrawn = 254;  // 255 is left empty, as 127 to 129 are

// The characters the codes 128 to 159 stand for in the Western Windows
// code page; the five it leaves unassigned keep their own values.
constexpr uint16_t kCodePage128[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

uint32_t glyph_Character(uint32_t code) { return code >= 128 && code < 160 ? kCodePage128[code - 128] : code; }

// The room one character takes on a 1024 page, and where its ink starts.
struct GlyphBox {
    int32_t cellW, cellH, advanceX, advanceY, textOffset;
};

GlyphBox glyph_Box(int32_t cx, int32_t cy, int32_t size, uint32_t flags) {
    GlyphBox b;
    b.cellW = (cx + 7) & ~3;
    b.cellH = (cy - 1) & ~3;
    b.advanceX = b.cellW + 12;
    b.advanceY = b.cellH + 8;
    b.textOffset = 4;
    if ((flags & GLYPHPAGES_ITALIC) != 0) {
        b.advanceX += (size >> 2) & ~3;
        b.cellW += (size >> 3) & ~3;
    }
    if ((flags & GLYPHPAGES_OUTLINE) != 0) {
        b.cellW += 4;
        b.cellH += 4;
        b.advanceX += 8;
        b.advanceY += 8;
    }
    if ((flags & GLYPHPAGES_SHADOW) != 0) {
        b.cellW += 12;
        b.cellH += 8;
        b.advanceX += 16;
        b.advanceY += 8;
        b.textOffset = 12;
    }
    return b;
}

// The pictures finishing a page needs besides the one drawn into.
struct PageWork {
    uint32_t* copy;     // 1024 x 1024
    uint32_t* halo;     // 1024 x 1024
    uint32_t* half;     // 512 x 512
    uint32_t* quarter;  // 256 x 256, the page
};

uint32_t glyph_Blue(uint32_t p) { return p & 0xFFu; }

// Every 2 x 2 block whose blue values add up to 255 or more becomes opaque
// white, judged on the picture as it was before the pass.
void glyph_Thicken(uint32_t* px, uint32_t* copy) {
    std::memcpy(copy, px, kPixels * sizeof(uint32_t));
    for (int32_t y = 0; y + 1 < kSide; ++y) {
        const uint32_t* row = copy + y * kSide;
        for (int32_t x = 0; x + 1 < kSide; ++x) {
            const uint32_t sum = glyph_Blue(row[x]) + glyph_Blue(row[x + 1]) + glyph_Blue(row[x + kSide]) +
                                 glyph_Blue(row[x + kSide + 1]);
            if (sum < 255) continue;
            uint32_t* out = px + y * kSide + x;
            out[0] = out[1] = out[kSide] = out[kSide + 1] = 0xFFFFFFFFu;
        }
    }
}

// Halves a side x side picture with a 2 x 2 mean: grey from the blue
// values, alpha from the alphas, both truncated.
void glyph_Reduce(const uint32_t* in, int32_t side, uint32_t* out) {
    const int32_t half = side / 2;
    for (int32_t y = 0; y < half; ++y)
        for (int32_t x = 0; x < half; ++x) {
            const uint32_t* p = in + 2 * y * side + 2 * x;
            const uint32_t q[4] = {p[0], p[1], p[side], p[side + 1]};
            uint32_t grey = 0, alpha = 0;
            for (uint32_t v : q) {
                grey += glyph_Blue(v);
                alpha += v >> 24;
            }
            out[y * half + x] = (alpha / 4) << 24 | (grey / 4) * 0x010101u;
        }
}

// Turns the drawn picture into the page's 256 x 256 pixels in work.quarter.
void glyph_FinishPicture(uint32_t* px, uint32_t flags, const PageWork& work) {
    if ((flags & GLYPHPAGES_OUTLINE) != 0) {
        glyph_Thicken(px, work.copy);
        glyph_Thicken(px, work.copy);
    }
    if ((flags & GLYPHPAGES_SHADOW) != 0) {
        std::memcpy(work.halo, px, kPixels * sizeof(uint32_t));
        for (int i = 0; i < 4; ++i) glyph_Thicken(work.halo, work.copy);
        for (uint32_t i = 0; i < kPixels; ++i) {
            const uint32_t colour = px[i] & 0xFFFFFFu;
            const uint32_t alpha = work.halo[i] >> 24;
            px[i] = colour | (colour != 0 ? alpha : alpha >> 1) << 24;
        }
    } else {
        for (uint32_t i = 0; i < kPixels; ++i) px[i] = glyph_Blue(px[i]) << 24 | 0xFFFFFFu;
    }
    glyph_Reduce(px, kSide, work.half);
    glyph_Reduce(work.half, kSide / 2, work.quarter);
    // The reduction weighed grey by coverage; the page keeps it apart.
    for (uint32_t i = 0; i < kGlyphPagePixels; ++i) {
        const uint32_t alpha = work.quarter[i] >> 24;
        if (alpha == 0) continue;
        const uint32_t grey = std::min<uint32_t>(255, glyph_Blue(work.quarter[i]) * 255 / alpha);
        work.quarter[i] = alpha << 24 | grey * 0x010101u;
    }
}

int32_t glyph_Clamp(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// a x b / c rounded half away from zero, for c > 0.
int64_t glyph_MulDiv(int64_t a, int64_t b, int64_t c) {
    const int64_t n = a * b;
    return n >= 0 ? (n + c / 2) / c : -((-n + c / 2) / c);
}

}  // namespace

int glyphpages_Render(const char* face, int32_t pointSize, uint32_t flags, GlyphPageSink sink, void* context,
                      GlyphTable* table) {
    const int32_t size = glyph_Clamp(2 * static_cast<int64_t>(pointSize));
    table->size = size;
    table->pageCount = 0;
    table->spacing = (flags & GLYPHPAGES_SHADOW) != 0 ? -3 : 0;
    if ((flags & GLYPHPAGES_ITALIC) != 0) table->spacing -= size >> 5;
    if (pointSize < 1) return -1;

    // The screen's 96 pixels an inch; a negative height asks for the em.
    const int32_t height = -glyph_Clamp(glyph_MulDiv(size, 96, 72));
    GdiFont font{};
    if (gditext_CreateFont(&font, height, (flags & GLYPHPAGES_BOLD) != 0 ? GDITEXT_WEIGHT_BOLD : 400,
                           (flags & GLYPHPAGES_ITALIC) != 0, face) != 0)
        return -1;
    GdiDib dib{};
    auto* block = new (std::nothrow) uint32_t[2 * kPixels + kPixels / 4 + kGlyphPagePixels];
    if (block == nullptr || gditext_CreateDib(&dib, kSide, kSide) != 0) {
        delete[] block;
        gditext_DeleteFont(&font);
        return -1;
    }
    const PageWork work{block, block + kPixels, block + 2 * kPixels, block + 2 * kPixels + kPixels / 4};

    for (GlyphCell& g : table->cells) g = GlyphCell{0, 0.0f, 0.0f, 0.0f, 0.0f};
    int32_t x = 0, y = 0, page = 0;
    for (uint32_t code = kGlyphFirstCode; code <= kLastDrawn; ++code) {
        if (code >= 127 && code <= 129) continue;
        int32_t cx = 0, cy = 0;
        if (gditext_TextExtent(&font, glyph_Character(code), &cx, &cy) != 0) continue;
        const GlyphBox b = glyph_Box(cx, cy, size, flags);
        // Too large for any page.
        if (b.advanceX > kSide || b.advanceY > kSide || b.cellW < 0 || b.cellH < 0) continue;
        if (x + b.advanceX > kSide) {
            x = 0;
            y += b.advanceY;
            if (y + b.advanceY > kSide) {
                if (page + 1 == kGlyphPagesMax) break;
                glyph_FinishPicture(dib.bits, flags, work);
                sink(context, page, work.quarter);
                gditext_ClearDib(&dib);
                x = y = 0;
                ++page;
            }
        }
        gditext_TextOut(&font, &dib, x + b.textOffset, y, glyph_Character(code));
        table->cells[code - kGlyphFirstCode] =
            GlyphCell{static_cast<uint32_t>(page), static_cast<float>(x) / kSideF, static_cast<float>(y) / kSideF,
                      static_cast<float>(x + b.cellW) / kSideF, static_cast<float>(y + b.cellH) / kSideF};
        x += b.advanceX;
    }
    glyph_FinishPicture(dib.bits, flags, work);
    sink(context, page, work.quarter);
    table->pageCount = page + 1;

    gditext_FreeDib(&dib);
    delete[] block;
    gditext_DeleteFont(&font);
    return 0;
}

// Bitmap fonts: the font list, the font file reader, the measures and the
// text drawing.
//
// A font file (gfx/format/fnt0.h) is taken whole or not at all: a page
// count out of range, pages past the end of the data, a glyph on a page the
// file does not have (a file of no pages names page 0), a cell coordinate
// or a scale that is not finite all refuse it.
#include "gfx/glib2/gfont.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "gfx/format/fnt0.h"
#include "gfx/glib2/gfont_local.h"
#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"

namespace {

constexpr uint32_t kPageTextureFlags = GTF_ALPHA4 | GTF_ONELEVEL | GTF_CLAMP;
constexpr uint32_t kPageMaterialFlags = 0x651;  // alpha blending, texture x diffuse in colour and alpha
constexpr uint32_t kBatchVertices = kGFontBatchGlyphs * 6;

// Other codes below 32, carriage returns too, draw nothing.
constexpr uint32_t kTab = 9, kLineFeed = 10, kSpace = 32;

// Process lifetime: the font list and the one vertex array every text is
// assembled in.
struct FontModule {
    GFont* head;
    TLVertex batch[kBatchVertices];
};
FontModule s_font;

// A glyph size in pixels to an integer: a too large value gives the
// nearest limit, NaN gives 0.
int32_t font_Saturate(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The header of data of at least kFnt0HeaderSize bytes, at any alignment.
Fnt0Header font_ReadHeader(const uint8_t* data) {
    Fnt0Header h;
    std::memcpy(&h, data, sizeof h);
    return h;
}

// Codes that occupy no room and draw nothing.
bool font_IsSkipped(uint32_t c) { return c < kSpace || c == 127 || c == 128 || c == 129; }

const FontGlyph& font_Glyph(const GFont& f, uint32_t c) { return f.glyphs[c - kGFontFirstCode]; }

float font_CellWidth(const FontGlyph& g) { return (g.uRight - g.uLeft) * kGFontPageSide; }

// What spacing adds to every advance; any spacing a file holds.
float font_AdvanceLoss(const GFont& f) { return static_cast<float>(f.spacing) - 1.0f; }

// The height of a line before the font's scale.
float font_LineHeight(const GFont& f) {
    const FontGlyph& space = font_Glyph(f, kSpace);
    return (space.vBottom - space.vTop) * kGFontPageSide;
}

// The pen's x at the end of the widest point of [begin, end), before the
// font's scale: glyphs widen the line, a tab moves the pen only.
float font_LineWidth(const GFont& f, const uint8_t* begin, const uint8_t* end) {
    float x = 0.0f, width = 0.0f;
    for (const uint8_t* p = begin; p != end; ++p) {
        uint32_t c = *p;
        if (c == kTab) {
            if (f.tabWidth > 0) {
                const float tab = static_cast<float>(f.tabWidth);
                x = (std::floor(x / tab) + 1.0f) * tab;
                continue;
            }
            c = kSpace;
        }
        if (font_IsSkipped(c)) continue;
        x += font_CellWidth(font_Glyph(f, c)) + font_AdvanceLoss(f);
        if (x > width) width = x;
    }
    return width;
}

const uint8_t* font_LineEnd(const uint8_t* p) {
    while (*p != 0 && *p != kLineFeed) ++p;
    return p;
}

// Whether the page's texture and material are still the objects the page
// made: a page whose objects went (with every object of the layer, say)
// neither draws nor releases what may now live at their addresses.
bool font_OwnsTexture(const GFont& f, int32_t page) {
    return f.pageTextureRefs[page].object == f.pageTextures[page] &&
           GTexture::IsLive(f.pageTextureRefs[page]);
}
bool font_OwnsMaterial(const GFont& f, int32_t page) {
    return f.pageMaterialRefs[page].object == f.pageMaterials[page] &&
           GMaterial::IsLive(f.pageMaterialRefs[page]);
}

void font_Flush(GMaterial* material, uint32_t extraFlags, uint32_t* count) {
    if (*count == 0) return;
    GMaterial::Apply(material, extraFlags);
    Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLELIST, s_font.batch, *count);
    *count = 0;
}

TLVertex font_Vertex(float x, float y, float z, uint32_t colour, float u, float v) {
    return TLVertex{x, y, z, 1.0f, colour, 0, u, v, 0.0f, 0.0f};
}

// Whether the file can be taken whole.
bool font_FileIsSound(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < kFnt0PagesOffset) return false;
    const Fnt0Header h = font_ReadHeader(data);
    if (std::memcmp(h.magic, kFnt0Magic, sizeof h.magic) != 0) return false;
    const int32_t pages = h.pageCount;
    if (h.referenceWidth == 0 || pages < 0 || pages > kGFontMaxPages) return false;
    if (size - kFnt0PagesOffset < static_cast<uint64_t>(pages) * kFnt0PageBytes) return false;
    const uint32_t pageLimit = pages > 0 ? static_cast<uint32_t>(pages) : 1;
    for (uint32_t i = 0; i < kGFontGlyphs; ++i) {
        FontGlyph g;
        std::memcpy(&g, data + kFnt0GlyphsOffset + i * sizeof(FontGlyph), sizeof g);
        if (g.page >= pageLimit) return false;
        if (!std::isfinite(g.uLeft) || !std::isfinite(g.vTop) || !std::isfinite(g.uRight) ||
            !std::isfinite(g.vBottom))
            return false;
    }
    return true;
}

}  // namespace

void font_MakePage(GFont* f, int32_t page, const uint32_t* pixels) {
    char name[64];
    std::snprintf(name, sizeof name, "GFONT%8" PRIXPTR ":%02ld", reinterpret_cast<uintptr_t>(f),
                  static_cast<long>(page));
    GTexture* t = GTexture::CreateFromPixels(name, pixels, kGFontPageSide, kGFontPageSide, 0, kPageTextureFlags);
    GMaterial* m = GMaterial::Create(t, kPageMaterialFlags);
    f->pageTextures[page] = t;
    f->pageMaterials[page] = m;
    f->pageTextureRefs[page] = gobject_Ref(t != nullptr ? &t->header : nullptr);
    f->pageMaterialRefs[page] = gobject_Ref(m != nullptr ? &m->header : nullptr);
}

GFont::GFont()
    : header(kGFont),
      faceName{},
      size(0),
      flags(0),
      pageTextures{},
      pageMaterials{},
      pagePixels{},
      pageTextureRefs{},
      pageMaterialRefs{},
      pageCount(0),
      spacing(0),
      tabWidth(0),
      glyphs{},
      scale(0.0f),
      next(s_font.head) {
    s_font.head = this;
}

GFont::~GFont() {
    for (GFont** p = &s_font.head; *p != nullptr; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
}

GFont* GFont::Create() { return new (std::nothrow) GFont(); }

int32_t GFont::Release(GFont* font) {
    delete font;
    return kGhwOk;
}

int32_t GFont::ReleasePages() {
    for (int32_t i = 0; i < kGFontMaxPages; ++i) {
        if (font_OwnsMaterial(*this, i)) GMaterial::Release(pageMaterials[i]);
        if (font_OwnsTexture(*this, i)) GTexture::Release(pageTextures[i]);
        pageMaterials[i] = nullptr;
        pageTextures[i] = nullptr;
        pageMaterialRefs[i] = GObjectRef{};
        pageTextureRefs[i] = GObjectRef{};
        delete[] pagePixels[i];
        pagePixels[i] = nullptr;
    }
    pageCount = 0;
    return kGhwOk;
}

int32_t GFont::InitFromMemory(const void* data, uint32_t fileSize) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!font_FileIsSound(bytes, fileSize)) return kGhwFailed;
    ReleasePages();
    const Fnt0Header h = font_ReadHeader(bytes);
    scale = 800.0f / static_cast<float>(h.referenceWidth);
    const int32_t pages = h.pageCount;
    spacing = h.spacing;
    static_assert(sizeof glyphs == kFnt0GlyphsSize);
    std::memcpy(glyphs, bytes + kFnt0GlyphsOffset, kFnt0GlyphsSize);
    // The pixels may sit at any alignment in the caller's data.
    auto* pixels = new uint32_t[kGFontPagePixels];
    for (int32_t i = 0; i < pages; ++i) {
        std::memcpy(pixels, bytes + kFnt0PagesOffset + static_cast<size_t>(i) * kFnt0PageBytes, kFnt0PageBytes);
        font_MakePage(this, i, pixels);
    }
    delete[] pixels;
    pageCount = pages;
    return kGhwOk;
}

int32_t GFont::GetCharSize(uint32_t code, GFontSize* out) const {
    if (out == nullptr) return kGhwFailed;
    const int32_t lineHeight = font_Saturate(font_LineHeight(*this) * scale);
    if (code == kTab) {
        if (tabWidth > 0) {
            *out = GFontSize{tabWidth, lineHeight};
            return kGhwOk;
        }
        code = kSpace;
    }
    if (code < kSpace || code > 255) {
        *out = GFontSize{0, 0};
        return kGhwFailed;
    }
    const float w = (font_CellWidth(font_Glyph(*this, code)) + font_AdvanceLoss(*this)) * scale;
    *out = GFontSize{font_Saturate(std::floor(w + 0.5f)), lineHeight};
    return kGhwOk;
}

int32_t GFont::GetTextSize(const char* text, GFontSize* out) const {
    if (text == nullptr || out == nullptr) return kGhwFailed;
    float width = 0.0f;
    int32_t lines = 0;
    for (const auto* p = reinterpret_cast<const uint8_t*>(text);; ++p) {
        const uint8_t* end = font_LineEnd(p);
        const float w = font_LineWidth(*this, p, end);
        if (w > width) width = w;
        ++lines;
        p = end;
        if (*p == 0) break;
    }
    *out = GFontSize{font_Saturate(width * scale),
                     font_Saturate(static_cast<float>(lines) * font_LineHeight(*this) * scale)};
    return kGhwOk;
}

int32_t GFont::DrawText(float x0, float y0, uint32_t colour, const char* text, float scaleX, float scaleY,
                        uint32_t drawFlags, float z) {
    if (ghw_Object.m_pDevice == nullptr || text == nullptr) return kGhwFailed;
    const float sx = scaleX * scale, sy = scaleY * scale;
    const uint32_t extraFlags =
        (drawFlags & GFONT_DEPTHTEST) != 0 ? GMAT_NOZWRITE : GMAT_NOZWRITE | GMAT_NOZTEST;
    const float lineStep = font_LineHeight(*this) * sy;
    const float advanceLoss = font_AdvanceLoss(*this) * sx;
    TLVertex* const v = s_font.batch;
    for (int32_t page = 0; page < pageCount; ++page) {
        if (!font_OwnsTexture(*this, page) || !font_OwnsMaterial(*this, page)) continue;
        GMaterial* material = pageMaterials[page];
        uint32_t count = 0;
        float y = y0;
        for (const auto* p = reinterpret_cast<const uint8_t*>(text);; ++p) {
            const uint8_t* end = font_LineEnd(p);
            float x = x0;
            if ((drawFlags & (GFONT_CENTRE | GFONT_RIGHT)) != 0) {
                // The measured width is on screen at the font's scale already.
                const float measured =
                    static_cast<float>(font_Saturate(font_LineWidth(*this, p, end) * scale));
                x -= (drawFlags & GFONT_CENTRE) != 0 ? measured * scaleX * 0.5f : measured * scaleX;
            }
            for (; p != end; ++p) {
                uint32_t c = *p;
                if (c == kTab) {
                    if (tabWidth > 0) {
                        const float tab = static_cast<float>(tabWidth);
                        x = x0 + (std::floor((x - x0) / tab) + 1.0f) * tab;
                        continue;
                    }
                    c = kSpace;
                }
                if (font_IsSkipped(c)) continue;
                const FontGlyph& g = font_Glyph(*this, c);
                const float w = font_CellWidth(g) * sx;
                if (static_cast<int32_t>(g.page) == page) {
                    const float h = (g.vBottom - g.vTop) * sy * kGFontPageSide;
                    const float left = x - 0.5f, right = x + w - 0.5f, top = y - 0.5f, bottom = y + h - 0.5f;
                    TLVertex* q = v + count;
                    q[0] = font_Vertex(left, bottom, z, colour, g.uLeft, g.vBottom);
                    q[1] = font_Vertex(left, top, z, colour, g.uLeft, g.vTop);
                    q[2] = font_Vertex(right, bottom, z, colour, g.uRight, g.vBottom);
                    q[3] = font_Vertex(right, top, z, colour, g.uRight, g.vTop);
                    q[4] = q[2];
                    q[5] = q[1];
                    count += 6;
                    if (count == kBatchVertices) font_Flush(material, extraFlags, &count);
                }
                x = std::floor(advanceLoss + w + x + 0.5f);
            }
            y += lineStep;
            if (*p == 0) break;
        }
        font_Flush(material, extraFlags, &count);
    }
    return kGhwOk;
}

int32_t GFont::DrawTextScaled(float x, float y, uint32_t colour, const char* text, float scaleX, float scaleY,
                              uint32_t drawFlags) {
    return DrawText(x, y, colour, text, scaleX, scaleY, drawFlags, 0.5f);
}

void GFont::SetTabWidth(int32_t width) { tabWidth = width < 0 ? 0 : width; }

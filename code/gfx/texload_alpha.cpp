// The loaders that take alpha from a second file or show an alpha channel
// as grey, with the grey table of a PCX alpha file's palette.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "gfx/texload.h"
#include "gfx/texload_local.h"
#include "runtime/file.h"

// Merges alpha from a palettized PCX file into colour pixels, or shows alpha as opaque grey. Both
// loaders look up the key first, then try the ".dds", and read other picture files only after
// that. The colour loader works by rows: tex_LoadRows is given alpha_Begin and alpha_Step, which
// share one AlphaRows through the load's context, so the alpha image must outlive the whole load.
// The grey loader builds a full image and hands it to tex_CreateFromImage, which releases it.
bool tex_ReadAlphaFile(ImageDescPal* desc, const char* alphaName) {
    img_InitImage48(desc);
    if (alphaName == nullptr || !tex_KindOf(alphaName).pcx || file_Exists(alphaName) == 0) return false;
    // Palette and count are tested here because tex_GreyTable and the merge steps use them
    // unchecked. On success the caller must release desc with img_FreeImage48.
    if (img_LoadPcxPalettized(desc, alphaName) == kImgOk && desc->pixels != nullptr && desc->pixelCount > 0 &&
        desc->palette != nullptr)
        return true;
    img_FreeImage48(desc);
    return false;
}

void tex_GreyTable(const uint8_t* palette, uint8_t grey[256]) {
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t* c = palette + 4 * i;
        // Times 85, shifted by 8, is just under a third: 30, 60 and 90 sum to 180, 180 x 85 =
        // 15300, and 15300 >> 8 = 59.
        grey[i] = static_cast<uint8_t>((uint32_t{c[0]} + c[1] + c[2]) * 85 >> 8);
    }
}

// Pixels pair by running number, not by column and row, so the two images line up only when their
// widths agree. p already points at pixel number first; the alpha indices are counted from their
// image's start.
void tex_MergeAlphaPixels(uint32_t* p, size_t first, size_t count, const ImageDescPal& alpha,
                          const uint8_t grey[256]) {
    const size_t have = static_cast<size_t>(alpha.pixelCount);
    // The test comes before the subtraction because the unsigned difference would wrap. With have
    // 100, first 96 and count 8, merged is 4 and the last four pixels get alpha 255.
    const size_t merged = first >= have ? 0 : (have - first < count ? have - first : count);
    const uint8_t* indices = static_cast<const uint8_t*>(alpha.pixels) + (first < have ? first : 0);
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen pixels a step. Alpha files are mostly flat: sixteen equal
    // indices take one grey for all; otherwise each four pixels' greys are
    // gathered into one word and spread to their alpha bytes.
    const __m128i zero = _mm_setzero_si128(), rgb = _mm_set1_epi32(0x00FFFFFF);
    const auto merge4 = [p, rgb](size_t at, __m128i alphas) {
        __m128i* to = reinterpret_cast<__m128i*>(p + at);
        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(to), rgb), alphas));
    };
    for (; i + 16 <= merged; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i));
        const __m128i firstIndex = _mm_set1_epi8(static_cast<char>(indices[i]));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, firstIndex)) == 0xFFFF) {
            const __m128i alphas = _mm_set1_epi32(static_cast<int>(uint32_t{grey[indices[i]]} << 24));
            for (size_t k = 0; k < 16; k += 4) merge4(i + k, alphas);
            continue;
        }
        for (size_t k = i; k < i + 16; k += 4) {
            const uint32_t greys = grey[indices[k]] | uint32_t{grey[indices[k + 1]]} << 8 |
                                   uint32_t{grey[indices[k + 2]]} << 16 | uint32_t{grey[indices[k + 3]]} << 24;
            // Zero as the first operand moves each grey to the high half: g becomes g << 8 here
            // and g << 24 after the second unpack, leaving the low 24 bits clear for merge4's OR.
            const __m128i wide = _mm_unpacklo_epi8(zero, _mm_cvtsi32_si128(static_cast<int>(greys)));
            merge4(k, _mm_unpacklo_epi16(zero, wide));
        }
    }
#endif
    for (; i < merged; ++i) p[i] = (p[i] & 0xFFFFFF) | uint32_t{grey[indices[i]]} << 24;
    for (; i < count; ++i) p[i] |= 0xFF000000u;
}

void tex_MergeAlpha(ImageDesc* colour, const ImageDescPal& alpha) {
    uint8_t grey[256];
    tex_GreyTable(alpha.palette, grey);
    tex_MergeAlphaPixels(static_cast<uint32_t*>(colour->pixels), 0, static_cast<size_t>(colour->pixelCount),
                         alpha, grey);
}

bool tex_GreyImage(const ImageDescPal& alpha, ImageDesc* out) {
    img_InitImage(out);
    img_CreateBlank(out, alpha.width, alpha.height);
    // The loop below counts by out's pixels but reads the alpha image's indices, so differing
    // counts could run past their end.
    if (out->pixels == nullptr || out->pixelCount != alpha.pixelCount) {
        img_FreeImage(out);
        return false;
    }
    uint8_t grey[256];
    tex_GreyTable(alpha.palette, grey);
    const uint8_t* indices = static_cast<const uint8_t*>(alpha.pixels);
    uint32_t* p = static_cast<uint32_t*>(out->pixels);
    for (int32_t i = 0; i < out->pixelCount; ++i) p[i] = 0xFF000000u | grey[indices[i]] * 0x010101u;
    return true;
}

void tex_AlphaAsGrey(ImageDesc* desc) {
    uint32_t* p = static_cast<uint32_t*>(desc->pixels);
    for (int32_t i = 0; i < desc->pixelCount; ++i) p[i] = 0xFF000000u | (p[i] >> 24) * 0x010101u;
}

namespace {

// The alpha file of a colour load by rows.
struct AlphaRows {
    const char* name;
    ImageDescPal image;
    uint8_t grey[256];
    bool read;
};

// Returns true even without an alpha file: a missing one must not stop the colour load, and
// alpha_Step then leaves the rows as the reader gave them.
bool alpha_Begin(TexRowLoad* load, int32_t, int32_t) {
    AlphaRows* a = static_cast<AlphaRows*>(load->context);
    a->read = tex_ReadAlphaFile(&a->image, a->name);
    if (a->read) tex_GreyTable(a->image.palette, a->grey);
    return true;
}

void alpha_Step(TexRowLoad* load, int32_t y, uint32_t* pixels, int32_t width) {
    const AlphaRows* a = static_cast<const AlphaRows*>(load->context);
    if (a->read)
        tex_MergeAlphaPixels(pixels, static_cast<size_t>(y) * static_cast<size_t>(width),
                             static_cast<size_t>(width), a->image, a->grey);
}

}  // namespace

GTexture* tex_LoadColorAlpha(const char* name, const char* alphaName, int32_t variant, uint32_t flags) {
    // A null alpha name is keyed like an empty one, with the slash kept: "a.pcx" with variant 0
    // gives "a.pcx/:1".
    const TexKey key(name, alphaName != nullptr ? alphaName : "", nullptr, variant);
    if (GTexture* found = GTexture::FindByName(key.Text()); found != nullptr) return found;
    if (name == nullptr) return nullptr;
    GTexture* dds;
    if (tex_TryDds(key, name, variant, flags, &dds)) return dds;
    const TexKind kind = tex_KindOf(name);
    // A TGA has alpha of its own.
    if (kind.tga || kind.mdt) {
        TexRowLoad load{key.Text(), variant, flags | kTexKeepAlpha, nullptr, nullptr, nullptr, {}, false};
        return tex_LoadRows(&load, name, kind, kTexReadTga | kTexReadMdt | kTexReadPcx);
    }
    // The alpha file is read once the colour file has been, and merged
    // into each row as it comes.
    AlphaRows alpha{alphaName, {}, {}, false};
    TexRowLoad load{key.Text(), variant, flags, alpha_Begin, alpha_Step, &alpha, {}, false};
    GTexture* t = tex_LoadRows(&load, name, kind, kTexReadTga | kTexReadMdt | kTexReadPcx);
    // Freed only now, since every row's step reads it; read is still false if alpha_Begin never
    // ran.
    if (alpha.read) img_FreeImage48(&alpha.image);
    return t;
}

GTexture* tex_LoadAlphaAsColor(const char* name, const char* alphaName, int32_t variant, uint32_t flags) {
    const TexKey key(name, alphaName != nullptr ? alphaName : "", "AC", variant);
    if (GTexture* found = GTexture::FindByName(key.Text()); found != nullptr) return found;
    if (name == nullptr) return nullptr;
    GTexture* dds;
    if (tex_TryDds(key, name, variant, flags, &dds)) return dds;
    // The name must exist even when only the alpha file will be read.
    if (file_Exists(name) == 0) return nullptr;
    const TexKind kind = tex_KindOf(name);
    ImageDesc image;
    if (kind.tga) {
        if (!tex_ReadImage(&image, name, kind, kTexReadTga)) return nullptr;
        tex_AlphaAsGrey(&image);
        return tex_CreateFromImage(key, &image, variant, flags);
    }
    // The name's own file is not read: the picture is the alpha file's.
    ImageDescPal alpha;
    if (!tex_ReadAlphaFile(&alpha, alphaName)) return nullptr;
    // The grey image has its own pixels, so the alpha image can go before the result is tested.
    const bool made = tex_GreyImage(alpha, &image);
    img_FreeImage48(&alpha);
    if (!made) return nullptr;
    return tex_CreateFromImage(key, &image, variant, flags);
}

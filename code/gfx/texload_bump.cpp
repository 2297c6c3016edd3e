// Normal maps: built from heights on the CPU once at load time, from a
// height image's blue channel or a TGA's alpha channel, or taken as stored
// from a ".mdt" file beside the TGA.
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "gfx/texload.h"
#include "gfx/texload_local.h"
#include "runtime/file.h"
#include "runtime/mem.h"

namespace {

// A unit component in -1..1 as a byte: 0 gives 127, 1 gives 255; NaN 0.
// The clamp before the conversion truncates as truncating first would, in
// a form the compiler can do four at a time.
uint32_t bump_Byte(float c) {
    const float v = (c + 1.0f) * 127.5f;
    const float clamped = v >= 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
    return static_cast<uint32_t>(static_cast<int32_t>(clamped));
}

// The normal of heights left, right, up and down of a pixel, its alpha kept.
uint32_t bump_Normal(uint32_t pixel, uint32_t left, uint32_t right, uint32_t up, uint32_t down, float scale) {
    const float dx =
        static_cast<float>(static_cast<int32_t>(right & 0xFF) - static_cast<int32_t>(left & 0xFF));
    const float dy = static_cast<float>(static_cast<int32_t>(down & 0xFF) - static_cast<int32_t>(up & 0xFF));
    const float nx = -scale * dx, ny = scale * dy, nz = 2.0f;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return (pixel & 0xFF000000u) | bump_Byte(nx / length) << 16 | bump_Byte(ny / length) << 8 |
           bump_Byte(nz / length);
}

#if defined(__SSE2__)
// bump_Byte of four components: the same single-precision steps, a NaN 0.
__m128i bump_Bytes4(__m128 c) {
    const __m128 v = _mm_mul_ps(_mm_add_ps(c, _mm_set1_ps(1.0f)), _mm_set1_ps(127.5f));
    const __m128 top = _mm_set1_ps(255.0f);
    const __m128 below = _mm_cmplt_ps(v, top);
    const __m128 clamped = _mm_or_ps(_mm_and_ps(below, v), _mm_andnot_ps(below, top));
    return _mm_cvttps_epi32(_mm_and_ps(_mm_cmpge_ps(v, _mm_setzero_ps()), clamped));
}

// bump_Normal of the pixels from x = 1 on, four at a time, while the
// right neighbours stay inside the row; the first x not done.
uint32_t bump_Normals4(const uint32_t* row, const uint32_t* up, const uint32_t* down, uint32_t* o, uint32_t w,
                       float scale) {
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128 minusScale = _mm_set1_ps(-scale), plusScale = _mm_set1_ps(scale), two = _mm_set1_ps(2.0f);
    const __m128 nz2 = _mm_mul_ps(two, two);
    const auto heights = [low](const uint32_t* p) {
        return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), low);
    };
    uint32_t x = 1;
    for (; x + 4 < w; x += 4) {
        const __m128 dx = _mm_cvtepi32_ps(_mm_sub_epi32(heights(row + x + 1), heights(row + x - 1)));
        const __m128 dy = _mm_cvtepi32_ps(_mm_sub_epi32(heights(down + x), heights(up + x)));
        const __m128 nx = _mm_mul_ps(minusScale, dx), ny = _mm_mul_ps(plusScale, dy);
        const __m128 length =
            _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), nz2));
        const __m128i alpha = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)),
                                            _mm_set1_epi32(static_cast<int>(0xFF000000u)));
        const __m128i out =
            _mm_or_si128(_mm_or_si128(alpha, _mm_slli_epi32(bump_Bytes4(_mm_div_ps(nx, length)), 16)),
                         _mm_or_si128(_mm_slli_epi32(bump_Bytes4(_mm_div_ps(ny, length)), 8),
                                      bump_Bytes4(_mm_div_ps(two, length))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), out);
    }
    return x;
}
#endif

// Heights from alpha, the blue channel kept as the map's alpha.
void bump_SwapAlphaAndBlue(ImageDesc* desc) {
    uint32_t* p = static_cast<uint32_t*>(desc->pixels);
    for (int32_t i = 0; i < desc->pixelCount; ++i) p[i] = (p[i] & 0xFF) << 24 | (p[i] >> 24) * 0x010101u;
}

GTexture* bump_Create(const TexKey& key, ImageDesc* image, int32_t variant, uint32_t flags, float scale) {
    if (!tex_BuildNormalMap(image, scale)) {
        img_FreeImage(image);
        return nullptr;
    }
    return tex_CreateFromImage(key, image, variant, flags | kTexNormalMap);
}

}  // namespace

bool tex_BuildNormalMap(ImageDesc* desc, float scale) {
    const uint32_t w = static_cast<uint32_t>(desc->width), h = static_cast<uint32_t>(desc->height);
    const uint32_t bytes = static_cast<uint32_t>(desc->pixelCount) * 4u;
    uint32_t* out = static_cast<uint32_t*>(mem_GetMemEx(bytes, 32, 0, "Normal Map"));
    if (out == nullptr) return false;
    const uint32_t* in = static_cast<const uint32_t*>(desc->pixels);
    // Neighbours wrap modulo the size, so the map tiles for any side; only
    // the first and last columns wrap within a row.
    for (uint32_t y = 0; y < h && w > 0; ++y) {
        const uint32_t* row = in + static_cast<size_t>(y) * w;
        const uint32_t* up = in + static_cast<size_t>(y == 0 ? h - 1 : y - 1) * w;
        const uint32_t* down = in + static_cast<size_t>(y + 1 == h ? 0 : y + 1) * w;
        uint32_t* o = out + static_cast<size_t>(y) * w;
        o[0] = bump_Normal(row[0], row[w - 1], row[w > 1 ? 1 : 0], up[0], down[0], scale);
        uint32_t x = 1;
#if defined(__SSE2__)
        x = bump_Normals4(row, up, down, o, w, scale);
#endif
        for (; x + 1 < w; ++x) o[x] = bump_Normal(row[x], row[x - 1], row[x + 1], up[x], down[x], scale);
        if (w > 1) o[w - 1] = bump_Normal(row[w - 1], row[w - 2], row[0], up[w - 1], down[w - 1], scale);
    }
    mem_FreeMem(desc->pixels);
    desc->pixels = out;
    return true;
}

GTexture* tex_LoadBumpMap(const char* name, int32_t variant, uint32_t flags, float scale) {
    const TexKey key(name, nullptr, "B", variant);
    if (GTexture* found = GTexture::FindByName(key.Text()); found != nullptr) return found;
    if (name == nullptr) return nullptr;
    // A suffix after a colon is the caller's, for the key only.
    const char* colon = std::strchr(name, ':');
    const size_t length = colon != nullptr ? static_cast<size_t>(colon - name) : std::strlen(name);
    const TexKind kind = tex_KindOf(name, length);
    const std::string file(name, length);
    ImageDesc image;
    if (!tex_ReadImage(&image, file.c_str(), kind, kTexReadTga | kTexReadPcx)) return nullptr;
    return bump_Create(key, &image, variant, kind.tga ? flags | kTexKeepAlpha : flags, scale);
}

GTexture* tex_LoadBumpFromAlpha(const char* name, const char* alphaName, int32_t variant, uint32_t flags,
                                float scale) {
    const TexKey key(name, nullptr, "BA", variant);
    if (GTexture* found = GTexture::FindByName(key.Text()); found != nullptr) return found;
    if (name == nullptr) return nullptr;
    ImageDesc image;
    if (const TexKind kind = tex_KindOf(name); kind.tga) {
        if (const std::string mdt = tex_Candidate(name, "mdt"); file_Exists(mdt.c_str()) != 0) {
            if (!tex_ReadImage(&image, mdt.c_str(), kind, kTexReadTga)) return nullptr;
            return tex_CreateFromImage(key, &image, variant, flags | kTexPrecomputedNormalMap);
        }
        const std::string dds = tex_Candidate(name, "dds");
        if (!tex_LooseOverrides(name) && file_Exists(dds.c_str()) != 0) {
            img_InitImage(&image);
            if (img_LoadDds(&image, dds.c_str()) != kImgOk || image.pixels == nullptr ||
                image.pixelCount <= 0) {
                img_FreeImage(&image);
                return nullptr;
            }
        } else if (!tex_ReadImage(&image, name, kind, kTexReadTga)) {
            return nullptr;
        }
        bump_SwapAlphaAndBlue(&image);
        return bump_Create(key, &image, variant, flags | kTexKeepAlpha, scale);
    }
    // The name's own file is not read: the heights are the alpha file's greys.
    ImageDescPal alpha;
    if (!tex_ReadAlphaFile(&alpha, alphaName)) return nullptr;
    const bool made = tex_GreyImage(alpha, &image);
    img_FreeImage48(&alpha);
    if (!made) return nullptr;
    return bump_Create(key, &image, variant, flags, scale);
}

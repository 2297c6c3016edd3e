// Mip filtering: each level remade from the one above it, in ARGB, and
// converted back (encoded, for DXT) by the core. The 32-bit formats are
// their own ARGB, so their levels are reduced in place, one from the next,
// with no conversion on either side.
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/x_local.h"

namespace gfx8 {

namespace {

enum class Reduce { Box, Point };

bool reduceOf(uint32_t filter, Reduce* out) {
    const uint32_t kind = filter == X_DEFAULT ? X_FILTER_BOX : filter & 0xFF;
    if (kind == X_FILTER_POINT) {
        *out = Reduce::Point;
        return true;
    }
    // At exactly half size the linear, triangle and box filters all take
    // the mean of the 2x2 texels above.
    if (kind == X_FILTER_LINEAR || kind == X_FILTER_TRIANGLE || kind == X_FILTER_BOX) {
        *out = Reduce::Box;
        return true;
    }
    return false;
}

// Rows are bytes: a level's shadow and an ARGB buffer alike.
uint32_t texelAt(const uint8_t* row, uint32_t x) {
    uint32_t v;
    std::memcpy(&v, row + size_t{x} * 4, 4);
    return v;
}

void putTexel(uint8_t* row, uint32_t x, uint32_t v) { std::memcpy(row + size_t{x} * 4, &v, 4); }

#if defined(__x86_64__) && defined(__GNUC__)
// boxPairs eight texels a step, as the four-texel step below does it: the
// pairs' evens and odds are taken within each 128-bit half, which leaves
// the halves' 64-bit quarters of the result to be put back in order. The
// texels done.
#define KESTREL_EVENS256(lo, hi) \
    _mm256_castps_si256(         \
        _mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)))
#define KESTREL_ODDS256(lo, hi) \
    _mm256_castps_si256(        \
        _mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), _MM_SHUFFLE(3, 1, 3, 1)))
__attribute__((target("avx2"))) uint32_t boxPairsWide(const uint8_t* r0, const uint8_t* r1, uint8_t* d,
                                                      uint32_t n, uint32_t orMask) {
    const __m256i one = _mm256_set1_epi8(1), mask = _mm256_set1_epi32(static_cast<int>(orMask));
    uint32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const size_t at = size_t{x} * 8;
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + at));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + at + 32));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + at));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + at + 32));
        const __m256i h0 = _mm256_avg_epu8(a0, b0), h1 = _mm256_avg_epu8(a1, b1);
        const __m256i o0 = _mm256_xor_si256(a0, b0), o1 = _mm256_xor_si256(a1, b1);
        const __m256i left = KESTREL_EVENS256(h0, h1), right = KESTREL_ODDS256(h0, h1);
        const __m256i odd = _mm256_or_si256(KESTREL_EVENS256(o0, o1), KESTREL_ODDS256(o0, o1));
        const __m256i over = _mm256_and_si256(_mm256_and_si256(odd, _mm256_xor_si256(left, right)), one);
        const __m256i out = _mm256_sub_epi8(_mm256_avg_epu8(left, right), over);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + size_t{x} * 4),
                            _mm256_or_si256(_mm256_permute4x64_epi64(out, _MM_SHUFFLE(3, 1, 2, 0)), mask));
    }
    _mm256_zeroupper();
    return x;
}
#undef KESTREL_EVENS256
#undef KESTREL_ODDS256

const bool g_wide = __builtin_cpu_supports("avx2");
#endif

// d's first n texels from the pairs 2x, 2x + 1 of rows r0 and r1.
void boxPairs(const uint8_t* r0, const uint8_t* r1, uint8_t* d, uint32_t n, uint32_t orMask) {
    uint32_t x = 0;
#if defined(__SSE2__)
    // Four texels a step, in bytes: the rounded halves up of each column's
    // two texels, then of the two columns, less one where rounding twice
    // went up once too many, which is where either column's sum was odd
    // and the columns' halves differ in their last bit. That is exactly
    // (a + b + c + d + 2) / 4.
#if defined(__x86_64__) && defined(__GNUC__)
    if (g_wide && n >= 8) x = boxPairsWide(r0, r1, d, n, orMask);
#endif
    const __m128i one = _mm_set1_epi8(1), mask = _mm_set1_epi32(static_cast<int>(orMask));
    const auto evens = [](__m128i lo, __m128i hi) {
        return _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)));
    };
    const auto odds = [](__m128i lo, __m128i hi) {
        return _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(3, 1, 3, 1)));
    };
    for (; x + 4 <= n; x += 4) {
        const size_t at = size_t{x} * 8;
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + at));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + at + 16));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + at));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + at + 16));
        const __m128i h0 = _mm_avg_epu8(a0, b0), h1 = _mm_avg_epu8(a1, b1);
        const __m128i o0 = _mm_xor_si128(a0, b0), o1 = _mm_xor_si128(a1, b1);
        const __m128i left = evens(h0, h1), right = odds(h0, h1);
        const __m128i odd = _mm_or_si128(evens(o0, o1), odds(o0, o1));
        const __m128i over = _mm_and_si128(_mm_and_si128(odd, _mm_xor_si128(left, right)), one);
        const __m128i out = _mm_sub_epi8(_mm_avg_epu8(left, right), over);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + size_t{x} * 4), _mm_or_si128(out, mask));
    }
#endif
    for (; x < n; ++x)
        putTexel(d, x,
                 x_BoxTexel(texelAt(r0, 2 * x), texelAt(r0, 2 * x + 1), texelAt(r1, 2 * x),
                            texelAt(r1, 2 * x + 1)) |
                     orMask);
}

// One row of the level below from rows r0 and r1 of the level above.
void reduceRow(Reduce how, const uint8_t* r0, const uint8_t* r1, uint32_t sw, uint8_t* d, uint32_t dw,
               uint32_t orMask) {
    // Where both columns of a pair lie inside the row.
    const uint32_t pairs = how == Reduce::Box ? (dw < sw / 2 ? dw : sw / 2) : 0;
    boxPairs(r0, r1, d, pairs, orMask);
    for (uint32_t x = pairs; x < dw; ++x) {
        const uint32_t x0 = x * 2 < sw ? x * 2 : sw - 1;
        const uint32_t x1 = x0 + 1 < sw ? x0 + 1 : x0;
        const uint32_t v = how == Reduce::Point ? texelAt(r0, x0)
                                                : x_BoxTexel(texelAt(r0, x0), texelAt(r0, x1),
                                                             texelAt(r1, x0), texelAt(r1, x1));
        putTexel(d, x, v | orMask);
    }
}

// dst (dw x dh) from src (sw x sh), one level down; a side of 1 above
// stays 1 and reads its one row or column twice. orMask is set in every
// texel written (the alpha of a format without one).
void reduceLevel(Reduce how, const uint8_t* src, uint32_t srcPitch, uint32_t sw, uint32_t sh, uint8_t* dst,
                 uint32_t dstPitch, uint32_t dw, uint32_t dh, uint32_t orMask) {
    for (uint32_t y = 0; y < dh; ++y) {
        const uint32_t y0 = y * 2 < sh ? y * 2 : sh - 1;
        const uint32_t y1 = y0 + 1 < sh ? y0 + 1 : y0;
        reduceRow(how, src + size_t{y0} * srcPitch, src + size_t{y1} * srcPitch, sw,
                  dst + size_t{y} * dstPitch, dw, orMask);
    }
}

}  // namespace

bool x_StoredAsArgb(Format f, uint32_t* orMask) {
    *orMask = f == FMT_X8R8G8B8 ? 0xFF000000u : 0;
    return f == FMT_A8R8G8B8 || f == FMT_X8R8G8B8;
}

void x_BoxRow(const uint8_t* r0, const uint8_t* r1, uint32_t sw, uint8_t* d, uint32_t dw, uint32_t orMask) {
    reduceRow(Reduce::Box, r0, r1, sw, d, dw, orMask);
}

uint32_t x_BoxTexel(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Blue and red, then green and alpha, in 16-bit lanes of one word.
    constexpr uint32_t kLanes = 0x00FF00FFu, kHalf = 0x00020002u;
    const uint32_t low = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + kHalf;
    const uint32_t high =
        (a >> 8 & kLanes) + (b >> 8 & kLanes) + (c >> 8 & kLanes) + (d >> 8 & kLanes) + kHalf;
    return (low >> 2 & kLanes) | (high >> 2 & kLanes) << 8;
}

void x_BoxReduce(const uint32_t* src, uint32_t sw, uint32_t sh, uint32_t* dst, uint32_t dw, uint32_t dh) {
    reduceLevel(Reduce::Box, reinterpret_cast<const uint8_t*>(src), sw * 4, sw, sh,
                reinterpret_cast<uint8_t*>(dst), dw * 4, dw, dh, 0);
}

int32_t gfx8x_FilterTexture(BaseTexture* texture, const PaletteEntry* palette, uint32_t srcLevel,
                            uint32_t filter) {
    if (!texture) return ERR_INVALIDCALL;
    DeviceCore* c = CoreAccess::Core(texture);
    Reduce how;
    if (!c || c->check(texture) != OK || !reduceOf(filter, &how)) return ERR_INVALIDCALL;
    const uint32_t type = texture->GetType();
    if (type != RTYPE_TEXTURE && type != RTYPE_CUBETEXTURE) return ERR_INVALIDCALL;
    const uint32_t levels = CoreAccess::Levels(texture);
    if (srcLevel == X_DEFAULT) srcLevel = 0;
    if (srcLevel >= levels) return ERR_INVALIDCALL;
    if (srcLevel + 1 == levels) return OK;

    Surface* top = CoreAccess::LevelSurface(texture, 0, srcLevel);
    const SurfaceDesc& td = CoreAccess::Desc(top);
    if (!fmt_IsConvertible(td.Format)) return ERR_INVALIDCALL;
    if (fmt_Info(td.Format)->kind == FormatKind::Palette && !palette) return ERR_INVALIDCALL;
    for (uint32_t face = 0; face < CoreAccess::Faces(texture); ++face)
        for (uint32_t level = srcLevel; level < levels; ++level)
            if (CoreAccess::IsLocked(CoreAccess::LevelSurface(texture, face, level))) return ERR_INVALIDCALL;

    uint32_t orMask;
    if (x_StoredAsArgb(td.Format, &orMask)) {
        for (uint32_t face = 0; face < CoreAccess::Faces(texture); ++face) {
            Surface* s = CoreAccess::LevelSurface(texture, face, srcLevel);
            const SurfaceDesc& sd = CoreAccess::Desc(s);
            if (sd.Usage & USAGE_RENDERTARGET)
                c->exec->ReadBack(s, {0, 0, static_cast<int32_t>(sd.Width), static_cast<int32_t>(sd.Height)});
            for (uint32_t level = srcLevel + 1; level < levels; ++level) {
                Surface* d = CoreAccess::LevelSurface(texture, face, level);
                const SurfaceDesc& above = CoreAccess::Desc(s);
                const SurfaceDesc& dd = CoreAccess::Desc(d);
                reduceLevel(how, CoreAccess::Bits(s), CoreAccess::Pitch(s), above.Width, above.Height,
                            CoreAccess::Bits(d), CoreAccess::Pitch(d), dd.Width, dd.Height, orMask);
                x_Written(c, d, {0, 0, static_cast<int32_t>(dd.Width), static_cast<int32_t>(dd.Height)});
                s = d;
            }
        }
        return OK;
    }

    // Two ARGB levels in turn: the one above and the one being made. The
    // shadow's own sizes bound them. Each level is made from the ARGB of
    // the one above, not from what its format kept of it.
    const size_t texels = static_cast<size_t>(td.Width) * td.Height;
    std::unique_ptr<uint32_t[]> above(new (std::nothrow) uint32_t[texels]);
    std::unique_ptr<uint32_t[]> below(new (std::nothrow) uint32_t[texels]);
    if (!above || !below) return ERR_OUTOFMEMORY;
    uint32_t argbPalette[256];
    const uint32_t* pal = x_ArgbPalette(palette, argbPalette);

    for (uint32_t face = 0; face < CoreAccess::Faces(texture); ++face) {
        Surface* s = CoreAccess::LevelSurface(texture, face, srcLevel);
        const SurfaceDesc& sd = CoreAccess::Desc(s);
        const Rect whole{0, 0, static_cast<int32_t>(sd.Width), static_cast<int32_t>(sd.Height)};
        if (sd.Usage & USAGE_RENDERTARGET) c->exec->ReadBack(s, whole);
        if (!fmt_ConvertRect(sd.Format, CoreAccess::Bits(s), CoreAccess::Pitch(s), FMT_A8R8G8B8,
                             reinterpret_cast<uint8_t*>(above.get()), sd.Width * 4, sd.Width, sd.Height, pal))
            return ERR_INVALIDCALL;
        uint32_t w = sd.Width, h = sd.Height;
        for (uint32_t level = srcLevel + 1; level < levels; ++level) {
            Surface* d = CoreAccess::LevelSurface(texture, face, level);
            const SurfaceDesc& dd = CoreAccess::Desc(d);
            reduceLevel(how, reinterpret_cast<const uint8_t*>(above.get()), w * 4, w, h,
                        reinterpret_cast<uint8_t*>(below.get()), dd.Width * 4, dd.Width, dd.Height, 0);
            // A palettized level cannot be written back from ARGB; its
            // format is refused by the converter.
            if (!fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(below.get()), dd.Width * 4,
                                 dd.Format, CoreAccess::Bits(d), CoreAccess::Pitch(d), dd.Width, dd.Height))
                return ERR_INVALIDCALL;
            x_Written(c, d, {0, 0, static_cast<int32_t>(dd.Width), static_cast<int32_t>(dd.Height)});
            above.swap(below);
            w = dd.Width;
            h = dd.Height;
        }
    }
    return OK;
}

}  // namespace gfx8

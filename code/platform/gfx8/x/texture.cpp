// Texture creation with the helper layer's defaults, from nothing or from
// an image in memory, and the file resolver of the image loads.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/gfx8x.h"
#include "platform/gfx8/x/x_local.h"

namespace gfx8 {

namespace {

// Process lifetime: the resolver the graphics layer installs.
struct XFiles {
    FileResolver resolver = nullptr;
};
XFiles xFiles;

// The side a texture takes when the caller leaves it to the layer.
constexpr uint32_t kDefaultSide = 256;

// One row of texels copied with orMask set in each. A new level is not
// read again here, so where it can its row goes past the cache.
void copyRow(uint8_t* to, const uint8_t* from, uint32_t texels, uint32_t orMask) {
    uint32_t x = 0;
#if defined(__SSE2__)
    if (reinterpret_cast<uintptr_t>(to) % 16 == 0) {
        const __m128i mask = _mm_set1_epi32(static_cast<int>(orMask));
        for (; x + 4 <= texels; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size_t{x} * 4));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + size_t{x} * 4), _mm_or_si128(v, mask));
        }
    }
#endif
    for (; x < texels; ++x) {
        uint32_t v;
        std::memcpy(&v, from + size_t{x} * 4, 4);
        v |= orMask;
        std::memcpy(to + size_t{x} * 4, &v, 4);
    }
}

// Level 0 copied from ARGB texels a row at a time, each pair of source
// rows reduced into level 1 while it is still in the cache (the level's
// texels are the source's with orMask set, which the mean leaves as it
// sets it); the levels below are filtered from level 1 as the filter would
// from level 0.
void copyTopAndReduce(const uint8_t* src, uint32_t srcPitch, Surface* top, Surface* next, uint32_t orMask) {
    const SurfaceDesc& td = CoreAccess::Desc(top);
    const SurfaceDesc& nd = CoreAccess::Desc(next);
    for (uint32_t y = 0; y < td.Height; ++y) {
        const uint8_t* from = src + size_t{y} * srcPitch;
        copyRow(CoreAccess::Bits(top) + size_t{y} * CoreAccess::Pitch(top), from, td.Width, orMask);
        if (y % 2 == 1 || td.Height == 1)
            x_BoxRow(y % 2 == 1 ? from - srcPitch : from, from, td.Width,
                     CoreAccess::Bits(next) + size_t{y / 2} * CoreAccess::Pitch(next), nd.Width, orMask);
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed rows are seen before the level is used
#endif
}

}  // namespace

void gfx8x_SetFileResolver(FileResolver resolver) { xFiles.resolver = resolver; }
FileResolver gfx8x_GetFileResolver() { return xFiles.resolver; }

int32_t x_CreateTexture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                        Format format, uint32_t pool, bool toFill, Texture** texture) {
    if (!texture) return ERR_INVALIDCALL;
    *texture = nullptr;
    if (!device) return ERR_INVALIDCALL;
    if (width == 0 || width == X_DEFAULT) width = kDefaultSide;
    if (height == 0 || height == X_DEFAULT) height = kDefaultSide;
    const uint32_t full = fmt_FullChain(width, height);
    if (levels == 0 || levels > full) levels = full;
    const Profile& profile = CoreAccess::Core(device)->profile;
    if (format == X_DEFAULT || !profile_TextureFormatOk(profile, usage, pool, format)) format = FMT_A8R8G8B8;
    if (toFill) return core_CreateTextureToFill(device, width, height, levels, usage, format, pool, texture);
    return device->CreateTexture(width, height, levels, usage, format, pool, texture);
}

int32_t gfx8x_CreateTexture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            Format format, uint32_t pool, Texture** texture) {
    return x_CreateTexture(device, width, height, levels, usage, format, pool, false, texture);
}

int32_t gfx8x_CreateTextureFromMemory(Device* device, const void* src, Format srcFormat, uint32_t srcPitch,
                                      const PaletteEntry* srcPalette, uint32_t width, uint32_t height,
                                      uint32_t levels, uint32_t usage, Format format, uint32_t pool,
                                      Texture** texture) {
    // Level 0 is written whole and every level below it is filtered, so
    // nothing of the levels needs clearing first.
    if (!texture) return ERR_INVALIDCALL;
    *texture = nullptr;
    Texture* t = nullptr;
    int32_t r = x_CreateTexture(device, width, height, levels, usage, format, pool, true, &t);
    if (r != OK) return r;
    Surface* top = CoreAccess::LevelSurface(t, 0, 0);
    const SurfaceDesc& td = CoreAccess::Desc(top);
    const Rect whole{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    uint32_t orMask;
    if (src && srcFormat == FMT_A8R8G8B8 && x_StoredAsArgb(td.Format, &orMask) && t->GetLevelCount() > 1 &&
        td.Width == width && td.Height == height && srcPitch / 4 >= width) {
        Surface* next = CoreAccess::LevelSurface(t, 0, 1);
        const SurfaceDesc& nd = CoreAccess::Desc(next);
        copyTopAndReduce(static_cast<const uint8_t*>(src), srcPitch, top, next, orMask);
        DeviceCore* c = CoreAccess::Core(device);
        x_Written(c, top, whole);
        x_Written(c, next, {0, 0, static_cast<int32_t>(nd.Width), static_cast<int32_t>(nd.Height)});
        if (t->GetLevelCount() > 2) r = gfx8x_FilterTexture(t, nullptr, 1, X_FILTER_BOX);
    } else {
        r = gfx8x_LoadSurfaceFromMemory(top, nullptr, nullptr, src, srcFormat, srcPitch, srcPalette, &whole,
                                        X_FILTER_NONE, 0);
        if (r == OK && t->GetLevelCount() > 1) r = gfx8x_FilterTexture(t, nullptr, 0, X_FILTER_BOX);
    }
    if (r != OK) {
        t->Release();
        return r;
    }
    *texture = t;
    return OK;
}

}  // namespace gfx8

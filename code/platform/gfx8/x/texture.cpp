// Texture creation with the helper layer's defaults, from nothing or from
// an image in memory, and the file resolver of the image loads.
#include <cstdint>
#include <cstring>
#include <new>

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

// The rows' record of a texture just made for them; false when the
// scratch rows of a direct texture cannot be had.
bool startRows(Texture* t, uint32_t width, uint32_t height, TextureRows* rows) {
    *rows = TextureRows{};
    rows->texture = t;
    rows->width = width;
    rows->height = height;
    const SurfaceDesc& td = CoreAccess::Desc(CoreAccess::LevelSurface(t, 0, 0));
    rows->direct = x_StoredAsArgb(td.Format, &rows->orMask) && t->GetLevelCount() > 1 && td.Width == width &&
                   td.Height == height;
    if (!rows->direct) return true;
    const uint32_t levels = t->GetLevelCount();
    rows->levels = levels < kTextureRowsLevels ? levels : kTextureRowsLevels;
    // Two rows of each level below the top, each on a 16-byte step.
    size_t texels = 0;
    for (uint32_t level = 1; level < rows->levels; ++level)
        texels +=
            2 * ((size_t{CoreAccess::Desc(CoreAccess::LevelSurface(t, 0, level)).Width} + 3) & ~size_t{3});
    rows->scratch = new (std::nothrow) uint32_t[texels];
    if (!rows->scratch) return false;
    uint32_t* at = rows->scratch;
    for (uint32_t level = 1; level < rows->levels; ++level) {
        rows->rowsOf[level] = at;
        at += 2 * ((size_t{CoreAccess::Desc(CoreAccess::LevelSurface(t, 0, level)).Width} + 3) & ~size_t{3});
    }
    return true;
}

// Row y of the level is whole in row (hot in the cache): with the one
// before it, the pair makes a row of the level below, which goes to its
// level and on down the same way.
void rowDone(TextureRows* rows, uint32_t level, uint32_t y, const uint8_t* row) {
    for (;;) {
        Surface* s = CoreAccess::LevelSurface(rows->texture, 0, level);
        const SurfaceDesc& sd = CoreAccess::Desc(s);
        const bool pair = sd.Height == 1 || (rows->last[level] && (y ^ 1) == rows->lastY[level]);
        const uint8_t* before = rows->last[level];
        rows->last[level] = row;
        rows->lastY[level] = y;
        if (level + 1 >= rows->levels || !pair) return;
        Surface* n = CoreAccess::LevelSurface(rows->texture, 0, level + 1);
        const SurfaceDesc& nd = CoreAccess::Desc(n);
        const uint32_t k = y / 2;
        if (k >= nd.Height) return;  // the last row of an odd height
        // The mean of rows 2k and 2k + 1 (row 0 twice for a height of 1):
        // the texels' own, which orMask leaves as it sets it.
        const uint8_t* r0 = sd.Height == 1 || y % 2 == 0 ? row : before;
        const uint8_t* r1 = sd.Height == 1 || y % 2 == 1 ? row : before;
        const size_t stride = (size_t{nd.Width} + 3) & ~size_t{3};
        uint8_t* made = reinterpret_cast<uint8_t*>(rows->rowsOf[level + 1] + (k % 2) * stride);
        x_BoxRow(r0, r1, sd.Width, made, nd.Width, rows->orMask);
        copyRow(CoreAccess::Bits(n) + size_t{k} * CoreAccess::Pitch(n), made, nd.Width, 0);
        ++rows->made[level + 1];
        ++level;
        y = k;
        row = made;
    }
}

// A whole image into level 0 of t, converted, and the levels below
// filtered from it.
int32_t loadWhole(Texture* t, const void* src, Format srcFormat, uint32_t srcPitch,
                  const PaletteEntry* palette, uint32_t width, uint32_t height) {
    const Rect whole{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    int32_t r = gfx8x_LoadSurfaceFromMemory(CoreAccess::LevelSurface(t, 0, 0), nullptr, nullptr, src,
                                            srcFormat, srcPitch, palette, &whole, X_FILTER_NONE, 0);
    if (r == OK && t->GetLevelCount() > 1) r = gfx8x_FilterTexture(t, nullptr, 0, X_FILTER_BOX);
    return r;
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

int32_t gfx8x_BeginTextureRows(Device* device, uint32_t width, uint32_t height, uint32_t levels,
                               uint32_t usage, Format format, uint32_t pool, TextureRows* rows) {
    *rows = TextureRows{};
    Texture* t = nullptr;
    // Every level is written whole, level 0 by the rows and the rest by
    // the reduction, so nothing needs clearing first.
    rows->result = x_CreateTexture(device, width, height, levels, usage, format, pool, true, &t);
    if (rows->result != OK) return rows->result;
    if (!startRows(t, width, height, rows)) rows->result = ERR_OUTOFMEMORY;
    if (rows->result == OK && !rows->direct) {
        rows->staging = new (std::nothrow) uint32_t[size_t{width} * height];
        if (!rows->staging) rows->result = ERR_OUTOFMEMORY;
    }
    return rows->result;
}

void gfx8x_PutTextureRow(TextureRows* rows, uint32_t y, const uint32_t* texels) {
    if (rows->result != OK || !rows->texture || y >= rows->height) return;
    if (!rows->direct) {
        std::memcpy(rows->staging + size_t{y} * rows->width, texels, size_t{rows->width} * 4);
        return;
    }
    Surface* top = CoreAccess::LevelSurface(rows->texture, 0, 0);
    const uint8_t* row = reinterpret_cast<const uint8_t*>(texels);
    copyRow(CoreAccess::Bits(top) + size_t{y} * CoreAccess::Pitch(top), row, rows->width, rows->orMask);
    ++rows->made[0];
    rowDone(rows, 0, y, row);
}

int32_t gfx8x_EndTextureRows(TextureRows* rows, Texture** texture) {
    *texture = nullptr;
    Texture* t = rows->texture;
    int32_t r = t ? rows->result : ERR_INVALIDCALL;
    if (r == OK && rows->direct) {
#if defined(__SSE2__)
        _mm_sfence();  // the streamed rows are seen before the levels are used
#endif
        // The levels made whole by the puts; those below them filtered
        // from the last of them.
        DeviceCore* c = CoreAccess::Core(t);
        uint32_t whole = 0;
        while (whole < rows->levels) {
            Surface* s = CoreAccess::LevelSurface(t, 0, whole);
            const SurfaceDesc& d = CoreAccess::Desc(s);
            if (rows->made[whole] != d.Height) break;
            x_Written(c, s, {0, 0, static_cast<int32_t>(d.Width), static_cast<int32_t>(d.Height)});
            ++whole;
        }
        if (whole == 0)
            r = ERR_INVALIDCALL;  // a row of level 0 was never put
        else if (whole < t->GetLevelCount())
            r = gfx8x_FilterTexture(t, nullptr, whole - 1, X_FILTER_BOX);
    } else if (r == OK) {
        r = loadWhole(t, rows->staging, FMT_A8R8G8B8, rows->width * 4, nullptr, rows->width, rows->height);
    }
    delete[] rows->staging;
    delete[] rows->scratch;
    if (r != OK && t) t->Release();
    *rows = TextureRows{};
    if (r == OK) *texture = t;
    return r;
}

int32_t gfx8x_CreateTextureFromMemory(Device* device, const void* src, Format srcFormat, uint32_t srcPitch,
                                      const PaletteEntry* srcPalette, uint32_t width, uint32_t height,
                                      uint32_t levels, uint32_t usage, Format format, uint32_t pool,
                                      Texture** texture) {
    if (!texture) return ERR_INVALIDCALL;
    *texture = nullptr;
    Texture* t = nullptr;
    // Level 0 is written whole and every level below it is filtered, so
    // nothing of the levels needs clearing first.
    const int32_t r = x_CreateTexture(device, width, height, levels, usage, format, pool, true, &t);
    if (r != OK) return r;
    TextureRows rows;
    if (src && srcFormat == FMT_A8R8G8B8 && srcPitch / 4 >= width && startRows(t, width, height, &rows) &&
        rows.direct) {
        const uint8_t* bytes = static_cast<const uint8_t*>(src);
        for (uint32_t y = 0; y < height; ++y)
            gfx8x_PutTextureRow(&rows, y, reinterpret_cast<const uint32_t*>(bytes + size_t{y} * srcPitch));
        return gfx8x_EndTextureRows(&rows, texture);
    }
    const int32_t loaded = loadWhole(t, src, srcFormat, srcPitch, srcPalette, width, height);
    if (loaded != OK) {
        t->Release();
        return loaded;
    }
    *texture = t;
    return OK;
}

}  // namespace gfx8

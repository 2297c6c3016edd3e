// The texture object's loading half: the size and mip-level rules, the
// 16-bit format choice, the four ways of filling a texture (32-bit pixels,
// 8-bit indices, an image file on disk or in memory), reading a level back
// as 32-bit pixels, and the entry points that create textures by cache name.
#include <cstring>
#include <new>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/glib2/gtexture_local.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

using gfx8::Format;
using gfx8::Surface;
using gfx8::Texture;

constexpr int32_t kMaxLevelsCounted = 4;  // of the 32-bit and indexed paths
constexpr int32_t kFileLevels = 4;        // where the file loads start

// Halvings asked for by the flags alone.
int32_t texture_FlagSteps(uint32_t flags) {
    if ((flags & GTF_QUARTER) != 0) return 2;
    if ((flags & GTF_HALF) != 0) return 1;
    return 0;
}

// The largest side allowed: the device's, lowered by the GTF_MAX* flags.
// Never below 1, so that halving to fit always ends.
uint32_t texture_SideLimit(uint32_t flags) {
    uint32_t limit = gtexture_MaxSide();
    if ((flags & GTF_MAX512) != 0 && limit > 512) limit = 512;
    if ((flags & GTF_MAX256) != 0 && limit > 256) limit = 256;
    if ((flags & GTF_MAX128) != 0 && limit > 128) limit = 128;
    return limit != 0 ? limit : 1;
}

// One halving of a side; a side of 1 stays 1.
uint32_t texture_Half(uint32_t side) { return side > 1 ? side >> 1 : 1; }

// The level count a 32-bit or indexed image asks for. A count of 0 is the
// full chain; GTF_MAX3LEVELS holds that to 3 as well.
int32_t texture_CountLevels(int32_t width, int32_t height, uint32_t flags) {
    int32_t side = width < height ? width : height;
    int32_t levels = 0;
    while (side > 2 && levels < kMaxLevelsCounted) {
        side >>= 1;
        ++levels;
    }
    if ((flags & GTF_ONELEVEL) != 0) levels = 1;
    if ((flags & GTF_MAX3LEVELS) != 0 && (levels == 0 || levels > 3)) levels = 3;
    return levels;
}

// The level count of a file load: the file's own full chain with GTF_NATIVE.
int32_t texture_FileLevels(uint32_t flags) {
    if ((flags & GTF_NATIVE) != 0) return 0;
    if ((flags & GTF_ONELEVEL) != 0) return 1;
    if ((flags & GTF_MAX3LEVELS) != 0) return 3;
    return kFileLevels;
}

// The format of 32-bit pixels and memory loads on this device.
Format texture_ChooseFormat(uint32_t flags) {
    if (ghw_Object.m_b16BitTextures == 0) return gfx8::FMT_A8R8G8B8;
    if ((flags & GTF_ALPHA4) != 0) return gfx8::FMT_A4R4G4B4;
    if ((flags & GTF_KEEP32) != 0) return gfx8::FMT_A8R8G8B8;
    return gfx8::FMT_R5G6B5;
}

// The 2x2 mean of each destination pixel, per 8-bit channel, truncating:
// an odd source side loses its last column or row. A source side of 1 is
// read twice, so that it stays 1 rather than vanish.
void texture_Reduce2x2(const uint32_t* src, uint32_t sw, uint32_t sh, uint32_t* dst) {
    const uint32_t dw = texture_Half(sw), dh = texture_Half(sh);
    for (uint32_t y = 0; y < dh; ++y) {
        const uint32_t* row0 = src + static_cast<size_t>(2 * y) * sw;
        const uint32_t* row1 = src + static_cast<size_t>(2 * y + 1 < sh ? 2 * y + 1 : 2 * y) * sw;
        for (uint32_t x = 0; x < dw; ++x) {
            const uint32_t x0 = 2 * x, x1 = 2 * x + 1 < sw ? 2 * x + 1 : 2 * x;
            const uint32_t p[4] = {row0[x0], row0[x1], row1[x0], row1[x1]};
            uint32_t out = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                for (uint32_t v : p) sum += (v >> shift) & 0xFF;
                out |= (sum >> 2) << shift;
            }
            dst[static_cast<size_t>(y) * dw + x] = out;
        }
    }
}

gfx8::Rect texture_Whole(uint32_t width, uint32_t height) {
    return {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

// The size of a texture's top level, 0 x 0 for none.
void texture_TopSize(Texture* t, int32_t* width, int32_t* height) {
    gfx8::SurfaceDesc d{};
    if (t == nullptr || gfx8::Failed(t->GetLevelDesc(0, &d))) d.Width = d.Height = 0;
    *width = static_cast<int32_t>(d.Width);
    *height = static_cast<int32_t>(d.Height);
}

// Loads level 0 of t from an image in memory and refilters the levels
// below it; every level of a texture with more than one is made, whatever
// count it was asked with.
int32_t texture_FillTop(Texture* t, const void* bits, Format format, uint32_t pitch, uint32_t width,
                        uint32_t height, const gfx8::PaletteEntry* palette) {
    Surface* top = nullptr;
    int32_t r = t->GetSurfaceLevel(0, &top);
    if (gfx8::Failed(r)) return r;
    const gfx8::Rect rect = texture_Whole(width, height);
    r = gfx8::gfx8x_LoadSurfaceFromMemory(top, nullptr, nullptr, bits, format, pitch, palette, &rect,
                                          gfx8::X_FILTER_NONE, 0);
    top->Release();
    if (gfx8::Failed(r)) return r;
    if (t->GetLevelCount() > 1) r = gfx8::gfx8x_FilterTexture(t, nullptr, 0, gfx8::X_FILTER_BOX);
    return r;
}

// Level `from + i` of src into level i of dest for every level dest has,
// converted (no rectangles, no filter, no key) or, with sameFormat, copied
// as stored.
int32_t texture_CopyLevels(Texture* src, uint32_t from, Texture* dest, bool sameFormat) {
    const uint32_t levels = dest->GetLevelCount();
    for (uint32_t i = 0; i < levels; ++i) {
        Surface *s = nullptr, *d = nullptr;
        int32_t r = src->GetSurfaceLevel(from + i, &s);
        if (gfx8::Succeeded(r)) r = dest->GetSurfaceLevel(i, &d);
        if (gfx8::Succeeded(r)) {
            r = sameFormat ? ghw_Object.m_pDevice->CopyRects(s, nullptr, 0, d, nullptr)
                           : gfx8::gfx8x_LoadSurfaceFromSurface(d, nullptr, nullptr, s, nullptr, nullptr,
                                                                gfx8::X_FILTER_NONE, 0);
        }
        if (d != nullptr) d->Release();
        if (s != nullptr) s->Release();
        if (gfx8::Failed(r)) return r;
    }
    return gfx8::OK;
}

// A file in memory as a texture of the file's own size.
int32_t texture_LoadWhole(const void* data, uint32_t size, uint32_t levels, Format format, uint32_t pool,
                          gfx8::ImageInfo* info, Texture** out) {
    return gfx8::gfx8x_CreateTextureFromFileInMemoryEx(
        ghw_Object.m_pDevice, data, size, gfx8::X_DEFAULT, gfx8::X_DEFAULT, levels, 0, format, pool,
        gfx8::X_FILTER_NONE, gfx8::X_FILTER_LINEAR, 0, info, nullptr, out);
}

void texture_Drop(Texture** t) {
    if (*t != nullptr) (*t)->Release();
    *t = nullptr;
}

// The halved texture of a memory load: the file kept in a staging texture
// with its whole chain, and the levels from `steps` down copied into a
// texture of the halved size (in the file's format on a device that takes
// DXT, else in the chosen one). A file with no level left at that size is
// loaded whole at full size instead. Null on failure, logged as the
// staging load's failure or not at all.
Texture* texture_LoadHalved(const void* data, uint32_t size, uint32_t flags, int32_t steps, Format chosen) {
    const bool dxt = ghw_Object.m_bDxt3 != 0;
    gfx8::ImageInfo info{};
    Texture* staging = nullptr;
    const int32_t r =
        texture_LoadWhole(data, size, 0, gfx8::FMT_UNKNOWN, gfx8::POOL_SYSTEMMEM, &info, &staging);
    if (gfx8::Failed(r)) {
        ghw_Logf("GTexture::InitFromMemory failed during D3DX call (%08x) line %ld", static_cast<uint32_t>(r),
                 dxt ? 687L : 617L);
        return nullptr;
    }
    uint32_t w = info.Width, h = info.Height;
    for (int32_t i = 0; i < steps; ++i) w = texture_Half(w), h = texture_Half(h);
    const uint32_t limit = texture_SideLimit(flags);
    while (w > limit || h > limit) {
        w = texture_Half(w);
        h = texture_Half(h);
        ++steps;
    }
    const int32_t count = static_cast<int32_t>(staging->GetLevelCount());
    const Format format = dxt ? static_cast<Format>(info.Format) : chosen;
    Texture* t = nullptr;
    if (count - steps > (dxt ? 1 : 0)) {
        const uint32_t levels = static_cast<uint32_t>(count - steps);
        if (gfx8::Failed(gfx8::gfx8x_CreateTexture(ghw_Object.m_pDevice, w, h, levels, 0, format,
                                                   gfx8::POOL_MANAGED, &t)) ||
            t->GetLevelCount() != levels ||
            gfx8::Failed(texture_CopyLevels(staging, static_cast<uint32_t>(steps), t, dxt)))
            texture_Drop(&t);
    } else if (gfx8::Failed(texture_LoadWhole(data, size, 0, format, gfx8::POOL_MANAGED, nullptr, &t))) {
        t = nullptr;
    }
    staging->Release();
    return t;
}

}  // namespace

const uint32_t* GTexture::ClampSize(const uint32_t* pixels, uint32_t f) {
    if (pixels == nullptr || width <= 0 || height <= 0) return pixels;
    int32_t steps = texture_FlagSteps(f);
    uint32_t w = static_cast<uint32_t>(width) >> steps, h = static_cast<uint32_t>(height) >> steps;
    const uint32_t limit = texture_SideLimit(f);
    while (w > limit || h > limit) {
        w >>= 1;
        h >>= 1;
        ++steps;
    }
    const uint32_t* cur = pixels;
    for (int32_t i = 0; i < steps; ++i) {
        const uint32_t sw = static_cast<uint32_t>(width), sh = static_cast<uint32_t>(height);
        const uint32_t dw = texture_Half(sw), dh = texture_Half(sh);
        uint32_t* next = new (std::nothrow) uint32_t[static_cast<size_t>(dw) * dh];
        if (next == nullptr) break;  // built from the last complete level
        texture_Reduce2x2(cur, sw, sh, next);
        if (cur != pixels) delete[] cur;
        cur = next;
        width = static_cast<int32_t>(dw);
        height = static_cast<int32_t>(dh);
    }
    return cur;
}

void GTexture::InitFromPixels(int32_t w, int32_t h, const uint32_t* pixels, uint32_t f) {
    if (pixels == nullptr || w <= 0 || h <= 0) return;
    width = w;
    height = h;
    const uint32_t* src = ClampSize(pixels, f);
    byteSize = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u;
    gtexture_AddLiveBytes(byteSize);
    mipLevels = texture_CountLevels(width, height, f);
    const uint32_t uw = static_cast<uint32_t>(width), uh = static_cast<uint32_t>(height);
    if (gfx8::Failed(gfx8::gfx8x_CreateTextureFromMemory(
            ghw_Object.m_pDevice, src, gfx8::FMT_A8R8G8B8, uw * 4, nullptr, uw, uh,
            static_cast<uint32_t>(mipLevels), 0, texture_ChooseFormat(f), gfx8::POOL_MANAGED, &texture)))
        texture = nullptr;
    if (src != pixels) delete[] src;
}

void GTexture::InitFromIndexed(int32_t w, int32_t h, const uint8_t* indices, const uint32_t* palette,
                               uint32_t f) {
    if (indices == nullptr || w <= 0 || h <= 0) return;
    width = w;
    height = h;
    byteSize = static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4u;
    gtexture_AddLiveBytes(byteSize);
    mipLevels = texture_CountLevels(w, h, f);
    const uint32_t uw = static_cast<uint32_t>(w), uh = static_cast<uint32_t>(h);
    // The loader reads an entry's flags byte as its alpha.
    gfx8::PaletteEntry entries[256];
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t c = palette != nullptr ? palette[i] : i * 0x01010101u;
        entries[i] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                      static_cast<uint8_t>(c >> 24)};
    }
    if (gfx8::Failed(gfx8::gfx8x_CreateTextureFromMemory(ghw_Object.m_pDevice, indices, gfx8::FMT_P8, uw,
                                                         entries, uw, uh, static_cast<uint32_t>(mipLevels), 0,
                                                         gfx8::FMT_A8R8G8B8, gfx8::POOL_MANAGED, &texture)))
        texture = nullptr;
}

void GTexture::InitFromFile(const char* fileName, uint32_t f) {
    mipLevels = texture_FileLevels(f);
    const Format format = (f & GTF_NATIVE) != 0 ? gfx8::FMT_UNKNOWN : gfx8::FMT_A8R8G8B8;
    gfx8::ImageInfo info{};
    if (gfx8::Failed(gfx8::gfx8x_CreateTextureFromFileEx(ghw_Object.m_pDevice, fileName, gfx8::X_DEFAULT,
                                                         gfx8::X_DEFAULT, static_cast<uint32_t>(mipLevels), 0,
                                                         format, gfx8::POOL_MANAGED, gfx8::X_FILTER_NONE,
                                                         gfx8::X_FILTER_LINEAR, 0, &info, nullptr, &texture)))
        texture = nullptr;
    // The size of what was made: the file's, unless the device had to halve it.
    texture_TopSize(texture, &width, &height);
    byteSize = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u;
    gtexture_AddLiveBytes(byteSize);
}

void GTexture::InitFromMemory(const void* data, uint32_t size, uint32_t f) {
    const int32_t steps = texture_FlagSteps(f);
    mipLevels = texture_FileLevels(f);
    if ((f & GTF_NATIVE) == 0) {
        if (gfx8::Failed(texture_LoadWhole(data, size, static_cast<uint32_t>(mipLevels), gfx8::FMT_A8R8G8B8,
                                           gfx8::POOL_SYSTEMMEM, nullptr, &texture)))
            texture = nullptr;
    } else if ((f & GTF_SYSMEM) != 0) {
        if (gfx8::Failed(
                texture_LoadWhole(data, size, 0, gfx8::FMT_UNKNOWN, gfx8::POOL_SYSTEMMEM, nullptr, &texture)))
            texture = nullptr;
    } else if (ghw_Object.m_bDxt3 != 0 && steps == 0) {
        if (gfx8::Failed(
                texture_LoadWhole(data, size, 0, gfx8::FMT_UNKNOWN, gfx8::POOL_MANAGED, nullptr, &texture)))
            texture = nullptr;
    } else {
        texture = texture_LoadHalved(data, size, f, steps, texture_ChooseFormat(f));
    }
    // The size of what was made, also where a file too small to halve was
    // loaded whole.
    texture_TopSize(texture, &width, &height);
    byteSize = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u;
    gtexture_AddLiveBytes(byteSize);
}

void GTexture::ReloadPixels(const uint32_t* pixels) {
    if (texture == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    const uint32_t uw = static_cast<uint32_t>(width), uh = static_cast<uint32_t>(height);
    texture_FillTop(texture, pixels, gfx8::FMT_A8R8G8B8, uw * 4, uw, uh, nullptr);
}

int32_t GTexture::ReadPixels(uint32_t* dest, int32_t level) {
    gfx8::Device* device = ghw_Object.m_pDevice;
    if (texture == nullptr || device == nullptr || dest == nullptr || level < 0 || level >= 32)
        return kGhwFailed;
    const uint32_t w = static_cast<uint32_t>(width) >> level, h = static_cast<uint32_t>(height) >> level;
    if (w == 0 || h == 0) return kGhwFailed;
    Surface* src = nullptr;
    if (gfx8::Failed(texture->GetSurfaceLevel(static_cast<uint32_t>(level), &src))) return kGhwFailed;
    Texture* copy = nullptr;
    Surface* dst = nullptr;
    int32_t r = device->CreateTexture(w, h, 1, 0, gfx8::FMT_A8R8G8B8, gfx8::POOL_SYSTEMMEM, &copy);
    if (gfx8::Succeeded(r)) r = copy->GetSurfaceLevel(0, &dst);
    if (gfx8::Succeeded(r))
        r = gfx8::gfx8x_LoadSurfaceFromSurface(dst, nullptr, nullptr, src, nullptr, nullptr,
                                               gfx8::X_FILTER_NONE, 0);
    gfx8::LockedRect locked{};
    if (gfx8::Succeeded(r)) r = copy->LockRect(0, &locked, nullptr, gfx8::LOCK_READONLY);
    if (gfx8::Succeeded(r)) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits);
        for (uint32_t y = 0; y < h; ++y, row += locked.Pitch)
            std::memcpy(dest + static_cast<size_t>(y) * w, row, w * 4u);
        copy->UnlockRect(0);
    }
    if (dst != nullptr) dst->Release();
    if (copy != nullptr) copy->Release();
    src->Release();
    return gfx8::Succeeded(r) ? kGhwOk : kGhwFailed;
}

GTexture* GTexture::CreateFromFile(const char* name, int32_t, uint32_t f) {
    if (GTexture* found = FindByName(name); found != nullptr) return found;
    GTexture* t = new GTexture(name);
    t->InitFromFile(name, f);
    t->SetFlags(f);
    return t;
}

GTexture* GTexture::CreateFromPixels(const char* name, const uint32_t* pixels, int32_t w, int32_t h, int32_t,
                                     uint32_t f) {
    if (GTexture* found = FindByName(name); found != nullptr) return found;
    GTexture* t = new GTexture(name);
    t->InitFromPixels(w, h, pixels, f);
    t->SetFlags(f);
    return t;
}

void GTexture::BeginRows(const char* name, int32_t w, int32_t h, int32_t, uint32_t f, GTextureRows* rows) {
    *rows = GTextureRows{};
    rows->width = w;
    rows->height = h;
    rows->flags = f;
    GTexture* t = rows->texture = new GTexture(name);
    const uint32_t uw = static_cast<uint32_t>(w), uh = static_cast<uint32_t>(h);
    const uint32_t limit = texture_SideLimit(f);
    if (texture_FlagSteps(f) != 0 || uw > limit || uh > limit) {
        // The size rules reduce the whole image first.
        rows->whole = true;
        rows->pixels = new (std::nothrow) uint32_t[static_cast<size_t>(uw) * uh];
        return;
    }
    // InitFromPixels of an image the size rules keep as it is.
    t->width = w;
    t->height = h;
    t->byteSize = uw * uh * 4u;
    gtexture_AddLiveBytes(t->byteSize);
    t->mipLevels = texture_CountLevels(w, h, f);
    gfx8::gfx8x_BeginTextureRows(ghw_Object.m_pDevice, uw, uh, static_cast<uint32_t>(t->mipLevels), 0,
                                 texture_ChooseFormat(f), gfx8::POOL_MANAGED, &rows->device);
}

void GTexture::PutRow(GTextureRows* rows, int32_t y, const uint32_t* pixels) {
    if (y < 0 || y >= rows->height) return;
    if (rows->whole) {
        if (rows->pixels != nullptr)
            std::memcpy(rows->pixels + static_cast<size_t>(y) * static_cast<uint32_t>(rows->width), pixels,
                        static_cast<size_t>(rows->width) * 4u);
    } else {
        gfx8::gfx8x_PutTextureRow(&rows->device, static_cast<uint32_t>(y), pixels);
    }
}

GTexture* GTexture::EndRows(GTextureRows* rows) {
    GTexture* t = rows->texture;
    if (rows->whole)
        t->InitFromPixels(rows->width, rows->height, rows->pixels, rows->flags);
    else if (gfx8::Failed(gfx8::gfx8x_EndTextureRows(&rows->device, &t->texture)))
        t->texture = nullptr;
    t->SetFlags(rows->flags);
    delete[] rows->pixels;
    *rows = GTextureRows{};
    return t;
}

GTexture* GTexture::CreateFromMemory(const char* name, const void* data, uint32_t size, int32_t, uint32_t f) {
    if (GTexture* found = FindByName(name); found != nullptr) return found;
    GTexture* t = new GTexture(name);
    t->InitFromMemory(data, size, f);
    if (t->texture == nullptr) {
        delete t;
        return nullptr;
    }
    t->SetFlags(f);
    return t;
}

GTexture* GTexture::CreateWithFormat(const char* name, const uint8_t* indices, const uint32_t* palette,
                                     int32_t w, int32_t h, int32_t, uint32_t f) {
    if (GTexture* found = FindByName(name); found != nullptr) return found;
    GTexture* t = new GTexture(name);
    t->InitFromIndexed(w, h, indices, palette, f);
    t->SetFlags(f);
    return t;
}

int32_t GTexture::UpdatePixels(GTexture* t, const uint32_t* pixels) {
    if (!IsLive(t)) return kGhwNotLive;
    t->ReloadPixels(pixels);
    return kGhwOk;
}

int32_t GTexture::ReadPixels(GTexture* t, uint32_t* dest, int32_t level) {
    if (!IsLive(t)) return kGhwNotLive;
    return t->ReadPixels(dest, level);
}

// Mip filtering: each level remade from the one above it, in ARGB, and
// converted back (encoded, for DXT) by the core.
#include <memory>
#include <new>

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

// dst (dw x dh) from src (sw x sh), one level down; a side of 1 above
// stays 1 and reads its one row or column twice.
void reduceLevel(Reduce how, const uint32_t* src, uint32_t sw, uint32_t sh, uint32_t* dst, uint32_t dw,
                 uint32_t dh) {
    for (uint32_t y = 0; y < dh; ++y) {
        const uint32_t y0 = y * 2 < sh ? y * 2 : sh - 1;
        const uint32_t y1 = y0 + 1 < sh ? y0 + 1 : y0;
        for (uint32_t x = 0; x < dw; ++x) {
            const uint32_t x0 = x * 2 < sw ? x * 2 : sw - 1;
            const uint32_t x1 = x0 + 1 < sw ? x0 + 1 : x0;
            const size_t row0 = static_cast<size_t>(y0) * sw, row1 = static_cast<size_t>(y1) * sw;
            if (how == Reduce::Point) {
                dst[static_cast<size_t>(y) * dw + x] = src[row0 + x0];
                continue;
            }
            const uint32_t t[4] = {src[row0 + x0], src[row0 + x1], src[row1 + x0], src[row1 + x1]};
            uint32_t out = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 2;
                for (uint32_t v : t) sum += (v >> shift) & 0xFF;
                out |= (sum / 4) << shift;
            }
            dst[static_cast<size_t>(y) * dw + x] = out;
        }
    }
}

}  // namespace

void x_BoxReduce(const uint32_t* src, uint32_t sw, uint32_t sh, uint32_t* dst, uint32_t dw, uint32_t dh) {
    reduceLevel(Reduce::Box, src, sw, sh, dst, dw, dh);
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

    // Two ARGB levels in turn: the one above and the one being made. The
    // shadow's own sizes bound them.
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
            reduceLevel(how, above.get(), w, h, below.get(), dd.Width, dd.Height);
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

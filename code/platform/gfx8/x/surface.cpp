// Loads into surfaces: an image in memory, or another surface, converted
// to the destination's format by the core's converter.
#include <memory>
#include <new>

#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/x_local.h"

namespace gfx8 {

namespace {

// Larger areas are refused before a staging copy is made of them.
constexpr uint64_t kMaxStagingTexels = 1ull << 26;

// A source in memory has no stated size: its rectangle may lie anywhere
// a Rect reaches, in whole blocks for DXT.
bool memoryRectFits(const Rect& r, Format f) {
    SurfaceDesc area{};
    // The format still matters with the sides this wide, as it carries the block size the
    // rectangle is held to.
    area.Format = f;
    area.Width = INT32_MAX;
    area.Height = INT32_MAX;
    return surface_RectFits(r, area);
}

Rect wholeOf(const SurfaceDesc& d) {
    return {0, 0, static_cast<int32_t>(d.Width), static_cast<int32_t>(d.Height)};
}

// Compares extents only, so the two rectangles may lie at different places. Both loads call it
// after each rectangle has passed its own fit check.
bool sameSize(const Rect& a, const Rect& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// NONE, or the default, at the same size: no scaling is done here.
bool filterCopies(uint32_t filter) {
    // Compared whole, before the mask below reduces the value to its low byte.
    if (filter == X_DEFAULT) return true;
    const uint32_t kind = filter & 0xFF;
    // Every kind from NONE to BOX is accepted, because sameSize leaves both loads nothing to
    // scale. Bits above the low byte are ignored.
    return kind >= X_FILTER_NONE && kind <= X_FILTER_BOX;
}

// Converts an area of the source into destRect of dest, through ARGB when
// a colour key has to be applied.
int32_t writeArea(DeviceCore* c, Surface* dest, const Rect& destRect, Format srcFormat, const uint8_t* src,
                  uint32_t srcPitch, const uint32_t* palette, uint32_t colorKey) {
    const SurfaceDesc& dd = CoreAccess::Desc(dest);
    // The callers have checked destRect against the surface, and src already points at the first
    // texel or block of the area.
    const uint32_t w = static_cast<uint32_t>(destRect.right - destRect.left);
    const uint32_t h = static_cast<uint32_t>(destRect.bottom - destRect.top);
    uint8_t* out = surface_Address(dest, destRect.left, destRect.top);
    if (colorKey == 0) {
        if (!fmt_ConvertRect(srcFormat, src, srcPitch, dd.Format, out, CoreAccess::Pitch(dest), w, h, palette))
            return ERR_INVALIDCALL;
    } else {
        // The product is taken in 64 bits so it cannot wrap. The limit is 67108864 texels, or 256
        // MiB of ARGB: 8192 x 8192 just passes. Loads without a key need no staging and are not
        // limited here.
        if (static_cast<uint64_t>(w) * h > kMaxStagingTexels) return ERR_OUTOFMEMORY;
        std::unique_ptr<uint32_t[]> argb(new (std::nothrow) uint32_t[static_cast<size_t>(w) * h]);
        if (!argb) return ERR_OUTOFMEMORY;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(argb.get());
        if (!fmt_ConvertRect(srcFormat, src, srcPitch, FMT_A8R8G8B8, bytes, w * 4, w, h, palette))
            return ERR_INVALIDCALL;
        // Keying has to happen between the two conversions, while the texels are exact ARGB values
        // that can be compared with the key.
        x_KeyColour(argb.get(), static_cast<size_t>(w) * h, colorKey);
        if (!fmt_ConvertRect(FMT_A8R8G8B8, bytes, w * 4, dd.Format, out, CoreAccess::Pitch(dest), w, h))
            return ERR_INVALIDCALL;
    }
    // Reached only when the conversion succeeded; a failed one returns without an upload.
    x_Written(c, dest, destRect);
    return OK;
}

// The destination rectangle of a load: the whole surface when null.
bool destArea(Surface* dest, const Rect* destRect, Rect* out) {
    // out is filled even when the check fails, so callers must look at the result before using it.
    const SurfaceDesc& dd = CoreAccess::Desc(dest);
    *out = destRect ? *destRect : wholeOf(dd);
    return fmt_IsImage(dd.Format) && surface_RectFits(*out, dd);
}

}  // namespace

void x_KeyColour(uint32_t* argb, size_t count, uint32_t colorKey) {
    // A key of 0 means no keying, so callers such as the file loader can pass theirs on untested.
    if (colorKey == 0) return;
    // All 32 bits must match, alpha included: a key of 0xFF00FF00 clears that texel to transparent
    // black but leaves 0x8000FF00 alone.
    for (size_t i = 0; i < count; ++i)
        if (argb[i] == colorKey) argb[i] = 0;
}

// Gives null for a null or locked surface, or one whose device check fails. Both loads turn that
// into ERR_INVALIDCALL, for the source surface as well as the destination.
DeviceCore* x_UsableDevice(Surface* s) {
    if (!s) return nullptr;
    DeviceCore* c = CoreAccess::Core(s);
    if (!c || c->check(s) != OK || CoreAccess::IsLocked(s)) return nullptr;
    return c;
}

void x_Written(DeviceCore* c, Surface* s, const Rect& rect) {
    // A surface that belongs to a texture is uploaded on behalf of that texture; one without a
    // container stands as its own resource. Call this after the texels are in place.
    BaseTexture* owner = CoreAccess::Container(s);
    c->exec->Upload({owner ? static_cast<Resource*>(owner) : s, s, CoreAccess::Face(s), CoreAccess::Level(s), rect,
                     0, 0, 0});
}

// palette must hold 256 entries. The result is out itself, so that array has to live as long as
// the pointer is used; a null palette gives null and leaves out unfilled.
const uint32_t* x_ArgbPalette(const PaletteEntry* palette, uint32_t out[256]) {
    if (!palette) return nullptr;
    for (uint32_t i = 0; i < 256; ++i) {
        const PaletteEntry& e = palette[i];
        // The flags byte serves as alpha: r 0x10, g 0x20, b 0x30 with flags 0xFF gives 0xFF102030.
        out[i] = static_cast<uint32_t>(e.flags) << 24 | static_cast<uint32_t>(e.r) << 16 |
                 static_cast<uint32_t>(e.g) << 8 | e.b;
    }
    return out;
}

int32_t gfx8x_LoadSurfaceFromMemory(Surface* dest, const PaletteEntry* destPalette, const Rect* destRect,
                                    const void* src, Format srcFormat, uint32_t srcPitch,
                                    const PaletteEntry* srcPalette, const Rect* srcRect, uint32_t filter,
                                    uint32_t colorKey) {
    (void)destPalette;  // palettized destinations are not made by this layer
    DeviceCore* c = x_UsableDevice(dest);
    if (!c || !src || !srcRect || !filterCopies(filter)) return ERR_INVALIDCALL;
    const FormatInfo* fi = fmt_Info(srcFormat);
    if (!fi || !fmt_IsConvertible(srcFormat)) return ERR_INVALIDCALL;
    const bool palettized = fi->kind == FormatKind::Palette;
    // Indices mean nothing without their colours, so a palettized source needs its palette.
    if (palettized && !srcPalette) return ERR_INVALIDCALL;
    // The pitch must cover the rectangle's rows.
    const Rect& sr = *srcRect;
    if (!memoryRectFits(sr, srcFormat)) return ERR_INVALIDCALL;
    // Measured from the image's left edge to the rectangle's right, not over its width, since src
    // points at the image's origin. With 4-texel blocks of 8 bytes and a right edge of 10, (10 +
    // 3) / 4 = 3 blocks, or 24 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(sr.right) + fi->block - 1) / fi->block * fi->bytes;
    if (rowBytes == 0 || srcPitch < rowBytes) return ERR_INVALIDCALL;
    Rect dr;
    if (!destArea(dest, destRect, &dr) || !sameSize(sr, dr)) return ERR_INVALIDCALL;
    // Steps in whole rows of blocks and then whole blocks. With the same blocks, a pitch of 24,
    // top 8 and left 4, this is 2 * 24 + 1 * 8 = 56 bytes.
    const uint64_t offset = static_cast<uint64_t>(sr.top / fi->block) * srcPitch +
                            static_cast<uint64_t>(sr.left / fi->block) * fi->bytes;
    uint32_t palette[256];
    return writeArea(c, dest, dr, srcFormat, static_cast<const uint8_t*>(src) + offset, srcPitch,
                     x_ArgbPalette(srcPalette, palette), colorKey);
}

int32_t gfx8x_LoadSurfaceFromSurface(Surface* dest, const PaletteEntry* destPalette, const Rect* destRect,
                                     Surface* src, const PaletteEntry* srcPalette, const Rect* srcRect,
                                     uint32_t filter, uint32_t colorKey) {
    (void)destPalette;
    DeviceCore* c = x_UsableDevice(dest);
    DeviceCore* sc = x_UsableDevice(src);
    // Loading a surface onto itself is refused, even between areas that do not overlap.
    if (!c || !sc || src == dest || !filterCopies(filter)) return ERR_INVALIDCALL;
    const SurfaceDesc& sd = CoreAccess::Desc(src);
    // A copy, so a null srcRect can stand for the whole source.
    const Rect sr = srcRect ? *srcRect : wholeOf(sd);
    if (!fmt_IsImage(sd.Format) || !surface_RectFits(sr, sd)) return ERR_INVALIDCALL;
    if (fmt_Info(sd.Format)->kind == FormatKind::Palette && !srcPalette) return ERR_INVALIDCALL;
    Rect dr;
    if (!destArea(dest, destRect, &dr) || !sameSize(sr, dr)) return ERR_INVALIDCALL;
    // A render target's texels are fetched through the source's own device before writeArea reads
    // them. It waits until all the checks have passed, so a refused call reads nothing back.
    if (sd.Usage & USAGE_RENDERTARGET) sc->exec->ReadBack(src, sr);
    // Filled only when srcPalette is given, and it stays in scope for the whole of writeArea.
    uint32_t palette[256];
    return writeArea(c, dest, dr, sd.Format, surface_Address(src, sr.left, sr.top), CoreAccess::Pitch(src),
                     x_ArgbPalette(srcPalette, palette), colorKey);
}

}  // namespace gfx8

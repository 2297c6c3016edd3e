// Normal maps: built from heights on the CPU once at load time, from a
// height image's blue channel or a TGA's alpha channel, or taken as stored
// from a ".mdt" file beside the TGA.
#include <cmath>
#include <cstring>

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
        for (uint32_t x = 1; x + 1 < w; ++x)
            o[x] = bump_Normal(row[x], row[x - 1], row[x + 1], up[x], down[x], scale);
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

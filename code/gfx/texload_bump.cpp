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
uint32_t bump_Byte(float c) {
    const float v = std::trunc((c + 1.0f) * 127.5f);
    if (!(v >= 0.0f)) return 0;
    return v > 255.0f ? 255u : static_cast<uint32_t>(v);
}

uint32_t bump_Height(const uint32_t* p, uint32_t width, uint32_t x, uint32_t y) {
    return p[static_cast<size_t>(y) * width + x] & 0xFF;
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
    // Neighbours wrap modulo the size, so the map tiles for any side.
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t up = y == 0 ? h - 1 : y - 1, down = y + 1 == h ? 0 : y + 1;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t left = x == 0 ? w - 1 : x - 1, right = x + 1 == w ? 0 : x + 1;
            const float dx = static_cast<float>(static_cast<int32_t>(bump_Height(in, w, right, y)) -
                                                static_cast<int32_t>(bump_Height(in, w, left, y)));
            const float dy = static_cast<float>(static_cast<int32_t>(bump_Height(in, w, x, down)) -
                                                static_cast<int32_t>(bump_Height(in, w, x, up)));
            const float nx = -scale * dx, ny = scale * dy, nz = 2.0f;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            const size_t i = static_cast<size_t>(y) * w + x;
            out[i] = (in[i] & 0xFF000000u) | bump_Byte(nx / length) << 16 | bump_Byte(ny / length) << 8 |
                     bump_Byte(nz / length);
        }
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

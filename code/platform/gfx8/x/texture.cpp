// Texture creation with the helper layer's defaults, and the file
// resolver of the image loads.
#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/gfx8x.h"

namespace gfx8 {

namespace {

// Process lifetime: the resolver the graphics layer installs.
struct XFiles {
    FileResolver resolver = nullptr;
};
XFiles xFiles;

// The side a texture takes when the caller leaves it to the layer.
constexpr uint32_t kDefaultSide = 256;

}  // namespace

void gfx8x_SetFileResolver(FileResolver resolver) { xFiles.resolver = resolver; }
FileResolver gfx8x_GetFileResolver() { return xFiles.resolver; }

int32_t gfx8x_CreateTexture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            Format format, uint32_t pool, Texture** texture) {
    if (!texture) return ERR_INVALIDCALL;
    *texture = nullptr;
    if (!device) return ERR_INVALIDCALL;
    if (width == 0 || width == X_DEFAULT) width = kDefaultSide;
    if (height == 0 || height == X_DEFAULT) height = kDefaultSide;
    const uint32_t full = fmt_FullChain(width, height);
    if (levels == 0 || levels > full) levels = full;
    const Profile& profile = CoreAccess::Core(device)->profile;
    if (format == X_DEFAULT || !profile_TextureFormatOk(profile, usage, pool, format)) format = FMT_A8R8G8B8;
    return device->CreateTexture(width, height, levels, usage, format, pool, texture);
}

}  // namespace gfx8

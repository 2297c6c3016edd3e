// Until textures are loaded and images, render targets and cube maps
// exist: textures are never made.
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gsurfaces.h"
#include "gfx/glib2/gtexture.h"

GTexture* GTexture::CreateFromFile(const char*, int32_t, uint32_t) { return nullptr; }
GTexture* GTexture::CreateFromPixels(const char*, const uint32_t*, int32_t, int32_t, int32_t, uint32_t) {
    return nullptr;
}
GTexture* GTexture::CreateFromMemory(const char*, const void*, uint32_t, int32_t, uint32_t) {
    return nullptr;
}
GTexture* GTexture::CreateWithFormat(const char*, const uint8_t*, const uint32_t*, int32_t, int32_t, int32_t,
                                     uint32_t) {
    return nullptr;
}
int32_t GTexture::UpdatePixels(GTexture*, const uint32_t*) { return kGhwNotLive; }

void GImage::DestroyAll() {}
void GTarget::ReleaseAllSurfaces() {}
void GTarget::RecreateAllSurfaces() {}
void GEnvCube::ReleaseAllSurfaces() {}
void GEnvCube::RecreateAllSurfaces() {}

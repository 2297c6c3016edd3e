// Until textures are loaded and images, render targets, cube maps and 2D
// drawing exist: textures are never made, and the 2D entry points draw
// nothing.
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

namespace Ghw {

void SetDrawColor(uint32_t) {}
void SetDrawDepth(float) {}
GMaterial* Set2DMaterial(GMaterial*) { return nullptr; }
int32_t MoveTo(int32_t, int32_t) { return 0; }
int32_t MoveToPoint(GhwPoint) { return 0; }
int32_t DrawLinePoints(GhwPoint, GhwPoint) { return 0; }
int32_t DrawLine(int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t LineToPoint(GhwPoint) { return 0; }
int32_t LineTo(int32_t, int32_t) { return 0; }
int32_t DrawPrimitive2D(uint32_t, const TLVertex*, uint32_t) { return 0; }
int32_t DrawIndexedPrimitive2D(uint32_t, const TLVertex*, uint32_t, const uint16_t*, uint32_t) { return 0; }
int32_t DrawQuad(const GhwRectF*, const GhwRectF*) { return 0; }

}  // namespace Ghw

void draw2d_ResetProcess() {}

// The wake's device objects given back at mission end (the buffers also on
// device loss). Each tests its own objects, so either may run twice.
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "render/render.h"
#include "render/render_buffers.h"

void wake_ReleaseBuffers() {
    WakeObjects& o = wake_Objects;
    if (o.discVertices != nullptr) o.discVertices->Release();
    if (o.discIndices != nullptr) o.discIndices->Release();
    o.discVertices = nullptr;
    o.discIndices = nullptr;
    render_SharedVB.Release();
}

void wake_ReleaseTextures() {
    WakeObjects& o = wake_Objects;
    if (GMaterial::IsLive(o.material)) GMaterial::Release(o.material);
    if (GTexture::IsLive(o.ripple)) GTexture::Release(o.ripple);
    if (GTexture::IsLive(o.fade)) GTexture::Release(o.fade);
    o.material = nullptr;
    o.ripple = nullptr;
    o.fade = nullptr;
}

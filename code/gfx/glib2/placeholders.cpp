// Until textures, materials, images, render targets, cube maps and 2D
// drawing exist: textures are never made, a material is only its record on
// the live list (so the registry counts it and the default materials are
// real objects) and applying it sends nothing, and the 2D entry points
// draw nothing.
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gsurfaces.h"
#include "gfx/glib2/gtexture.h"

namespace {

// Process lifetime: the head of the material list, emptied by
// GMaterial::DestroyAll.
GMaterial* s_materials = nullptr;

GMaterial* material_New(GTexture* texture0, GTexture* texture1, uint32_t flags, int32_t mode) {
    GMaterial* m = new GMaterial;
    m->texture0 = texture0;
    m->texture1 = texture1;
    m->flags = flags;
    m->mode = mode;
    return m;
}

}  // namespace

GTexture* GTexture::CreateFromFile(const char*, int32_t, uint32_t) { return nullptr; }
GTexture* GTexture::CreateFromPixels(const char*, const uint32_t*, int32_t, int32_t, int32_t, uint32_t) {
    return nullptr;
}
GTexture* GTexture::CreateFromMemory(const char*, const void*, uint32_t, int32_t, uint32_t) {
    return nullptr;
}
int32_t GTexture::ReadPixels(GTexture*, uint32_t*, int32_t) { return kGhwNotLive; }
GTexture* GTexture::CreateWithFormat(const char*, const uint8_t*, const uint32_t*, int32_t, int32_t, int32_t,
                                     uint32_t) {
    return nullptr;
}
int32_t GTexture::UpdatePixels(GTexture*, const uint32_t*) { return kGhwNotLive; }

GMaterial::GMaterial()
    : header(kGMaterial),
      texture0(nullptr),
      texture1(nullptr),
      texture2(nullptr),
      texture3(nullptr),
      flags(0),
      mode(0),
      permutation(nullptr),
      stencilMode(0),
      pixelShader(0),
      next(s_materials) {
    s_materials = this;
}

GMaterial::~GMaterial() {
    for (GMaterial** p = &s_materials; *p != nullptr; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
}

GMaterial* GMaterial::Create(GTexture* texture0, uint32_t flags) {
    return material_New(texture0, nullptr, flags, 0);
}

GMaterial* GMaterial::Create2(GTexture* texture0, GTexture* texture1, uint32_t flags, uint32_t mode) {
    return material_New(texture0, texture1, flags, static_cast<int32_t>(mode));
}

int32_t GMaterial::Apply(GMaterial* material, uint32_t) { return IsLive(material) ? kGhwOk : kGhwNotLive; }

int32_t GMaterial::Release(GMaterial* material) {
    if (!IsLive(material)) return kGhwNotLive;
    delete material;
    return kGhwOk;
}

bool GMaterial::IsLive(const GMaterial* material) {
    if (material == nullptr) return false;
    for (const GMaterial* m = s_materials; m != nullptr; m = m->next)
        if (m == material) return true;
    return false;
}

bool GMaterial::IsLive(const GObjectRef& ref) {
    for (const GMaterial* m = s_materials; m != nullptr; m = m->next)
        if (gobject_Same(ref, &m->header)) return true;
    return false;
}

void GMaterial::DestroyAll() {
    while (s_materials != nullptr) delete s_materials;
}

void GMaterial::SetMaxStages(uint32_t) {}
void GMaterial::ResetStages() {}
uint32_t GMaterial::CacheUsed() { return 0; }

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

void gmaterial_ResetProcess() {}
void draw2d_ResetProcess() {}

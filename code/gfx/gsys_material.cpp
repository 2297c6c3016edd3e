// The texture stages, the lighting material and the cull winding back to
// what drawing outside the models expects.
#include "gfx/gsys.h"

namespace {

// Puts stage operations, lighting material and cull winding back to fixed values, using the
// capabilities and ambient kept in gsys_Scene and gsys_Lights. Set the scene lights first, or the
// material takes an old ambient.
const gfx8::Matrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

}  // namespace

void gsys_ResetStage(uint32_t, uint32_t stage) { Ghw::SetStageOp(stage, 1, &kIdentity); }

void gsys_ResetMaterial() {
    // These are the masked capabilities, so masking pixel shaders also lowers the count to two.
    const uint32_t stages = gsys_Scene.caps.hwPixelShaders != 0 ? 4 : 2;
    for (uint32_t stage = 0; stage < stages; ++stage) Ghw::SetStageOp(stage, 1, &kIdentity);
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    d->SetRenderState(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_AMBIENTMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, gfx8::MCS_MATERIAL);
    // White global ambient leaves the material's ambient, the scene's own, unchanged in the
    // product.
    d->SetRenderState(gfx8::RS_AMBIENT, 0xFFFFFF);
    d->SetRenderState(gfx8::RS_LIGHTING, 1);
    const float* a = gsys_Lights.kept.ambient;
    gfx8::Material m{};
    m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Ambient = {a[0], a[1], a[2], 0.0f};
    d->SetMaterial(&m);
}

void gsys_SetCullWinding(uint32_t winding) {
    gsys_Scene.cullWinding = winding;
    Ghw::SetCullWinding(winding);
}

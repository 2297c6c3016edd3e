// The terrain's light passes: a Gaussian light texture projected onto the
// ground from the light, per vertex through the fixed function, or per
// pixel against the terrain's normal map.
#include "gfx/glib2/genvcube.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/light_local.h"
#include "runtime/math_render.h"

namespace {

constexpr float kProjectedDim = 0.66f;

// What both passes compute of one light.
struct PassValues {
    float s;    // 0.5 per world unit of radius
    RenderVec p;
    const float* C;  // the camera matrix, 16 floats
    float colour[3];
};

// A kind-2 light fades over its life, and the fade stays in the slot for
// the rest of the frame. A light without a positive initial life does not
// fade.
void light_Fade(LightSlot* l) {
    if (l->kind == kLightFadeKind && l->initialLife > 0)
        l->intensity = static_cast<float>(l->life) / static_cast<float>(l->initialLife);
}

PassValues light_PassValues(LightSlot* l, float dim) {
    PassValues v;
    v.s = 32768.0f / static_cast<float>(l->radius);
    math_FixVecToRender(&v.p, &l->position);
    v.C = &gsys_Camera.camera.m[0][0];
    light_Fade(l);
    light_ScaledColour(l, v.colour);
    for (int32_t c = 0; c < 3; ++c) v.colour[c] *= light_Table.compensation[c] * dim;
    return v;
}

// u = 0.5 + (world x - p.x) s, v = 0.5 + (world z - p.z) s from
// camera-space positions.
gfx8::Matrix light_Horizontal(const PassValues& v) {
    const float* C = v.C;
    const float s = v.s;
    gfx8::Matrix m{};
    m.m[0][0] = C[0] * s, m.m[1][0] = C[4] * s, m.m[2][0] = C[8] * s;
    m.m[0][1] = C[2] * s, m.m[1][1] = C[6] * s, m.m[2][1] = C[10] * s;
    m.m[3][0] = (C[12] - v.p.x) * s + 0.5f;
    m.m[3][1] = (C[14] - v.p.z) * s + 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}

// u = 0.5 + (world y - p.y) s, v = 0.5.
gfx8::Matrix light_Vertical(const PassValues& v) {
    const float* C = v.C;
    const float s = v.s;
    gfx8::Matrix m{};
    m.m[0][0] = C[1] * s, m.m[1][0] = C[5] * s, m.m[2][0] = C[9] * s;
    m.m[3][0] = (C[13] - v.p.y) * s + 0.5f;
    m.m[3][1] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}

// The vector from the light to the point as (-dz, -dy, dx) s.
gfx8::Matrix light_Direction(const PassValues& v) {
    const float* C = v.C;
    const float s = v.s;
    gfx8::Matrix m{};
    m.m[0][0] = -C[2] * s, m.m[1][0] = -C[6] * s, m.m[2][0] = -C[10] * s, m.m[3][0] = -(C[14] - v.p.z) * s;
    m.m[0][1] = -C[1] * s, m.m[1][1] = -C[5] * s, m.m[2][1] = -C[9] * s, m.m[3][1] = -(C[13] - v.p.y) * s;
    m.m[0][2] = C[0] * s, m.m[1][2] = C[4] * s, m.m[2][2] = C[8] * s, m.m[3][2] = (C[12] - v.p.x) * s;
    m.m[3][3] = 1.0f;
    return m;
}

void light_SetMaterialAmbient(const float colour[3], float factor) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    gfx8::Material m{};
    m.Diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    m.Ambient = {colour[0] * factor, colour[1] * factor, colour[2] * factor, 1.0f};
    d->SetMaterial(&m);
}

}  // namespace

void light_SetupTerrainPass(LightHandle handle, int32_t first) {
    LightSlot* l = light_GetLit(handle);
    if (l == nullptr) return;
    const PassValues v = light_PassValues(l, kProjectedDim);
    const gfx8::Matrix m0 = light_Horizontal(v), m1 = light_Vertical(v);
    Ghw::SetStageOp(0, 12, &m0);
    Ghw::SetStageOp(1, 12, &m1);
    light_SetMaterialAmbient(v.colour, 0.5f);
    const LightObjects& o = light_Objects;
    GMaterial::Apply(first != 0 ? o.projectedA : o.projectedB, 0);
}

void light_SetupTerrainBumpPass(LightHandle handle, int32_t first, GTexture* normalMap) {
    LightSlot* l = light_GetLit(handle);
    if (l == nullptr) return;
    const PassValues v = light_PassValues(l, 1.0f);
    const gfx8::Matrix a = light_Direction(v), m0 = light_Horizontal(v), m1 = light_Vertical(v);
    Ghw::SetStageOp(0, 13, &a);
    Ghw::SetStageOp(2, 12, &m0);
    Ghw::SetStageOp(3, 12, &m1);
    light_SetMaterialAmbient(v.colour, 1.0f);
    const LightObjects& o = light_Objects;
    GMaterial::SetTextureOverride(1, normalMap);
    GMaterial::Apply(first != 0 ? o.perPixelA : o.perPixelB, 0);
    GMaterial::SetTextureOverride(1, nullptr);
    GEnvCube* cube = gsys_Objects.normalCube;
    if (GEnvCube::IsLive(cube)) GTexture::Select(&cube->header, 0);
    if (gfx8::Device* d = Ghw::GetDevice(); d != nullptr) {
        const float c0[4] = {v.colour[0], v.colour[1], v.colour[2], 1.0f};
        d->SetPixelShaderConstant(0, c0, 1);
    }
}

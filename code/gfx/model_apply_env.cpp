// The environment-cube pass of a model material: the sky or scene cube
// looked up by reflection (modes 1 and 2, over the material's second
// texture when it has one) or bound on stage 3 for the given device
// material (mode 3), lit by the material's environment colour.
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/gsys.h"
#include "gfx/model_apply.h"
#include "gfx/model_material.h"

namespace {

// Sets the device up for a reflection pass over a model. The pass code picks both the cube and the
// way it is used: 0x41 is the sky cube in mode 1. Textures and stage operations are set before the
// material is applied, the cube is bound to its stage after that, and a lighting material that
// lets only ambient light through comes last.
const gfx8::Matrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

}  // namespace

void model_ApplyEnvPass(gfx8::Device* device, const ModelMaterial* material, uint32_t code,
                        GMaterial* deviceMaterial) {
    const uint32_t cube = code >> 6 & 3, mode = code & 3;
    // Mode 0 names no pass: nothing is set.
    if (mode == 0) return;
    uint32_t colour = gpm_ReadU32(material->bytes + kMatEnvColour) & 0xFFFFFF;
    if (cube == 1) {
        uint32_t lit = 0;
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            const float c = static_cast<float>(colour >> shift & 0xFF) * gsys_Scene.constants[kSceneSun + i];
            // Written as a negated test so that a NaN also becomes 0 before the conversion to an
            // integer, and large values stop at 255.
            const uint32_t byte = !(c > 0.0f) ? 0 : c >= 255.0f ? 255 : static_cast<uint32_t>(c);
            lit |= byte << shift;
        }
        colour = lit;
    }
    gfx8::Matrix texMatrix = kIdentity;
    if (gsys_Scene.caps.notNv0100 != 0) {
        // Only the 3 x 3 part is copied; the last row stays that of the identity, so no
        // translation enters the lookup.
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 3; ++k) texMatrix.m[row][k] = gsys_Camera.camera.m[row][k];
    }
    // These are mode 3's values; modes 1 and 2 replace both.
    GMaterial* apply = deviceMaterial;
    uint32_t cubeStage = 3;
    if (mode == 1 || mode == 2) {
        if (device != nullptr) device->SetRenderState(gfx8::RS_AMBIENT, colour);
        const ModelTextureRecord* t = material->textureRecord;
        GTexture* second = t != nullptr ? t->alphaAsColour : nullptr;
        if (second != nullptr) {
            GMaterial::SetTextureOverride(1, second);
            Ghw::SetStageOp(1, 2, &kIdentity);
            // The upper pair of environment materials goes with a second texture on stage 1, the
            // lower pair is used without one.
            apply = gsys_Objects.environment[mode == 1 ? 2 : 3];
        } else {
            apply = gsys_Objects.environment[mode == 1 ? 0 : 1];
        }
        Ghw::SetStageOp(0, 17, &texMatrix);
        cubeStage = 0;
    }
    GMaterial::Apply(apply, (gpm_ReadU32(material->bytes + kMatFlags) & kModelMatTwoSided) ? uint32_t{kStateTwoSided} : 0u);
    // Cleared in each mode once the material is applied, so that the second texture does not reach
    // later draws.
    GMaterial::SetTextureOverride(1, nullptr);
    GEnvCube* env = cube == 1 ? gsys_Objects.skyCube : gsys_Objects.sceneCube;
    if (env != nullptr) GTexture::Select(&env->header, static_cast<int32_t>(cubeStage));
    if (device == nullptr) return;
    gfx8::Material m{};
    // Black diffuse keeps the lights out, while white ambient passes the ambient render state
    // through unchanged.
    m.Diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    m.Ambient = {1.0f, 1.0f, 1.0f, 0.0f};
    device->SetMaterial(&m);
    device->SetRenderState(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL);
    device->SetRenderState(gfx8::RS_AMBIENTMATERIALSOURCE, gfx8::MCS_MATERIAL);
    device->SetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, gfx8::MCS_MATERIAL);
}

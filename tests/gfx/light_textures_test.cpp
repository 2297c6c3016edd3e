// The light textures, materials and shader, and the terrain passes' texture
// projections and colours, on the null executor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "light_fixture.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

using gfx8::Method;
using gfx8::rec::Op;
using gfx8::rec::TSS;
using lighttest::kUnit;
using lighttest::LightTest;
using lighttest::Units;

// The size must be the texture's edge length, since the buffer is sized from it. A texture that is
// not live fails the check and yields zeros, so nothing reads through it.
std::vector<uint32_t> Pixels(GTexture* t, int32_t size) {
    std::vector<uint32_t> p(static_cast<size_t>(size) * size);
    EXPECT_TRUE(GTexture::IsLive(t));
    if (GTexture::IsLive(t)) {
        EXPECT_EQ(GTexture::ReadPixels(t, p.data(), 0), kGhwOk);
    }
    return p;
}

TEST_F(LightTest, TheFalloffIsAGaussianWithATransparentBorder) {
    const std::vector<uint32_t> p = Pixels(light_Objects.light2d, 64);
    auto at = [&](int32_t x, int32_t y) { return p[static_cast<size_t>(y) * 64 + x]; };
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(at(i, 0), 0u) << i;
        EXPECT_EQ(at(i, 63), 0u) << i;
        EXPECT_EQ(at(0, i), 0u) << i;
        EXPECT_EQ(at(63, i), 0u) << i;
    }
    // The centre lies between texels 31 and 32, so four texels share the peak; truncation leaves
    // it at 0xFE, not 0xFF.
    for (int32_t y : {31, 32})
        for (int32_t x : {31, 32}) EXPECT_EQ(at(x, y), 0xFFFEFEFEu) << x << "," << y;
    EXPECT_EQ(at(1, 1), 0xFF000000u);
    EXPECT_EQ(at(62, 62), 0xFF000000u);
    // Symmetric and falling away from the centre along a row.
    for (int32_t x = 1; x < 32; ++x) {
        EXPECT_EQ(at(x, 31), at(63 - x, 31)) << x;
        // Not strictly less, because truncation to a byte gives neighbouring texels the same value
        // where the curve is flat.
        EXPECT_LE(at(x, 31) & 0xFF, at(x + 1, 31) & 0xFF) << x;
    }
    // 0.3916 x 0.999 x 255 is about 99.8, truncated to 99; the multiplier copies it into red,
    // green and blue under a full alpha.
    EXPECT_EQ(at(16, 31), 0xFF000000u + 0x010101u * 99u);  // e^-0.9375 x e^-0.001 x 255
}

TEST_F(LightTest, TheCoronaIsAConeBlackBeyondItsReach) {
    const std::vector<uint32_t> p = Pixels(light_Objects.corona, 128);
    auto at = [&](int32_t x, int32_t y) { return p[static_cast<size_t>(y) * 128 + x]; };
    // The peak 0x66 is 102, or 0.4 x 255. Unlike the falloff, the cone is centred on texel 64
    // itself.
    EXPECT_EQ(at(64, 64), 0xFF666666u);
    for (int32_t y = 0; y < 128; ++y) {
        for (int32_t x = 0; x < 128; ++x) {
            const bool border = x == 0 || y == 0 || x == 127 || y == 127;
            // Radius in halves of the texture width. The cone falls by 0.45 per unit from 0.4, so
            // it reaches zero at 0.4 / 0.45 = 0.889, about 57 texels out; within that just the
            // full alpha is checked.
            const double r = std::hypot((x - 64) / 64.0, (y - 64) / 64.0);
            if (border)
                EXPECT_EQ(at(x, y), 0u) << x << "," << y;
            else if (r > 0.4 / 0.45)
                EXPECT_EQ(at(x, y), 0xFF000000u) << x << "," << y;
            else
                EXPECT_EQ(at(x, y) >> 24, 0xFFu) << x << "," << y;
        }
    }
}

TEST_F(LightTest, ThePerPixelPairSharesTheLightShader) {
    const LightObjects& o = light_Objects;
    ASSERT_NE(o.shader, 0u);
    ASSERT_TRUE(GMaterial::IsLive(o.perPixelA) && GMaterial::IsLive(o.perPixelB));
    for (GMaterial* m : {o.perPixelA, o.perPixelB}) {
        EXPECT_EQ(m->pixelShader, o.shader);
        EXPECT_EQ(m->texture0, o.light2d);
        EXPECT_EQ(m->texture3, o.light2d);
        ASSERT_NE(m->permutation, nullptr);
        EXPECT_EQ(m->permutation->srcBlend, static_cast<uint32_t>(gfx8::BLEND_ONE));
    }
    // Material A replaces what is on the target, while B adds to it; both use source factor one.
    EXPECT_EQ(o.perPixelA->permutation->destBlend, static_cast<uint32_t>(gfx8::BLEND_ZERO));
    EXPECT_EQ(o.perPixelA->permutation->blendEnable, 0u);
    EXPECT_EQ(o.perPixelB->permutation->destBlend, static_cast<uint32_t>(gfx8::BLEND_ONE));
    EXPECT_EQ(o.perPixelB->permutation->blendEnable, 1u);
    EXPECT_EQ(o.projectedA->flags & 0xFFFF, 0x600u);
    EXPECT_EQ(o.projectedB->flags & 0xFFFF, 0x602u);
    EXPECT_EQ(o.glow->texture0, o.corona);

    // The masked summary does not hide the device's pixel shaders here.
    gsys_SetCapsMask(kGsysMaskPixelShaders);
    light_CreateTextures();
    EXPECT_NE(light_Objects.shader, 0u);
    EXPECT_NE(light_Objects.perPixelA, nullptr);

    // A made-again set replaces the old one: the shader before is deleted.
    rec.ClearLog();
    const uint32_t before = light_Objects.shader;
    light_CreateTextures();
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(Method::DeletePixelShader, {before})});
}

TEST_F(LightTest, WithoutPixelShadersOrFourTexturesThereIsNoPerPixelPass) {
    struct Case {
        uint32_t pixelShaderVersion;
        uint32_t textures;
    };
    // The first case has four textures and no pixel shaders, the second pixel shader version 1.1
    // with three textures; either shortfall alone drops the shader and both per-pixel materials.
    for (const Case c : {Case{0, 4}, Case{0xFFFF0101u, 3}}) {
        // The profile has to be in place before Open creates the device, and the process state of
        // both modules is reset before that too, so that nothing from the fixture's device carries
        // over.
        ghw_ResetProcess();
        gfx8::Profile p = gfx8::gfx8_DefaultProfile();
        p.caps.PixelShaderVersion = c.pixelShaderVersion;
        p.caps.MaxSimultaneousTextures = c.textures;
        gfx8::gfx8_SetProfileRecord(p);
        light_ResetProcess();
        Open();
        light_ResetAll();
        EXPECT_EQ(light_Objects.shader, 0u);
        EXPECT_EQ(light_Objects.perPixelA, nullptr);
        EXPECT_EQ(light_Objects.perPixelB, nullptr);
        EXPECT_TRUE(GMaterial::IsLive(light_Objects.projectedA));
        EXPECT_TRUE(GMaterial::IsLive(light_Objects.glow));
    }
}

TEST_F(LightTest, TheShaderTextHasCrLfLinesAndAssembles) {
    const std::string text = light_ShaderText();
    EXPECT_EQ(text.rfind("ps.1.1\r\n", 0), 0u);
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        ++lines;
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << i;
    }
    EXPECT_EQ(lines, 11u);
    gfx8::XBuffer* code = nullptr;
    EXPECT_EQ(gfx8::gfx8x_AssembleShader(text.data(), static_cast<uint32_t>(text.size()), 0, nullptr, &code, nullptr),
              gfx8::OK);
    if (code != nullptr) code->Release();
}

TEST_F(LightTest, TheShaderGoesWithTheDeviceObjectsAndComesBack) {
    const uint32_t first = light_Objects.shader;
    ASSERT_NE(first, 0u);
    light_ReleaseDeviceObjects();
    EXPECT_EQ(light_Objects.shader, 0u);
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(Method::DeletePixelShader, {first})});
    light_ReleaseDeviceObjects();  // nothing left to delete
    light_CreateDeviceObjects();
    EXPECT_NE(light_Objects.shader, 0u);
    // The material stores the shader's handle, so recreating the device objects must write the new
    // handle into it; otherwise it would keep drawing with a deleted shader.
    EXPECT_EQ(light_Objects.perPixelA->pixelShader, light_Objects.shader);

    // A shutdown must also turn off lights still enabled on the device and empty the table, not
    // just delete the shader.
    At(0, 0, 0);
    At(1, 0, 0);
    light_EnableOne(0x8001);
    light_Shutdown();
    EXPECT_FALSE(lighttest::SlotOn(1));
    EXPECT_EQ(light_Objects.shader, 0u);
    EXPECT_EQ(light_Table.count, 0u);
}

// A camera turned and moved away from the origin, so that the passes'
// matrices must undo it.
void PlaceCamera() {
    RenderMatrix turn, move;
    math_MatRotateY(&turn, 0.7f);
    math_MatTranslate(&move, 3.0f, -2.0f, 5.0f);
    // Turned first, then moved. The view is the inverse of this same matrix; Project uses the
    // view, so the two must stay a matching pair.
    const RenderMatrix camera = *math_MatMultiply(&turn, &move);
    gsys_Camera.camera = camera;
    gsys_Camera.view = *math_MatInverse(&camera);
}

gfx8::Matrix TextureTransform(uint32_t stage) {
    gfx8::Matrix m{};
    EXPECT_EQ(Ghw::GetDevice()->GetTransform(gfx8::TS_TEXTURE0 + stage, &m), gfx8::OK);
    return m;
}

// The texture coordinates of a render-frame point through its camera-space
// position.
void Project(const gfx8::Matrix& t, const RenderVec& world, float out[4]) {
    // The point is a row vector with w of 1: the matrix's fourth row is added as the translation.
    float c[4];
    math_MatTransformVec4(&gsys_Camera.view, &world, c);
    for (int32_t j = 0; j < 4; ++j)
        out[j] = c[0] * t.m[0][j] + c[1] * t.m[1][j] + c[2] * t.m[2][j] + t.m[3][j];
}

TEST_F(LightTest, TheProjectedPassMapsTwiceTheRadiusAroundTheLightOntoTheTexture) {
    PlaceCamera();
    const FixVec p = Units(10, 20, 4);
    const LightHandle h = light_Create(&p, 4 * kUnit, 0xFFFFFF, 0, 0);
    light_SetupTerrainPass(h, 1);
    // Stage 0 maps render x and z, while stage 1 maps render y and keeps its second coordinate at
    // 0.5, the middle of the texture. Together they cover all three axes.
    const gfx8::Matrix m0 = TextureTransform(0), m1 = TextureTransform(1);
    RenderVec light;
    math_FixVecToRender(&light, &p);
    const float s = 0.125f;  // 0.5 per world unit of radius
    // With radius 4 an offset of 4 gives 0.5 + 4 x 0.125 = 1, the texture's edge, and -4 gives 0.
    for (const RenderVec d : {RenderVec{0, 0, 0}, RenderVec{4, 0, 0}, RenderVec{-2, 1, 3}, RenderVec{1, -4, -4}}) {
        const RenderVec w{light.x + d.x, light.y + d.y, light.z + d.z};
        float uv[4];
        Project(m0, w, uv);
        EXPECT_NEAR(uv[0], 0.5f + d.x * s, 1e-4) << d.x << " " << d.y << " " << d.z;
        EXPECT_NEAR(uv[1], 0.5f + d.z * s, 1e-4);
        Project(m1, w, uv);
        EXPECT_NEAR(uv[0], 0.5f + d.y * s, 1e-4);
        EXPECT_NEAR(uv[1], 0.5f, 1e-4);
    }
    // The device feeds camera-space positions as texture coordinates, which is why the matrices
    // must contain the way back from camera space.
    EXPECT_CALLS_IN_ORDER(Calls(), {TSS(0, gfx8::TSS_TEXCOORDINDEX, gfx8::TSS_TCI_CAMERASPACEPOSITION),
                                    TSS(1, gfx8::TSS_TEXCOORDINDEX, gfx8::TSS_TCI_CAMERASPACEPOSITION)});
}

TEST_F(LightTest, TheBumpPassGivesTheVectorFromTheLight) {
    PlaceCamera();
    const FixVec p = Units(-6, 2, 1);
    const LightHandle h = light_Create(&p, 2 * kUnit, 0xFFFFFF, 0, 0);
    light_SetupTerrainBumpPass(h, 0, nullptr);
    // Stage 0 carries the vector itself, with axes reordered to (-z, -y, x) and no 0.5 added;
    // stages 2 and 3 are centred on 0.5 as in the projected pass.
    const gfx8::Matrix a = TextureTransform(0), m0 = TextureTransform(2), m1 = TextureTransform(3);
    RenderVec light;
    math_FixVecToRender(&light, &p);
    const float s = 0.25f;
    // At scale 0.5 / 2 = 0.25 this gives the vector (-0.5, 0.125, 0.375) and lookups at 0.875 and
    // 0.375.
    const RenderVec d{1.5f, -0.5f, 2.0f};
    const RenderVec w{light.x + d.x, light.y + d.y, light.z + d.z};
    float v[4];
    Project(a, w, v);
    EXPECT_NEAR(v[0], -d.z * s, 1e-4);
    EXPECT_NEAR(v[1], -d.y * s, 1e-4);
    EXPECT_NEAR(v[2], d.x * s, 1e-4);
    Project(m0, w, v);
    EXPECT_NEAR(v[0], 0.5f + d.x * s, 1e-4);
    Project(m1, w, v);
    EXPECT_NEAR(v[0], 0.5f + d.y * s, 1e-4);
    float c0[4] = {};
    ASSERT_EQ(Ghw::GetDevice()->GetPixelShaderConstant(0, c0, 1), gfx8::OK);
    EXPECT_FLOAT_EQ(c0[0], 255.0f / 256.0f);
    EXPECT_EQ(c0[3], 1.0f);
}

gfx8::Material DeviceMaterial() {
    gfx8::Material m{};
    EXPECT_EQ(Ghw::GetDevice()->GetMaterial(&m), gfx8::OK);
    return m;
}

TEST_F(LightTest, AFadingLightHalvesOverHalfItsLifeInTheTerrainPasses) {
    light_SetColorScale(0x402010);  // 1.0, 0.5, 0.25
    constexpr uint32_t kInverseTerrain = 0x8040FF;
    // This tick comes before the light exists, so it just sets the compensation and the fifteen
    // below are the light's whole age: 15 of 30 left is 0.5.
    light_Tick(kInverseTerrain);
    const FixVec p = Units(0, 0, 0);
    const LightHandle h = light_Create(&p, kUnit, 0x808080, 2, 30);
    for (int32_t i = 0; i < 15; ++i) light_Tick(kInverseTerrain);
    light_SetupTerrainPass(h, 1);
    EXPECT_EQ(light_Table.slots[0].intensity, 0.5f);
    gfx8::Material m = DeviceMaterial();
    // Colour, intensity, colour scale and compensation are multiplied, then 0.66 and a half: red
    // is 0.0825.
    EXPECT_FLOAT_EQ(m.Ambient.r, 0.5f * 0.5f * 1.0f * 1.0f * 0.66f * 0.5f);
    EXPECT_FLOAT_EQ(m.Ambient.g, 0.5f * 0.5f * 0.5f * 0.5f * 0.66f * 0.5f);
    EXPECT_FLOAT_EQ(m.Ambient.b, 0.5f * 0.5f * 0.25f * (255.0f / 128.0f) * 0.66f * 0.5f);
    EXPECT_EQ(m.Diffuse.a, 1.0f);
    EXPECT_EQ(m.Diffuse.r, 0.0f);
    light_SetupTerrainBumpPass(h, 1, nullptr);
    m = DeviceMaterial();
    EXPECT_FLOAT_EQ(m.Ambient.r, 0.25f);  // no 0.66, no half
}

// The fade divides by the initial life.
TEST_F(LightTest, AFadingLightWithoutAPositiveLifeDoesNotFade) {
    // A life of 0 would divide by zero; -4 would not, but gives no meaningful ratio, so both leave
    // the intensity at 1.
    for (const int32_t life : {0, -4}) {
        light_ResetAll();
        const FixVec p = Units(0, 0, 0);
        const LightHandle h = light_Create(&p, kUnit, 0xFFFFFF, 2, life);
        light_Tick(env_InverseTerrainRgb);
        light_SetupTerrainPass(h, 1);
        EXPECT_EQ(light_Table.slots[0].intensity, 1.0f) << life;
        light_SetupTerrainBumpPass(h, 0, nullptr);
        EXPECT_EQ(light_Table.slots[0].intensity, 1.0f) << life;
    }
}

}  // namespace

// A rigid square lit by the sun and the sky-and-ground hemisphere, drawn on
// GL through the fixed-function path and through the bump material's vertex
// shaders, with a flat normal map: the two pictures agree.
//
// The fixed-function path lights each vertex: emissive (the vertex colour,
// black here) + the ambient a = (sky + ground) / 2 + sun x max(0, N.d) +
// (sky - a) x max(0, N.y) + (ground - a) x max(0, -N.y), clamped, then
// doubles it times the texture C (the device doubles texture x vertex
// colour). The shader path draws pass 0: the DOT3 of the normal map with
// the tangent-space sun vector packed in the diffuse colour, times the
// texture factor (the sun's colour), plus the hemisphere blend of ground
// and sky by (1 + N.y) / 2 in the specular colour; and pass 2: C times a
// diffuse of one half, doubled, blended as twice source times destination.
// The hemisphere terms are the same linear function of N.y and the flat map
// makes the DOT3 N.d, so the shader picture is the fixed-function one times
// 256 / 255 (the half is 128 / 255 as a byte), to within the rounding of
// pass 0 into the frame buffer; with the sun off neither path takes it.
// Two terms only the fixed path has are left out here: the vertex colour
// (its emissive; the shader passes never read it) is black, and the fill
// light is off. Pass 1 draws once per point light, and none is on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "gfx/gsys.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "gfx/model_material.h"
#include "model_caps.h"
#include "model_draw_gl_fixture.h"
#include "testkit/gfx8test.h"
#include "testkit/tga.h"

namespace {

constexpr uint32_t kTexture = 0xFFFFC8A0;  // C
// One material on the square; the shader path's also bumped, with the
// tangents of its vertex stream. The vertex colour (the emissive of the
// fixed-function lighting) is black.
const char* kFixed =
    "kind M\nvertices 4 colour=0xFF000000\ntexture 1 lit.tga\nrmodel\nmaterial textures=1 source=2,2\n"
    "segment\ngroup material=0 count=12 span=3\n";
const char* kShaded =
    "kind M\nvertices 4 colour=0xFF000000\ntexture 1 lit.tga\nrmodel\n"
    "material textures=1 source=2,2 shader=1 flags=0x200\nsegment\ngroup material=0 count=12 "
    "span=3\nstream\n";

class ModelPathsGl : public modelgltest::ModelDrawGl {
protected:
    void SetUp() override {
        ModelDrawGl::SetUp();
        if (HasFatalFailure()) return;
        // The colour texture, and the flat normal map stored beside it.
        gfx8test::Image colour, normals;
        colour.width = colour.height = normals.width = normals.height = 8;
        colour.argb.assign(64, kTexture);
        normals.argb.assign(64, 0xFF8080FFu);
        ASSERT_TRUE(gfx8test::tga_Write("lit.tga", colour));
        ASSERT_TRUE(gfx8test::tga_Write("lit.mdt", normals));
    }
    void TearDown() override {
        gpm_UnloadAll();
        modeltest::ReleaseModelShaders();
        ModelDrawGl::TearDown();
    }
};

// The world normal of the square's (0, 0, -1) under m.
void NormalOf(const RenderMatrix& m, float n[3]) {
    for (int i = 0; i < 3; ++i) n[i] = -m.m[2][i];
}

// Turned by pitch about x (the normal tilts up), then by yaw about y, and
// moved 3 along the view.
RenderMatrix Placement(float pitchDegrees, float yawDegrees) {
    const float p = pitchDegrees * std::numbers::pi_v<float> / 180.0f;
    const float y = yawDegrees * std::numbers::pi_v<float> / 180.0f;
    RenderMatrix rx{}, ry{};
    rx.m[0][0] = 1.0f;
    rx.m[1][1] = std::cos(p), rx.m[1][2] = std::sin(p);
    rx.m[2][1] = -std::sin(p), rx.m[2][2] = std::cos(p);
    rx.m[3][3] = 1.0f;
    ry.m[0][0] = std::cos(y), ry.m[0][2] = -std::sin(y);
    ry.m[1][1] = 1.0f;
    ry.m[2][0] = std::sin(y), ry.m[2][2] = std::cos(y);
    ry.m[3][3] = 1.0f;
    RenderMatrix m = *math_MatMultiply(&rx, &ry);
    m.m[3][2] = 3.0f;
    return m;
}

TEST_F(ModelPathsGl, ASquareLitBySunAndHemisphereAgreesThroughBothPaths) {
    ModelHandle fixed = LoadSquare(kFixed, 1.0f, "fixed");
    ModelHandle shaded = LoadSquare(kShaded, 1.0f, "shaded");
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(shaded, nullptr);
    ModelRModel* ff = fixed->blocks.rmodels[0];
    ModelRModel* vs = shaded->blocks.rmodels[0];
    // The device does both: the bump material takes the shader path with
    // the three passes of shader kind 1, the plain one the fixed path.
    ASSERT_EQ(ff->segments[0].bytes[kSegShaderPath], 0);
    ASSERT_EQ(vs->segments[0].bytes[kSegShaderPath], 1);
    ASSERT_NE(vs->materials[0].passSet, nullptr);
    ASSERT_NE(vs->materials[0].passSet->passes[0].vertexShaders[0], 0u);
    ASSERT_NE(vs->materials[0].passSet->passes[2].vertexShaders[0], 0u);

    float sunDirection[3];
    gsys_SunDirection(sunDirection);  // towards the sun, about (-0.17, 0.70, -0.70)
    const float length = std::sqrt(sunDirection[0] * sunDirection[0] + sunDirection[1] * sunDirection[1] +
                                   sunDirection[2] * sunDirection[2]);
    // Byte multiples, so that the packed texture factor is the sun exactly.
    // Dim enough that twice the brightest stays below white.
    const float sun[3] = {77 / 255.0f, 64 / 255.0f, 38 / 255.0f};
    const float sky[3] = {0.2f, 0.15f, 0.2f}, ground[3] = {0.0f, 0.05f, 0.1f};
    const struct {
        float pitch, yaw;
        int sunOn;
    } cases[] = {
        {0, 0, 1},     // N.d 0.70, level
        {40, 0, 1},    // N.d 0.98, towards the sky
        {-45, 0, 1},   // N.d 0, towards the ground
        {-60, 0, 1},   // N.d below 0: the sun clamped away
        {0, 50, 1},    // N.d 0.58, turned aside
        {25, -40, 1},  // both
        {30, 0, 0},    // the hemisphere alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw << " sun " << c.sunOn);
        SceneLightRecord lights{};
        lights.sunOn = c.sunOn;
        std::copy(sun, sun + 3, lights.sun);
        std::copy(sky, sky + 3, lights.sky);
        std::copy(ground, ground + 3, lights.ground);
        lights.hemisphere = 1.0f;
        gsys_SetSceneLights(&lights);
        RenderMatrix place = Placement(c.pitch, c.yaw);
        gfx8test::Image shots[2];
        for (int path = 0; path < 2; ++path) {
            BeginFrame(0xFF000000);
            RenderMatrix input = place;
            model_DrawSegmented(path == 0 ? ff : vs, &input);
            gsys_FlushDeferred();
            shots[path] = EndAndShoot();
        }
        // What the lighting gives at the square, per channel.
        float n[3];
        NormalOf(place, n);
        float nd = 0.0f;
        for (int i = 0; i < 3; ++i) nd += n[i] * sunDirection[i] / length;
        int want[3];
        for (int i = 0; i < 3; ++i) {
            const float a = (sky[i] + ground[i]) * 0.5f;
            const float lit =
                a + (c.sunOn ? sun[i] * std::max(nd, 0.0f) : 0.0f) + 0.5f * n[1] * (sky[i] - ground[i]);
            const float texel = static_cast<float>(kTexture >> (16 - 8 * i) & 0xFF);
            want[i] = static_cast<int>(std::lround(std::min(2.0f * texel * std::min(lit, 1.0f), 255.0f)));
        }
        // The square's middle: it covers at least the screen's middle
        // sixth however it is turned here.
        int checked = 0;
        for (uint32_t y = 28; y <= 36; y += 4)
            for (uint32_t x = 28; x <= 36; x += 4) {
                SCOPED_TRACE(testing::Message() << x << ", " << y);
                const uint32_t f = shots[0].At(x, y), s = shots[1].At(x, y);
                for (int i = 0; i < 3; ++i) {
                    const int shift = 16 - 8 * i;
                    const int fc = static_cast<int>(f >> shift & 0xFF),
                              sc = static_cast<int>(s >> shift & 0xFF);
                    EXPECT_NEAR(fc, want[i], 2) << "fixed, channel " << i;
                    EXPECT_NEAR(sc, std::min(255.0, fc * 256.0 / 255.0), 2) << "shader, channel " << i;
                }
                ++checked;
            }
        EXPECT_EQ(checked, 9);
        if (HasFailure()) {
            gfx8test::WriteArtifacts(shots[1], &shots[0], "ModelPaths");
            return;
        }
    }
}

}  // namespace

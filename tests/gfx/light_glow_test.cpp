// The glows' quads, built apart from their draw, on the null executor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/anim.h"
#include "light_fixture.h"

namespace {

using lighttest::kUnit;
using lighttest::LightTest;
using lighttest::Units;

// What each draw of a batch was handed.
std::vector<std::vector<WakeVertex>> g_draws;

void Catch(const WakeVertex* v, int32_t count) { g_draws.emplace_back(v, v + count); }

std::vector<WakeVertex> Glows(int32_t testVisibility = 0) {
    g_draws.clear();
    light_BuildCoronas(&render_View, testVisibility, Catch);
    std::vector<WakeVertex> all;
    for (const auto& d : g_draws) all.insert(all.end(), d.begin(), d.end());
    return all;
}

// The eye at the origin looking along world +x (render +z); the camera
// matrices are the identity there.
class GlowTest : public LightTest {
protected:
    void SetUp() override {
        LightTest::SetUp();
        render_View.eye = FixVec{0, 0, 0};
        render_View.forward[0] = 1 << 22;
        math_MatIdentity(&gsys_Camera.camera);
        math_MatIdentity(&gsys_Camera.view);
    }
};

TEST_F(GlowTest, ALightGlowsWithinAHundredUnitsInFrontOfTheEye) {
    struct Case {
        FixVec position;
        bool glows;
    };
    for (const Case c : {Case{Units(99, 0, 0), true}, Case{Units(101, 0, 0), false},
                         Case{Units(60, 60, 50), true}, Case{Units(71, 71, 10), false}, Case{Units(70, 70, 10), true},
                         Case{Units(-50, 0, 0), false}, Case{Units(-1, 30, 0), false}}) {
        light_ResetAll();
        ASSERT_NE(light_Create(&c.position, kUnit, 0xFFFFFF, 0, 0), 0u);
        EXPECT_EQ(Glows().size(), c.glows ? 18u : 0u) << c.position.x / kUnit << "," << c.position.y / kUnit;
    }
}

TEST_F(GlowTest, TheNearLimitAndThePlaneOffsetDecideWhatIsInFront) {
    const FixVec p = Units(20, 0, 0);
    light_Create(&p, kUnit, 0xFFFFFF, 0, 0);
    render_View.nearLimit = 25 * kUnit;
    EXPECT_TRUE(Glows().empty());
    render_View.planeOffset = 6 * kUnit;
    EXPECT_EQ(Glows().size(), 18u);
}

// Three nested quads each a tenth of the size nearer the camera, two
// triangles each with the radial texture's corners.
TEST_F(GlowTest, ThreeNestedQuadsStepTowardTheCamera) {
    const FixVec p = Units(50, 0, 0);
    light_Create(&p, 2 * kUnit, 0xFFFFFF, 0, 0);
    light_BeginFrame();  // frame 1: the centre sits 1/128 unit nearer
    const std::vector<WakeVertex> v = Glows();
    ASSERT_EQ(v.size(), 18u);
    const float u[6] = {0, 1, 0, 1, 1, 0}, w[6] = {0, 0, 1, 0, 1, 1};
    const float sx[6] = {-1, 1, -1, 1, 1, -1}, sy[6] = {1, 1, -1, 1, -1, -1};
    const float z = 50.0f - 1.0f / 128.0f;
    float half = 1.0f;  // size x 0.5
    for (int32_t k = 0; k < 3; ++k) {
        const float centre = z - 0.2f * static_cast<float>(k + 1);
        for (int32_t i = 0; i < 6; ++i) {
            const WakeVertex& e = v[static_cast<size_t>(k * 6 + i)];
            EXPECT_NEAR(e.x, sx[i] * half, 1e-5) << k << " " << i;
            EXPECT_NEAR(e.y, sy[i] * half, 1e-5) << k << " " << i;
            EXPECT_NEAR(e.z, centre, 1e-4) << k << " " << i;
            EXPECT_EQ(e.u0, u[i]);
            EXPECT_EQ(e.v0, w[i]);
            EXPECT_EQ(e.u1, 0.5f);
            EXPECT_EQ(e.v1, 0.5f);
            EXPECT_EQ(e.specular, 0u);
            EXPECT_EQ(e.diffuse, 0x0F0F0Fu);  // 255/256 x 0.0625, full strength this far out
        }
        half *= 0.66f;
    }
}

TEST_F(GlowTest, TheGlowCentreJittersThroughFourFrames) {
    const FixVec p = Units(40, 0, 0);
    light_Create(&p, kUnit, 0xFFFFFF, 0, 0);
    // Render x is -world y, render z world x.
    const float j = 1.0f / 128.0f;
    const float dx[4] = {0, 0, -j, j}, dz[4] = {j, -j, 0, 0};
    for (uint32_t frame = 0; frame < 8; ++frame) {
        light_Table.frame = frame;
        const std::vector<WakeVertex> v = Glows();
        ASSERT_EQ(v.size(), 18u);
        const float cx = (v[0].x + v[4].x) * 0.5f, cz = (v[0].z + v[4].z) * 0.5f;
        EXPECT_NEAR(cx, dx[frame % 4], 5e-5) << frame;
        EXPECT_NEAR(cz, 40.0f + dz[frame % 4] - 0.1f, 1e-4) << frame;
    }
}

TEST_F(GlowTest, AFlaggedGlowSitsHalfARadiusLower) {
    const FixVec p = Units(30, 0, 8);
    const LightHandle h = light_Create(&p, 6 * kUnit, 0xFFFFFF, 0, 0);
    light_SetFlags(h, LIGHT_LOWGLOW, 0);
    light_Table.frame = 0;
    const std::vector<WakeVertex> v = Glows();
    ASSERT_EQ(v.size(), 18u);
    // 8 - 3, moved a tenth of the size toward the eye.
    EXPECT_NEAR((v[0].y + v[4].y) * 0.5f, 5.0f - 5.0f / std::sqrt(925.0f) * 0.6f, 1e-3);
}

// Close to the camera the quads fade by their depth over half the size.
TEST_F(GlowTest, QuadsNearTheCameraFadeByTheirDepth) {
    const FixVec p = Units(99, 0, 0);
    light_Create(&p, 400 * kUnit, 0xFFFFFF, 0, 0);
    light_Table.frame = 2;  // no jitter along the view
    const std::vector<WakeVertex> v = Glows();
    ASSERT_EQ(v.size(), 18u);
    const float c = 255.0f / 256.0f * 0.0625f;
    const float f[3] = {59.0f / 200.0f, 19.0f / 200.0f, 0.0f};
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(v[static_cast<size_t>(k * 6)].diffuse, anim_PackColor(f[k] * c, f[k] * c, f[k] * c)) << k;
    EXPECT_NE(v[0].diffuse, 0u);
    EXPECT_EQ(v[12].diffuse, 0u);
}

TEST_F(GlowTest, GlowsAreHandedOverIn32QuadBatches) {
    for (int32_t i = 0; i < 65; ++i) {
        const FixVec p = Units(50, i - 32, 0);
        ASSERT_NE(light_Create(&p, kUnit, 0xFFFFFF, 0, 0), 0u);
    }
    Glows();
    ASSERT_EQ(g_draws.size(), 7u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(g_draws[i].size(), 192u) << i;
    EXPECT_EQ(g_draws[6].size(), 3u * 6u);
}

TEST_F(GlowTest, OffAndDisabledLightsDoNotGlow) {
    const FixVec p = Units(50, 0, 0);
    const LightHandle h = light_Create(&p, kUnit, 0xFFFFFF, 0, 0);
    light_SetIntensity(h, 0.0f);
    EXPECT_TRUE(Glows().empty());
    light_SetIntensity(h, 1.0f);
    light_SetDisabled(1);
    EXPECT_TRUE(Glows().empty());
    EXPECT_TRUE(g_draws.empty());
    light_SetDisabled(0);
    int owner = 0;
    light_SetOwner(h, reinterpret_cast<const DCB*>(&owner), 1);
    EXPECT_EQ(Glows(1).size(), 18u);  // no visibility table yet: every object is visible
}

TEST_F(GlowTest, TheGlowPassDrawsUnlitAndTurnsLightingBack) {
    const FixVec p = Units(50, 0, 0);
    light_Create(&p, kUnit, 0xFFFFFF, 0, 0);
    rec.ClearLog();
    light_DrawCoronas(&render_View, 0, Catch);
    EXPECT_CALLS_IN_ORDER(Calls(), {gfx8::rec::RS(gfx8::RS_LIGHTING, 0), gfx8::rec::RS(gfx8::RS_LIGHTING, 1)});
}

}  // namespace

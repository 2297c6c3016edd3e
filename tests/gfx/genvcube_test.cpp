// Cube maps on the null executor behind the recorder: the faces filled on
// the CPU (direction colours and directional light), the scene rendered a
// face a call with the device put back after each, binding with the
// texture statistics, and the live total across the texture teardown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cube_faces.h"
#include "gfx/glib2/genvcube.h"
#include "gfx/glib2/gtexture.h"
#include "ghw_fixture.h"
#include "platform/gfx8/core/core.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

using namespace gfx8::rec;
using gfx8::CoreAccess;
using gfx8::Method;
using ghwtest::GhwTest;

// An even edge puts texel 32 exactly on the normaliser's axis: (32 - 32) / 32 = 0. The centre
// texel therefore holds the pure face direction.
constexpr int32_t kEdge = 64;

// The faces RenderNextFace called back with, and the stencil bits the
// cache saw meanwhile.
std::vector<uint32_t> s_faces;
// Runs in step with s_faces, one entry a callback. Both are globals because the callback is a
// plain function pointer with no argument to carry a test's own data.
std::vector<uint32_t> s_stencilBits;
// Reads the stencil bits during the callback, since RenderNextFace has put them back by the time
// it returns.
void RecordFace(const gfx8::Matrix*, uint32_t face) {
    s_faces.push_back(face);
    s_stencilBits.push_back(ghw_Object.m_StencilBits);
}

class GEnvCubeTest : public GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        // The lists outlive a test, so faces from the one before would otherwise be counted in.
        s_faces.clear();
        s_stencilBits.clear();
    }
    // Rows run from the top and each holds kEdge texels, so this fits only faces of a kEdge cube.
    // The index is not checked.
    static uint32_t At(const std::vector<uint32_t>& face, int32_t x, int32_t y) {
        return face[y * kEdge + x];
    }
};

// A channel is the direction's component f packed as trunc(f x 127.5 + 128): 0 gives 128, 1 gives
// 255, and 1/√3 = 0.577 gives 201, or C9.
TEST_F(GEnvCubeTest, TheNormaliserHoldsEachTexelsDirection) {
    Open();
    GEnvCube cube(kEdge);
    ASSERT_EQ(cube.CreateSurfaces(), kGhwOk);
    cube.BuildNormalizer();
    struct Case {
        uint32_t face;
        int32_t x, y;
        uint32_t rgb;
    };
    // Texel 0, 0 lies a full step along both the face's up and its right axis, which makes it a
    // corner of the cube; the middle texel lies on neither.
    const Case cases[] = {
        {0, 0, 0, 0xC9C9C9},                  // (1, 1, 1) normalised: 201 each
        {4, kEdge / 2, kEdge / 2, 0x8080FF},  // (0, 0, 1)
        {0, kEdge / 2, kEdge / 2, 0xFF8080},  // (1, 0, 0)
        {3, kEdge / 2, kEdge / 2, 0x800080},  // (0, -1, 0): green trunc(-127.5 + 128) = 0
        {5, 0, 0, 0xC9C936},                  // (1, 1, -1) normalised: 201, 201, 54
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "face " << c.face << " at " << c.x << "," << c.y);
        EXPECT_EQ(At(ghwtest::cube_ReadFace(&cube, c.face), c.x, c.y), c.rgb);
    }
}

// Half of an edge of 1 is 0 in whole numbers, which the fill must not divide by. The half edge
// counts as 1 instead, so the normaliser sits at (1 - 0) / 1 = 1 on both axes, the corner.
TEST_F(GEnvCubeTest, AOneTexelCubeHoldsItsCornerDirection) {
    Open();
    GEnvCube cube(1);
    ASSERT_EQ(cube.CreateSurfaces(), kGhwOk);
    cube.BuildNormalizer();
    EXPECT_EQ(ghwtest::cube_ReadFace(&cube, 4), std::vector<uint32_t>{0x36C9C9});  // (-1, 1, 1)
    // The light travels towards -z and so meets face 4, which looks along +z. Only its green
    // channel is lit.
    const CubeLight head{{0, 0, -1}, 0xFF00FF00, 1.0f, 1};
    cube.BuildLighting(&head, 1);
    const std::vector<uint32_t> lit = ghwtest::cube_ReadFace(&cube, 4);
    ASSERT_EQ(lit.size(), 1u);
    // Lighting samples the middle of the texel, (1 - 0.5) / 1 = 0.5 on each axis. The vector is
    // √1.5 = 1.2247 long, the cosine 1 / 1.2247 = 0.8165, and 255 times that truncates to 208 in
    // green.
    EXPECT_EQ(lit[0], 208u << 8);  // its centre, (-0.5, 0.5, 1): 255 x 0.8165
}

TEST_F(GEnvCubeTest, OneLightDownwardsLightsTheTopFaceAndLeavesTheBottomBlack) {
    Open();
    GEnvCube cube(kEdge);
    ASSERT_EQ(cube.CreateSurfaces(), kGhwOk);
    const CubeLight down{{0, -1, 0}, 0xFFFFFFFF, 1.0f, 1};
    cube.BuildLighting(&down, 1);
    // FE and not FF: with the half texel offset no sample lies on the axis itself. This one is
    // 1/64 off both ways, its cosine is 0.99976, and 254.94 truncates to 254.
    EXPECT_EQ(At(ghwtest::cube_ReadFace(&cube, 2), kEdge / 2, kEdge / 2), 0xFEFEFEu);
    const std::vector<uint32_t> bottom = ghwtest::cube_ReadFace(&cube, 3);
    EXPECT_EQ(std::count(bottom.begin(), bottom.end(), 0u), kEdge * kEdge);
    // A side face sees it at a grazing angle: dim near its top edge, dark below the horizon.
    const std::vector<uint32_t> side = ghwtest::cube_ReadFace(&cube, 0);
    EXPECT_GT(At(side, kEdge / 2, 0) & 0xFF, 0u);
    // The sign of the height decides: the top row samples 31.5 / 32 above the horizon and the last
    // row as far below it, where the cosine is negative and adds nothing.
    EXPECT_EQ(At(side, kEdge / 2, kEdge - 1), 0u);
}

TEST_F(GEnvCubeTest, LightsAddUpPerChannelAndSaturate) {
    Open();
    GEnvCube cube(kEdge);
    ASSERT_EQ(cube.CreateSurfaces(), kGhwOk);
    // Both arrive at the top face head-on; red saturates, green adds, blue is
    // the second light's alone, the exponent dims nothing at the centre.
    const CubeLight lights[2] = {{{0, -1, 0}, 0x00C04000, 1.0f, 1}, {{0, -1, 0}, 0x00802010, 1.0f, 8}};
    cube.BuildLighting(lights, 2);
    const uint32_t centre = At(ghwtest::cube_ReadFace(&cube, 2), kEdge / 2, kEdge / 2);
    EXPECT_EQ(centre >> 16, 255u);
    // The tolerance of 1 allows for the sample just off the axis: 64 x 0.9998 + 32 x 0.998 is
    // about 95.9, which truncates to 95 where 0x60 is 96.
    EXPECT_NEAR(static_cast<int>(centre >> 8 & 0xFF), 0x60, 1);
    EXPECT_NEAR(static_cast<int>(centre & 0xFF), 0x10, 1);
    // No lights, or none given: black.
    cube.BuildLighting(nullptr, 3);
    const std::vector<uint32_t> face = ghwtest::cube_ReadFace(&cube, 2);
    EXPECT_EQ(std::count(face.begin(), face.end(), 0u), kEdge * kEdge);
}

// Each texel worked out alone, as the cube's rules state it: its unit
// direction (gfx8x_Vec3Normalize) and the lights' powered cosines.
uint32_t texelOneByOne(uint32_t face, int32_t edge, int32_t i, int32_t j, const CubeLight* lights, int32_t count,
                       bool normaliser) {
    // Fixes the meaning of the face numbers throughout: +x, -x, +y, -y, +z, -z.
    static const gfx8::Vector3 kLook[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // The two y faces take their up from z, because y is parallel to their look and the cross
    // product below would be zero.
    static const gfx8::Vector3 kUp[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    const gfx8::Vector3 &look = kLook[face], &up = kUp[face];
    const gfx8::Vector3 right{look.y * up.z - look.z * up.y, look.z * up.x - look.x * up.z,
                              look.x * up.y - look.y * up.x};
    // The normaliser takes a texel's corner and lighting its middle.
    const float o = normaliser ? 0.0f : 0.5f;
    // The halving is in whole numbers, so an odd edge is not centred: 7 gives 3, and the
    // normaliser's texels run from 1 at index 0 to -1 at index 6.
    const float h = static_cast<float>(edge / 2 > 0 ? edge / 2 : 1);
    const float sv = (h - (static_cast<float>(j) + o)) / h, su = (h - (static_cast<float>(i) + o)) / h;
    const gfx8::Vector3 v{look.x + up.x * sv + right.x * su, look.y + up.y * sv + right.y * su,
                          look.z + up.z * sv + right.z * su};
    gfx8::Vector3 d;
    gfx8::gfx8x_Vec3Normalize(&d, &v);
    if (normaliser) {
        // Truncates after the shift to positive: -1 gives 0.5 and so 0, and 1 gives 255.5 and so
        // 255, which stays within a byte.
        auto ch = [](float f) { return static_cast<uint32_t>(static_cast<int32_t>(f * 127.5f + 128.0f)); };
        return (ch(d.x) << 16 | ch(d.y) << 8 | ch(d.z)) & 0xFFFFFF;
    }
    float sum[3] = {0, 0, 0};
    for (int32_t k = 0; k < count; ++k) {
        // A light's direction is the way it travels, so the sign is turned to get the cosine
        // towards where it comes from.
        const float t = -(d.x * lights[k].direction[0] + d.y * lights[k].direction[1] + d.z * lights[k].direction[2]);
        // Skipping zero as well as negatives matters to the power below: with an exponent of 0 it
        // would give 1, with a negative one infinity, for a light that only grazes the texel.
        if (!(t > 0.0f)) continue;
        const float f = std::pow(t, static_cast<float>(lights[k].exponent));
        for (int c = 0; c < 3; ++c)
            sum[c] += static_cast<float>(lights[k].colour >> (16 - 8 * c) & 0xFF) * lights[k].intensity * f;
    }
    uint32_t out = 0;
    // The sum is clamped before it is converted, so 320 becomes 255 and cannot spill into the
    // channel above. The fraction is dropped, not rounded.
    for (int c = 0; c < 3; ++c)
        out |= static_cast<uint32_t>(sum[c] > 255.0f ? 255.0f : (sum[c] > 0.0f ? sum[c] : 0.0f)) << (16 - 8 * c);
    return out;
}

// Every texel of every face, for the edges the game makes and odd ones, is
// the one worked out alone.
TEST_F(GEnvCubeTest, EveryTexelIsTheOneWorkedOutAlone) {
    Open();
    // Scales (-1, -1, 0.5) to unit length: its length is 1.5, so s is 2/3.
    const float s = 1.0f / std::sqrt(1.0f + 1.0f + 0.25f);
    const CubeLight lights[5] = {
        {{0, -1, 0}, 0x4040FF, 0.3f, 2},
        {{0, 1, 0}, 0xFFC000, 0.25f, 3},
        {{-0.15f, -0.98f, -0.13f}, 0xFFF080, 1.25f, 50},
        {{-s, -s, 0.5f * s}, 0xFFF080, 1.0f, 60},
        {{0.6f, 0.0f, -0.8f}, 0xFF00FF, 1.5f, 8},
    };
    // Builds one cube and compares it texel by texel with texelOneByOne. A failed assertion leaves
    // the lambda only, and the sets that follow still run.
    auto expectSame = [](int32_t edge, bool normaliser, const CubeLight* lights, int32_t count, int32_t set) {
        GEnvCube cube(edge);
        ASSERT_EQ(cube.CreateSurfaces(), kGhwOk);
        if (normaliser)
            cube.BuildNormalizer();
        else
            cube.BuildLighting(lights, count);
        // Differences are counted and reported once a cube; an edge of 256 has 393216 texels, and
        // one failure each would bury the report.
        int32_t differ = 0;
        for (uint32_t face = 0; face < 6; ++face) {
            const std::vector<uint32_t> read = ghwtest::cube_ReadFace(&cube, face);
            ASSERT_EQ(read.size(), static_cast<size_t>(edge * edge));
            for (int32_t j = 0; j < edge; ++j)
                for (int32_t i = 0; i < edge; ++i)
                    differ += read[j * edge + i] != texelOneByOne(face, edge, i, j, lights, count, normaliser);
        }
        EXPECT_EQ(differ, 0) << "edge " << edge << (normaliser ? " normaliser" : " lighting") << " set " << set;
    };
    for (const int32_t edge : {256, 64, 7, 2, 1})
        for (const bool normaliser : {true, false}) expectSame(edge, normaliser, lights, 5, 0);
    // Lights of every whole power the fill works out itself and past it,
    // bright enough that a rounding apart would show in a channel.
    uint32_t noise = 12345;
    auto next = [&noise] {
        // The unsigned product wraps at 32 bits, which is well defined, and the seed is fixed, so
        // each run tries the same lights and a failure can be repeated.
        noise = noise * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, so the result is at least 0 and
        // stays below 1.
        return static_cast<float>(noise >> 8) / 16777216.0f;
    };
    for (int32_t set = 1; set <= 12; ++set) {
        CubeLight random[6];
        for (int32_t k = 0; k < 6; ++k) {
            const float x = next() * 2 - 1, y = next() * 2 - 1, z = next() * 2 - 1;
            // The small addend keeps the division below defined should all three components come
            // out as zero.
            const float len = std::sqrt(x * x + y * y + z * z) + 1e-6f;
            // Twelve sets of six run set * 6 + k from 6 to 77, which covers every remainder of 70
            // and so every exponent from -2 to 67.
            const int32_t exponent = (set * 6 + k) % 70 - 2;  // -2 .. 67
            // The OR puts at least 128 in each colour channel. A braced list is evaluated left to
            // right, so the colour is read before next() moves the noise on for the intensity.
            random[k] = {{x / len, y / len, z / len}, noise | 0x808080u, 0.5f + 3.0f * next(), exponent};
        }
        expectSame(64, false, random, 6, set);
    }
}

TEST_F(GEnvCubeTest, SevenCallsDrawFacesZeroToFiveThenZeroAndPutTheDeviceBack) {
    Open();
    GEnvCube cube(kEdge);
    ASSERT_EQ(cube.CreateSurfaces(), kGhwOk);
    gfx8::Device* d = Ghw::GetDevice();
    // Neither at the origin nor the size of a face, so a viewport that was not put back could not
    // pass for one that was.
    const gfx8::Viewport offset{40, 30, 200, 100, 0.0f, 1.0f};
    ASSERT_EQ(d->SetViewport(&offset), gfx8::OK);
    gfx8::Surface* screen = nullptr;
    ASSERT_EQ(d->GetRenderTarget(&screen), gfx8::OK);
    // Only the id is needed for comparison, so the reference is given back at once and cannot hold
    // the surface.
    const uint32_t screenId = CoreAccess::Id(screen);
    screen->Release();
    // Set to something other than 0, so that both the zero during the callback and the return to 8
    // can be seen.
    ghw_Object.m_StencilBits = 8;
    for (int i = 0; i < 7; ++i) {
        rec.ClearLog();
        cube.RenderNextFace(1.0f, 2.0f, 3.0f, RecordFace);
        gfx8::Surface* face = nullptr;
        ASSERT_EQ(cube.cube->GetCubeMapSurface(s_faces.back(), 0, &face), gfx8::OK);
        const uint32_t faceId = CoreAccess::Id(face);
        face->Release();
        // The face is bound with the cube's own depth surface and a viewport of its full size
        // before the callback; the screen and its offset viewport come back after it, on every
        // call and not just after the sixth.
        EXPECT_CALLS_IN_ORDER(
            Calls(), {Op(Method::SetRenderTarget, {faceId, CoreAccess::Id(cube.depth)}),
                      Op(Method::SetViewport, {0, 0, kEdge, kEdge}), Op(Method::SetRenderTarget, {screenId}),
                      Op(Method::SetViewport, {40, 30, 200, 100})});
    }
    EXPECT_EQ(s_faces, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(s_stencilBits, std::vector<uint32_t>(7, 0));
    EXPECT_EQ(ghw_Object.m_StencilBits, 8u);
}

TEST_F(GEnvCubeTest, TheViewOfEachFaceLooksAlongItFromTheEye) {
    Open();
    GEnvCube cube(kEdge);
    ASSERT_EQ(cube.CreateSurfaces(), kGhwOk);
    // Static because Draw is a static function of a local struct, which cannot reach the test's
    // automatic variables.
    static gfx8::Matrix views[6];
    struct Keep {
        static void Draw(const gfx8::Matrix* view, uint32_t face) { views[face] = *view; }
    };
    // A fresh cube starts at face 0, so six calls fill every entry of views once.
    for (int i = 0; i < 6; ++i) cube.RenderNextFace(1.0f, 2.0f, 3.0f, Keep::Draw);
    const float looks[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (uint32_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        // A point one unit ahead of the eye along the look lies on the view's z axis at 1.
        const gfx8::Vector3 ahead{1.0f + looks[f][0], 2.0f + looks[f][1], 3.0f + looks[f][2]};
        gfx8::Vector3 v;
        // For face 0 the point is (2, 2, 3) with the eye at (1, 2, 3), which the view must take to
        // (0, 0, 1).
        gfx8::gfx8x_Vec3TransformCoord(&v, &ahead, &views[f]);
        EXPECT_NEAR(v.x, 0.0f, 1e-5f);
        EXPECT_NEAR(v.y, 0.0f, 1e-5f);
        EXPECT_NEAR(v.z, 1.0f, 1e-5f);
    }
}

TEST_F(GEnvCubeTest, WithoutSurfacesNothingIsDrawnOrFilled) {
    Open();
    GEnvCube none(kEdge);
    none.noSurfaces = 1;
    GEnvCube failed(1 << 20);  // past every size: no surfaces, nothing counted
    EXPECT_EQ(failed.byteSize, 0u);
    EXPECT_EQ(failed.CreateSurfaces(), kGhwFailed);
    // Cleared after the failed creation, so that the empty log below speaks only of the three
    // calls in the loop.
    rec.ClearLog();
    for (GEnvCube* c : {&none, &failed}) {
        c->RenderNextFace(0, 0, 0, RecordFace);
        c->BuildNormalizer();
        const CubeLight l{{0, -1, 0}, 0xFFFFFFFF, 1.0f, 1};
        c->BuildLighting(&l, 1);
    }
    EXPECT_TRUE(s_faces.empty());
    EXPECT_TRUE(Calls().empty()) << FormatLog(Calls());
}

TEST_F(GEnvCubeTest, SelectBindsACubeClampedAndLinearCountingItOnceAFrame) {
    Open();
    GEnvCube cube(kEdge);
    ASSERT_EQ(cube.CreateSurfaces(), kGhwOk);
    ASSERT_EQ(cube.byteSize, uint32_t(kEdge * kEdge * 26));
    // Into the second frame: the first counts what its frame number says.
    ASSERT_EQ(Ghw::Present(), kGhwOk);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    // Starts the frame's count at zero, so that FrameBytes can be compared directly with the
    // cube's size.
    GTexture::ResetFrameStats();
    // Stage 2 point-filtered and wrapping before, so that the change shows.
    ghw_Object.m_Wanted.stageFilter[2] = 0;
    ghw_Object.m_Wanted.stageClamp[2] = 0;
    // Sends the point filter and wrapping to the device before the log is cleared; otherwise the
    // calls expected below could not be told from this preparation.
    Ghw::FlushRenderState();
    rec.ClearLog();
    GTexture::Select(&cube.header, 2);
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(Method::SetTexture, {2, CoreAccess::Id(cube.cube)})});
    EXPECT_CALLS_IN_ORDER(Calls(), {TSS(2, gfx8::TSS_MAGFILTER, gfx8::TEXF_LINEAR)});
    EXPECT_CALLS_IN_ORDER(Calls(), {TSS(2, gfx8::TSS_ADDRESSU, gfx8::TADDRESS_CLAMP)});
    EXPECT_CALLS_IN_ORDER(Calls(), {TSS(2, gfx8::TSS_ADDRESSV, gfx8::TADDRESS_CLAMP)});
    // Another stage in the same frame binds the cube again but must not add its bytes again.
    GTexture::Select(&cube.header, 0);
    EXPECT_EQ(GTexture::FrameBytes(), cube.byteSize);
    rec.ClearLog();
    // Neither stage 4 nor a null texture may lead to a device call.
    GTexture::Select(&cube.header, 4);
    GTexture::Select(nullptr, 0);
    EXPECT_TRUE(Calls().empty()) << FormatLog(Calls());
    ASSERT_EQ(Ghw::EndScene(), gfx8::OK);
    ASSERT_EQ(Ghw::Present(), kGhwOk);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    // In the new frame the cube counts once more, and the difference from this reading shows that
    // two selects add its bytes a single time.
    const uint32_t before = GTexture::FrameBytes();
    GTexture::Select(&cube.header, 1);
    GTexture::Select(&cube.header, 1);
    EXPECT_EQ(GTexture::FrameBytes() - before, cube.byteSize);
    Ghw::EndScene();
}

TEST_F(GEnvCubeTest, TheTextureTeardownLeavesTheCubesInTheLiveTotal) {
    Open();
    const uint32_t base = GTexture::LiveBytes();
    // Made with new because it has to be deleted between two readings of the total. Its bytes
    // count from construction on, before any surfaces are created.
    auto* cube = new GEnvCube(kEdge);
    EXPECT_EQ(GTexture::LiveBytes() - base, cube->byteSize);
    std::vector<uint32_t> px(16 * 16, 0xFFFFFFFF);
    ASSERT_NE(GTexture::CreateFromPixels("t", px.data(), 16, 16, 0, 0), nullptr);
    GTexture::DestroyAll();
    // The plain texture is gone from the total and the cube remains, so its later delete takes off
    // exactly what it added and brings the total to 0.
    EXPECT_EQ(GTexture::LiveBytes(), cube->byteSize);
    delete cube;
    EXPECT_EQ(GTexture::LiveBytes(), 0u);
}

TEST_F(GEnvCubeTest, AStrictResetRemakesTheSurfacesOfLiveCubes) {
    Open();
    GEnvCube cube(kEdge);
    GEnvCube none(kEdge);
    // This cube is alive during the reset as well, but it is marked to have no surfaces and must
    // come out without any.
    none.noSurfaces = 1;
    ASSERT_EQ(cube.CreateSurfaces(), kGhwOk);
    // Earlier reports are dropped, so the count checked below belongs to the reset alone.
    gfx8_ClearReports();
    ASSERT_EQ(Ghw::ResetDevice(window, 640, 480), kGhwOk);
    EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
    EXPECT_NE(cube.cube, nullptr);
    EXPECT_NE(cube.depth, nullptr);
    EXPECT_EQ(none.cube, nullptr);
    // Filled anew after the reset, which shows that the remade surfaces can be written and read;
    // nothing here relies on the old contents surviving.
    cube.BuildNormalizer();
    EXPECT_EQ(At(ghwtest::cube_ReadFace(&cube, 4), kEdge / 2, kEdge / 2), 0x8080FFu);
}

}  // namespace

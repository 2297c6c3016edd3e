// A palette-skinned model drawn on GL through the processor path (a device
// with hardware transform but neither vertex shaders nor indexed blending,
// as mask 6 leaves it): its silhouette lies where its bones put each
// vertex; and a scene of a rigid and a skinned model drawn the same before
// and after the device is lost and the device-loss pair has run.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfx_device_objects.h"
#include "gfx/gsys.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_draw.h"
#include "gfx/model_manager.h"
#include "ghw_snapshot.h"
#include "gsys_fixture.h"
#include "model_fixture.h"
#include "platform/gfx8/core/profile.h"
#include "platform/gfx8/gl/gl_host.h"
#include "testkit/gfx8test.h"
#include "testkit/heaps.h"

namespace {

constexpr uint32_t kSide = 64;
constexpr uint32_t kClear = 0xFF203040;

// A square's four corners (-,-), (+,-), (-,+), (+,+) of half side 1 at
// z = 0, facing the camera; the left two on bone 0, the right two on bone
// 1, each vertex wholly on its bone. Both windings, so no cull hides it.
const char* kSkinnedSquare =
    "kind P\nvertices 1 colour=0xFFFFFFFF bones=0,0,0,0\nvertices 1 colour=0xFFFFFFFF bones=1,1,1,1\n"
    "vertices 1 colour=0xFFFFFFFF bones=0,0,0,0\nvertices 1 colour=0xFFFFFFFF bones=1,1,1,1\n"
    "rmodel skinned\nmaterial source=1,1\nsegment items=0 repeat=2\nskin\ngroup material=0 count=12 bones=0,1\n";
const char* kRigidSquare =
    "kind M\nvertices 4 colour=0xFFFFFFFF\nrmodel\nmaterial source=1,1\nsegment\ngroup material=0 count=12\n";
const uint16_t kSquare[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};

class SkinnedGl : public gsystest::GsysTest {
protected:
    void SetUp() override {
        GsysTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);
        heaps = std::make_unique<GlobalHeaps>(0x800000, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        modeltest::resetModelWords();
        model_ResetDraws();
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kSide, kSide, 1, 1, 32, 0), kGhwOk);
        gsys_ResetScene(1000);
        // No vertex shaders, no pixel shaders: the manager's copy and the draw's.
        gpm_Init(6);
        gsys_SetCapsMask(6);
        SceneLightRecord lights{};
        lights.sky[0] = lights.sky[1] = lights.sky[2] = 1.0f;
        lights.ground[0] = lights.ground[1] = lights.ground[2] = 1.0f;
        lights.hemisphere = 1.0f;
        gsys_SetSceneLights(&lights);
    }
    void TearDown() override {
        Ghw::SetDeviceCallbacks(nullptr, nullptr);
        gpm_UnloadAll();
        modeltest::resetModelWords();
        gsys_SetCapsMask(0);
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        GsysTest::TearDown();
        heaps.reset();
    }
    // The square written and loaded, its corners placed at half side 1.
    ModelHandle LoadSquare(const char* description, const char* name) {
        modeltest::writeFile(std::string(name) + ".3DI", modeltest::modelBytes(description));
        ModelHandle h = gpm_LoadModel(name, nullptr);
        EXPECT_NE(h, nullptr);
        if (h == nullptr) return nullptr;
        const uint32_t stride = gpm_VertexSize(gpm_RecordOf(h)->kind);
        for (uint32_t i = 0; i < 4; ++i) {
            const float p[3] = {i % 2 ? 1.0f : -1.0f, i / 2 ? 1.0f : -1.0f, 0.0f};
            std::memcpy(h->blocks.vertices + i * stride, p, sizeof p);
        }
        std::memcpy(h->blocks.rmodels[0]->groups[0].indices, kSquare, sizeof kSquare);
        return h;
    }
    static void Build() {
        gpm_ReloadTextures();
        EXPECT_EQ(gpm_BuildVertexBuffers(), 0);
    }
    static void BeginFrame() {
        gsys_SetViewport(0, 0, kSide, kSide);
        RenderMatrix view;
        math_MatIdentity(&view);
        gsys_SetCamera(&view, 90.0f);
        Ghw::SetClearColor(kClear);
        Ghw::Clear(nullptr, 3);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        gsys_BeginFrame();
    }
    static gfx8test::Image EndAndShoot() { return ghwtest::EndSceneAndShoot(kSide, kSide); }
    static bool IsClear(const gfx8test::Image& img, uint32_t x, uint32_t y) {
        return gfx8test::ChannelDiff(img.At(x, y), kClear, false) <= 2;
    }
    std::unique_ptr<GlobalHeaps> heaps;
};

// The left edge moved to depth 4 by bone 0, the right edge to x + 1, depth
// 4 by bone 1: a rectangle from x = -1 to 2 at depth 4, which the 90
// degree view maps to columns 24 to 48 and rows 24 to 40. Drawn rigidly the
// square would end at column 40.
TEST_F(SkinnedGl, TheProcessorSkinnedSquareLiesWhereItsBonesPutItsCorners) {
    ModelHandle h = LoadSquare(kSkinnedSquare, "skin");
    ASSERT_NE(h, nullptr);
    Build();
    RenderMatrix bones[2];
    math_MatTranslate(&bones[0], 0.0f, 0.0f, 4.0f);
    math_MatTranslate(&bones[1], 1.0f, 0.0f, 4.0f);
    BeginFrame();
    model_DrawSkinned(h->blocks.rmodels[0], bones);
    const gfx8test::Image shot = EndAndShoot();
    EXPECT_EQ(gsys_Scene.stats.listCalls, 1u);
    for (uint32_t t = 27; t <= 45; t += 3) {
        SCOPED_TRACE(t);
        if (t <= 37) {
            EXPECT_TRUE(IsClear(shot, 21, t));
            EXPECT_FALSE(IsClear(shot, 27, t));
            EXPECT_FALSE(IsClear(shot, 45, t));
            EXPECT_TRUE(IsClear(shot, 51, t));
        }
        EXPECT_TRUE(IsClear(shot, t, 21));
        EXPECT_FALSE(IsClear(shot, t, 27));
        EXPECT_FALSE(IsClear(shot, t, 37));
        EXPECT_TRUE(IsClear(shot, t, 43));
    }
    EXPECT_TRUE(IsClear(shot, 4, 4));
    EXPECT_TRUE(IsClear(shot, 60, 60));
}

// With the manager's shaders the same square drawn through the skinning
// vertex shader (mode 1) covers the pixels the processor's (mode 2) does.
TEST_F(SkinnedGl, TheShaderModeCoversThePixelsOfTheProcessorMode) {
    gpm_Init(0);
    gsys_SetCapsMask(0);
    ModelHandle h = LoadSquare(kSkinnedSquare, "skin");
    ASSERT_NE(h, nullptr);
    Build();
    RenderMatrix bones[2];
    math_MatTranslate(&bones[0], 0.0f, 0.0f, 4.0f);
    math_MatTranslate(&bones[1], 1.0f, 0.0f, 4.0f);
    gfx8test::Image shots[2];
    for (int32_t mode = 1; mode <= 2; ++mode) {
        BeginFrame();
        model_DrawBlendedP(h->blocks.rmodels[0], bones, nullptr, mode);
        shots[mode - 1] = EndAndShoot();
    }
    size_t covered = 0, differing = 0;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const bool a = !IsClear(shots[0], x, y), b = !IsClear(shots[1], x, y);
            covered += a;
            differing += a != b;
        }
    EXPECT_GT(covered, 300u);
    EXPECT_LE(differing, 30u);  // the edges' rounding
}

// A rigid square on the left and the skinned one on the right, drawn, the
// device lost after a present and reset through the pair, then drawn for
// four frames: the last picture is the one drawn before the loss.
TEST_F(SkinnedGl, ASceneOfRigidAndSkinnedModelsDrawsTheSameAfterADeviceLoss) {
    ModelHandle rigid = LoadSquare(kRigidSquare, "rigid");
    ModelHandle skin = LoadSquare(kSkinnedSquare, "skin");
    ASSERT_NE(rigid, nullptr);
    ASSERT_NE(skin, nullptr);
    Build();
    // The pair registered as the mission registers it; the models' buffers
    // are the manager's, built above.
    Ghw::SetDeviceCallbacks(gfx_ReleaseDeviceObjects, gfx_RestoreDeviceObjects);
    auto frame = [&] {
        BeginFrame();
        RenderMatrix place;
        math_MatTranslate(&place, -1.5f, 0.0f, 5.0f);
        model_DrawSegmented(rigid->blocks.rmodels[0], &place);
        RenderMatrix bones[2];
        math_MatTranslate(&bones[0], 1.5f, 0.0f, 5.0f);
        math_MatTranslate(&bones[1], 1.5f, 0.5f, 5.0f);
        model_DrawSkinned(skin->blocks.rmodels[0], bones);
        gsys_FlushDeferred();
        return EndAndShoot();
    };
    const gfx8test::Image before = frame();
    // Both squares show: the rigid one left of the middle, the skin right.
    EXPECT_FALSE(IsClear(before, 20, 32));
    EXPECT_FALSE(IsClear(before, 44, 32));

    gfx8::gfx8_ScriptDeviceLoss(Ghw::GetDevice(), 1, 1);
    EXPECT_EQ(Ghw::Present(), kGhwOk);
    EXPECT_EQ(Ghw::Present(), kGhwFailed);
    EXPECT_EQ(Ghw::CheckDevice(), kGhwDeviceLost);
    Ghw::CheckDevice();  // the call that resets
    ASSERT_EQ(Ghw::CheckDevice(), kGhwOk);
    gfx8test::Image after;
    for (int i = 0; i < 4; ++i) after = frame();
    ASSERT_EQ(after.argb.size(), before.argb.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.argb.size(); ++i) differing += before.argb[i] != after.argb[i];
    EXPECT_EQ(differing, 0u);
    gfx_ReleaseDeviceObjects();
}

}  // namespace

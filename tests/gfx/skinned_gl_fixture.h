// A skinned model test's world on GL: a 64x64 headless device with the
// manager's and the draw's shaders masked (mask 6) unless a test opens it
// again, every hemisphere light white, and squares of half side 1 written
// from mk3di's lines with their corners placed and wound both ways.
#pragma once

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

namespace skinnedgl {

constexpr uint32_t kSide = 64;
constexpr uint32_t kClear = 0xFF203040;

// A square's four corners (-,-), (+,-), (-,+), (+,+) of half side 1 at
// z = 0, facing the camera; the left two on bone 0, the right two on bone
// 1, each vertex wholly on its bone. Both windings, so no cull hides it.
inline constexpr const char* kSkinnedSquare =
    "kind P\nvertices 1 colour=0xFFFFFFFF bones=0,0,0,0\nvertices 1 colour=0xFFFFFFFF bones=1,1,1,1\n"
    "vertices 1 colour=0xFFFFFFFF bones=0,0,0,0\nvertices 1 colour=0xFFFFFFFF bones=1,1,1,1\n"
    "rmodel skinned\nmaterial source=1,1\nsegment items=0 repeat=2\nskin\ngroup material=0 count=12 bones=0,1\n";
inline constexpr const char* kRigidSquare =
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
        Open("default", 6);
    }
    void TearDown() override {
        Close();
        GsysTest::TearDown();
        heaps.reset();
    }
    // The device made on that card profile, the models' and the draw's
    // capabilities masked by mask (6: no vertex or pixel shaders).
    void Open(const char* profile, uint32_t mask) {
        ASSERT_TRUE(gfx8::gfx8_SetProfile(profile));
        modeltest::resetModelWords();
        model_ResetDraws();
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kSide, kSide, 1, 1, 32, 0), kGhwOk);
        gsys_ResetScene(1000);
        gpm_Init(mask);
        gsys_SetCapsMask(mask);
        SceneLightRecord lights{};
        lights.sky[0] = lights.sky[1] = lights.sky[2] = 1.0f;
        lights.ground[0] = lights.ground[1] = lights.ground[2] = 1.0f;
        lights.hemisphere = 1.0f;
        gsys_SetSceneLights(&lights);
    }
    // The models unloaded and the device let go.
    static void Close() {
        Ghw::SetDeviceCallbacks(nullptr, nullptr);
        gpm_UnloadAll();
        modeltest::resetModelWords();
        gsys_SetCapsMask(0);
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
    }
    // The square written and loaded, its corners placed at half side half.
    ModelHandle LoadSquare(const char* description, const char* name, float half = 1.0f) {
        modeltest::writeFile(std::string(name) + ".3DI", modeltest::modelBytes(description));
        ModelHandle h = gpm_LoadModel(name, nullptr);
        EXPECT_NE(h, nullptr);
        if (h == nullptr) return nullptr;
        const uint32_t stride = gpm_VertexSize(gpm_RecordOf(h)->kind);
        for (uint32_t i = 0; i < 4; ++i) {
            const float p[3] = {i % 2 ? half : -half, i / 2 ? half : -half, 0.0f};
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
    // The device-loss scene's models: the rigid square at depth 5 left of
    // the middle, the skinned one right of it, its right edge raised.
    static void DrawTwoSquares(ModelHandle rigid, ModelHandle skin) {
        RenderMatrix place;
        math_MatTranslate(&place, -1.5f, 0.0f, 5.0f);
        model_DrawSegmented(rigid->blocks.rmodels[0], &place);
        RenderMatrix bones[2];
        math_MatTranslate(&bones[0], 1.5f, 0.0f, 5.0f);
        math_MatTranslate(&bones[1], 1.5f, 0.5f, 5.0f);
        model_DrawSkinned(skin->blocks.rmodels[0], bones);
    }
    static gfx8test::Image EndAndShoot() { return ghwtest::EndSceneAndShoot(kSide, kSide); }
    static bool IsClear(const gfx8test::Image& img, uint32_t x, uint32_t y) {
        return gfx8test::ChannelDiff(img.At(x, y), kClear, false) <= 2;
    }
    std::unique_ptr<GlobalHeaps> heaps;
};

}  // namespace skinnedgl

// The mission's device-loss pair on the null executor behind the recorder,
// around a loss the device scripts: the strict reset succeeds once the
// release step has run, the shared 36-byte buffers come back, and a
// texture box (its textures kept across the reset) draws as it did.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx_device_objects.h"
#include "gfx/gfx_reset.h"
#include "gfx/light.h"
#include "gfx/texbox.h"
#include "image_layer.h"
#include "mkimage/tga_write.h"
#include "platform/gfx8/core/core.h"
#include "render/render.h"
#include "render/render_buffers.h"
#include "terrain/polytrn_life.h"

using namespace gfx8::rec;
using imgtest::Source;

namespace {

class DeviceObjects : public imgtest::ImageLayerTest {
protected:
    void SetUp() override {
        ImageLayerTest::SetUp();
        texbox_ClearAll();
        for (const char* name : {"border.tga", "boxtile.tga", "monogram.tga"}) {
            const uint32_t w = std::strcmp(name, "monogram.tga") == 0 ? 64 : 128;
            Place(Source::Loose, name, tga_Encode(w, 32, std::vector<uint32_t>(w * 32, 0xFF336699u)));
        }
        box = texbox_Add("stdbox");
        texbox_Build(box, "border.tga", "boxtile.tga", "monogram.tga");
        // As the mission start leaves them: the objects made, the pair registered.
        gfx_RestoreDeviceObjects();
        Ghw::SetDeviceCallbacks(gfx_ReleaseDeviceObjects, gfx_RestoreDeviceObjects);
    }
    void TearDown() override {
        Ghw::SetDeviceCallbacks(nullptr, nullptr);
        gfx_ReleaseDeviceObjects();
        light_Shutdown();
        texbox_ClearAll();
        EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
        ImageLayerTest::TearDown();
    }
    // The vertices of the box drawn in a scene, as the 2D buffer holds them.
    std::vector<TLVertex> DrawBox() {
        EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
        rec.ClearLog();
        texbox_Draw(box, 10, 10, 300, 200, 40, 1.0f, 200);
        std::vector<TLVertex> drawn;
        for (const Entry& e : Calls()) {
            if (e.method != gfx8::Method::DrawPrimitive) continue;
            const auto* v = reinterpret_cast<const TLVertex*>(gfx8::CoreAccess::Bits(ghw_Module.vb.buffer)) +
                            e.args[1];
            drawn.insert(drawn.end(), v, v + 4);
        }
        EXPECT_EQ(Ghw::EndScene(), kGhwOk);
        return drawn;
    }
    // The device lost after the next present and the checks until it is
    // reset: the result of the check that found it ready.
    int32_t LoseAndReset() {
        gfx8::gfx8_ScriptDeviceLoss(Ghw::GetDevice(), 1, 1);
        EXPECT_EQ(Ghw::Present(), kGhwOk);
        EXPECT_EQ(Ghw::Present(), kGhwFailed);
        EXPECT_EQ(Ghw::CheckDevice(), kGhwDeviceLost);
        rec.ClearLog();
        Ghw::CheckDevice();  // the call that resets
        return Ghw::CheckDevice();
    }

    TextureBox* box = nullptr;
};

TEST_F(DeviceObjects, TheReleaseStepLetsTheStrictResetSucceedAndTheRestoreStepMakesTheSharedBuffersAgain) {
    ASSERT_NE(render_SharedVB.buffer, nullptr);
    ASSERT_NE(render_SharedIB.buffer, nullptr);
    const std::vector<TLVertex> before = DrawBox();
    ASSERT_EQ(before.size(), 12u * 4);
    GTexture* frame = box->frameTexture;
    polytrn_Life.envCubeFrames = 5;

    EXPECT_EQ(LoseAndReset(), kGhwOk);
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(gfx8::Method::Reset, {0}),
                                    Op(gfx8::Method::CreateVertexBuffer,
                                       {kAny, kSharedVertices * kSharedVertexStride, kAny, kSharedVertexFvf,
                                        gfx8::POOL_DEFAULT}),
                                    Op(gfx8::Method::CreateIndexBuffer, {kAny, kSharedIndices * 2})});
    EXPECT_EQ(render_SharedVB.stride, kSharedVertexStride);
    EXPECT_EQ(render_SharedVB.capacity, kSharedVertices);
    EXPECT_EQ(render_SharedIB.capacity, kSharedIndices);
    EXPECT_EQ(polytrn_Life.envCubeFrames, 0);
    EXPECT_EQ(box->frameTexture, frame);
    EXPECT_TRUE(GTexture::IsLive(frame));
    const std::vector<TLVertex> after = DrawBox();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(TLVertex)), 0);
}

TEST_F(DeviceObjects, WithoutTheReleaseStepTheSharedBuffersKeepTheResetFromSucceeding) {
    Ghw::SetDeviceCallbacks(nullptr, nullptr);
    EXPECT_NE(LoseAndReset(), kGhwOk);
    EXPECT_NE(std::string(gfx8_LastReport()).find("DEFAULT-pool objects are still alive"), std::string::npos);
    gfx8_ClearReports();
}

TEST_F(DeviceObjects, EachStepTestsItsOwnObjectsSoEitherMayRunTwice) {
    gfx_RestoreDeviceObjects();
    EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
    gfx_ReleaseDeviceObjects();
    gfx_ReleaseDeviceObjects();
    EXPECT_EQ(render_SharedVB.buffer, nullptr);
    EXPECT_EQ(render_SharedIB.buffer, nullptr);
    EXPECT_EQ(LoseAndReset(), kGhwOk);
    EXPECT_NE(render_SharedVB.buffer, nullptr);
}

// The process reset in its order: the layer (the device shut, every
// texture and material destroyed) empties the box table; the renderer's
// reset then lets go of the shared buffers the shut device orphaned. Alone,
// with the device open, the renderer's reset releases them on the device.
TEST_F(DeviceObjects, TheProcessResetEmptiesTheBoxTableAndLetsGoOfTheSharedBuffers) {
    ASSERT_EQ(texbox_Table.count, 1);
    rec.ClearLog();
    render_Reset();
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(gfx8::Method::Release, {kAny, 0}), Op(gfx8::Method::Release, {kAny, 0})});
    EXPECT_EQ(render_SharedVB.buffer, nullptr);
    EXPECT_EQ(render_SharedIB.buffer, nullptr);
    EXPECT_EQ(render_SharedVB.capacity, 0u);
    EXPECT_EQ(render_SharedIB.capacity, 0u);

    gfx_RestoreDeviceObjects();
    ASSERT_NE(render_SharedVB.buffer, nullptr);
    gfx_Reset();
    EXPECT_EQ(texbox_Table.count, 0);
    EXPECT_EQ(texbox_FindByName("stdbox"), nullptr);
    EXPECT_EQ(texbox_Table.boxes[0].frameMaterial, nullptr);
    EXPECT_EQ(texbox_Table.boxes[0].name[0], '\0');
    render_Reset();
    EXPECT_EQ(render_SharedVB.buffer, nullptr);
    EXPECT_EQ(render_SharedIB.buffer, nullptr);
    EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
}

}  // namespace

// A water wake on GL, headless on Mesa's software rasteriser, 1024 by 768,
// seen from straight above: only its disc of 20.25 units lights.
#include <cmath>

#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "image_layer.h"
#include "layer_shot.h"
#include "mkimage/tga_write.h"
#include "mkimage/wake_images.h"
#include "platform/gfx8/gl/gl_host.h"
#include "render/render.h"
#include "render/render_buffers.h"
#include "testkit/gfx8test.h"

namespace {

constexpr uint32_t kW = 1024, kH = 768;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr float kHeight = 40.0f;  // the eye above the water
constexpr float kDiscRadius = 20.25f;

// The image layer's folder and heaps, its device made again on GL.
class WakePixels : public imgtest::ImageLayerTest {
protected:
    void SetUp() override {
        ImageLayerTest::SetUp();
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        Place(imgtest::Source::Loose,
              {{"wake5.tga", tga_Encode(kWakeImageSize, kWakeImageSize, wake_RippleImage())},
               {"wakegrad.tga", tga_Encode(kWakeImageSize, kWakeImageSize, wake_FadeImage())}});
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
        gsys_ResetProcess();
        render_Reset();
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kW, kH, 1, 1, 32, 0), kGhwOk);
        wake_Init();
        wake_LoadTextures();
        ASSERT_TRUE(GMaterial::IsLive(wake_Objects.material));
    }
    void TearDown() override {
        wake_ReleaseTextures();
        wake_ReleaseBuffers();
        render_Reset();
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        gsys_ResetProcess();
        ImageLayerTest::TearDown();
    }
    // The wakes drawn from an eye straight above the world's origin, the
    // screen's up along world x.
    gfx8test::Image Frame() {
        gsys_ResetScene(4000);
        Ghw::SetClearColor(kBlack);
        Ghw::Clear(nullptr, 3);
        EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
        gsys_SetViewport(0, 0, kW, kH);
        // Render frame: right +x, up +z, forward -y, the eye at height H.
        const RenderMatrix view{{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, kHeight, 1}}};
        gsys_SetCamera(&view, 90.0f);
        Ghw::GetDevice()->SetRenderState(gfx8::RS_FOGENABLE, 0);
        wake_DrawAll();
        Ghw::EndScene();
        return pixel_ShootLayer(kW, kH);
    }
};

TEST_F(WakePixels, AWakeSeenFromAboveLightsOnlyItsDisc) {
    wake_Add(0, 0, 1.0f);
    for (int32_t i = 0; i < kWakeGrowSteps; ++i) wake_Update();
    const gfx8test::Image shot = Frame();
    // The disc's projected half axes in pixels.
    const float rx = kDiscRadius * gsys_Camera.projection.m[0][0] / kHeight * kW / 2;
    const float ry = kDiscRadius * gsys_Camera.projection.m[1][1] / kHeight * kH / 2;
    ASSERT_GT(rx, 100.0f);
    int32_t lit = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            if (shot.At(x, y) == kBlack) continue;
            ++lit;
            const float dx = (static_cast<float>(x) + 0.5f - kW / 2.0f) / (rx + 2.0f);
            const float dy = (static_cast<float>(y) + 0.5f - kH / 2.0f) / (ry + 2.0f);
            ASSERT_LE(dx * dx + dy * dy, 1.0f) << "lit outside the disc at " << x << "," << y;
        }
    // The inner rings show: well over a tenth of the disc's area.
    EXPECT_GT(lit, static_cast<int32_t>(3.14159f * rx * ry / 10));
}

TEST_F(WakePixels, AFreshWakeOrOneWithoutBuffersLightsNothing) {
    wake_Add(0, 0, 1.0f);  // age 0: intensity 0
    const gfx8test::Image fresh = Frame();
    for (uint32_t p : fresh.argb) ASSERT_EQ(p, kBlack);
    wake_Update();
    wake_ReleaseBuffers();
    const gfx8test::Image gone = Frame();
    for (uint32_t p : gone.argb) ASSERT_EQ(p, kBlack);
}

}  // namespace

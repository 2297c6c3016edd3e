// The canvas on GL, headless on Mesa's software rasteriser, 1024 by 768:
// clipped lines stay in their rectangle, a filled circle's rows span their
// half widths, a blended line shows its alpha over black.
#include <cmath>
#include <vector>

#include "ghw_fixture.h"
#include "hud/canvas.h"
#include "layer_shot.h"
#include "platform/gfx8/gl/gl_host.h"
#include "testkit/gfx8test.h"

namespace {

constexpr uint32_t kW = 1024, kH = 768;
constexpr uint32_t kBlack = 0xFF000000u;

class CanvasPixels : public ghwtest::GhwTest {
protected:
    // The host must be installed before Init. The scene is left open for the test body to draw in,
    // and EndAndShoot closes it.
    void SetUp() override {
        GhwTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kW, kH, 1, 1, 32, 0), kGhwOk);
        Ghw::SetClearColor(kBlack);
        Ghw::Clear(nullptr, 3);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        canvas_ResetClip(&canvas);
    }
    void TearDown() override {
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        GhwTest::TearDown();
    }
    // Call it once, after all drawing, since it ends the scene that SetUp began.
    gfx8test::Image EndAndShoot() {
        Ghw::EndScene();
        return pixel_ShootLayer(kW, kH);
    }
    // Comparing with opaque black works because the shot has its alpha forced to 0xFF. The
    // coordinates are not checked, so they must lie in the picture.
    static bool Lit(const gfx8test::Image& img, int32_t x, int32_t y) {
        return img.argb[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] != kBlack;
    }
    Canvas canvas{static_cast<int32_t>(kW), static_cast<int32_t>(kH)};
};

TEST_F(CanvasPixels, LinesFromFarOutsideLightOnlyTheClipRectangle) {
    // The bounds are inclusive: 200 columns by 100 rows.
    canvas_SetClip(&canvas, 100, 100, 299, 199);
    // This line passes below the rectangle, at y of about 245 where x is 100, and lights nothing
    // in it.
    canvas_DrawLine(&canvas, -5000, -3000, 6000, 4000, 0xFFFFFFFFu);
    canvas_DrawLine(&canvas, 150, -100000, 160, 100000, 0xFFFFFFFFu);
    // The difference of these ends does not fit in 32 bits.
    canvas_DrawLine(&canvas, INT32_MIN, 150, INT32_MAX, 150, 0xFFFFFFFFu);
    canvas_DrawLineAlpha(&canvas, 2000, 120, -2000, 180, 0xFFFFFFFFu, 255);
    const gfx8test::Image shot = EndAndShoot();
    int32_t inside = 0;
    for (int32_t y = 0; y < static_cast<int32_t>(kH); ++y)
        for (int32_t x = 0; x < static_cast<int32_t>(kW); ++x) {
            const bool in = x >= 100 && x <= 299 && y >= 100 && y <= 199;
            if (in) {
                inside += Lit(shot, x, y);
                continue;
            }
            ASSERT_FALSE(Lit(shot, x, y)) << x << "," << y;
        }
    // The two flat lines light about 200 pixels each and the steep one about 100, less the
    // crossings, so the count passes 400 only if all three are drawn.
    EXPECT_GT(inside, 400);
    EXPECT_TRUE(Lit(shot, 200, 150));
}

TEST_F(CanvasPixels, AFilledCircleSpansItsHalfWidths) {
    const int32_t cx = 512, cy = 384, r = 50;
    const CanvasCircle circle{cx, cy, r, 0, 0xFFFFFFFFu};
    canvas_DrawCircle(&canvas, &circle);
    const gfx8test::Image shot = EndAndShoot();
    for (int32_t i = -r + 1; i < r; ++i) {
        // Row 30 has h = 40: columns 39 to either side must be lit and columns 42 dark. The ones
        // between are left open for rounding.
        const int32_t h = static_cast<int32_t>(std::sqrt(double(r * r - i * i)));
        const int32_t y = cy + i;
        EXPECT_TRUE(Lit(shot, cx, y)) << "row " << i;
        if (h >= 2) {
            EXPECT_TRUE(Lit(shot, cx - h + 1, y)) << "row " << i;
            EXPECT_TRUE(Lit(shot, cx + h - 1, y)) << "row " << i;
        }
        EXPECT_FALSE(Lit(shot, cx - h - 2, y)) << "row " << i;
        EXPECT_FALSE(Lit(shot, cx + h + 2, y)) << "row " << i;
    }
    // Just outside the circle, rows 332 and 435 must stay dark across its whole width.
    for (int32_t x = cx - r - 2; x <= cx + r + 2; ++x) {
        EXPECT_FALSE(Lit(shot, x, cy - r - 2)) << x;
        EXPECT_FALSE(Lit(shot, x, cy + r + 1)) << x;
    }
}

TEST_F(CanvasPixels, ABlendedLineShowsHalfItsColourOverBlack) {
    canvas_DrawLineAlpha(&canvas, 100, 600, 900, 600, 0xFFFFFFFFu, 128);
    // The colour's own alpha byte is 0, so the strength comes from the last argument: 128 / 255 of
    // FF, 40 and 20 gives 80, 20 and 10.
    canvas_DrawLineAlpha(&canvas, 100, 650, 900, 650, 0x00FF4020u, 128);
    const gfx8test::Image shot = EndAndShoot();
    EXPECT_PIXEL(shot, 500, 600, 0xFF808080u, 2);
    EXPECT_PIXEL(shot, 500, 650, 0xFF802010u, 2);
}

}  // namespace

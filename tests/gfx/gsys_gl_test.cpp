// The render layer on GL, on the software rasteriser: the darkened screen.
#include <vector>

#include "gsys_fixture.h"
#include "platform/gfx8/gl/gl_host.h"
#include "testkit/gfx8test.h"

namespace {

using gsystest::GsysTest;

class GsysGl : public GsysTest {
protected:
    static constexpr uint32_t kSide = 32;
    void SetUp() override {
        GsysTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
    }
    void TearDown() override {
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        GsysTest::TearDown();
    }
    void OpenScene(uint32_t clear) {
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kSide, kSide, 1, 1, 32, 0), kGhwOk);
        Ghw::SetClearColor(clear);
        Ghw::Clear(nullptr, 3);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    }
    gfx8test::Image EndAndShoot() {
        Ghw::EndScene();
        gfx8test::Image img;
        img.width = img.height = kSide;
        img.argb.assign(kSide * kSide, 0);
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), kSide * kSide, 1), kGhwOk);
        for (uint32_t& p : img.argb) p |= 0xFF000000u;
        return img;
    }
};

uint32_t Darkened(uint32_t argb) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= ((argb >> shift & 0xFF) * 0x60 / 0xFF) << shift;
    return out;
}

TEST_F(GsysGl, DarkeningMultipliesTheScreenBy0x60Over0xFF) {
    OpenScene(0xFFFF8040);
    gsys_DarkenScreen(kSide, kSide);
    const gfx8test::Image img = EndAndShoot();
    for (uint32_t y = 0; y < kSide; y += 5)
        for (uint32_t x = 0; x < kSide; x += 3) EXPECT_PIXEL(img, x, y, Darkened(0xFFFF8040), 1);
    uint32_t src = 0, dst = 0;
    Ghw::GetDevice()->GetRenderState(gfx8::RS_SRCBLEND, &src);
    Ghw::GetDevice()->GetRenderState(gfx8::RS_DESTBLEND, &dst);
    EXPECT_EQ(src, gfx8::BLEND_SRCALPHA);
    EXPECT_EQ(dst, gfx8::BLEND_INVSRCALPHA);
}

}  // namespace

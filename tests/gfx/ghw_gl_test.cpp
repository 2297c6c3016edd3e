// The layer on GL, as the program runs it headless: the host puts the GL
// executor on EGL surfaceless under a window that was not made for OpenGL,
// and a cleared frame comes back through the snapshot and the presented
// picture.
#include <vector>

#include "ghw_fixture.h"
#include "platform/gfx8/gl/gl_executor.h"
#include "platform/gfx8/gl/gl_host.h"
#include "testkit/gfx8test.h"

using ghwtest::GhwTest;

namespace {

class GhwGl : public GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
    }
    // The whole snapshot of a width x height device.
    gfx8test::Image Snapshot(uint32_t width, uint32_t height) {
        gfx8test::Image img;
        img.width = width;
        img.height = height;
        img.argb.assign(static_cast<size_t>(width) * height, 0);
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), static_cast<uint32_t>(img.argb.size()), 1),
                  kGhwOk);
        for (uint32_t& p : img.argb) p |= 0xFF000000u;  // compared as opaque colours
        return img;
    }
};

TEST_F(GhwGl, AClearedFrameIsWhatTheSnapshotAndThePresentShow) {
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 64, 48, 1, 1, 32, 0), kGhwOk);
    ASSERT_EQ(gfx8::gl::gl_HostMode(), gfx8::gl::HostMode::Surfaceless);
    gfx8::gl::GlExecutor* gl = gfx8::gl::gl_HostExecutor();
    ASSERT_NE(gl, nullptr);
    Ghw::SetClearColor(0xFF336699);
    ASSERT_EQ(Ghw::CheckDevice(), kGhwOk);
    Ghw::Clear(nullptr, 3);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    ASSERT_EQ(Ghw::EndScene(), gfx8::OK);
    ASSERT_EQ(Ghw::Present(), kGhwOk);
    const gfx8test::Image shot = Snapshot(64, 48);
    for (uint32_t y = 0; y < 48; y += 7)
        for (uint32_t x = 0; x < 64; x += 9) EXPECT_PIXEL(shot, x, y, 0xFF336699, 0);
    std::vector<uint32_t> front;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gl->ReadFront(Ghw::GetDevice(), &front, &w, &h));
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 48u);
    // Through the device's own gamma ramp, which shows every level as it is.
    EXPECT_EQ(front[0] | 0xFF000000u, 0xFF336699u);
    EXPECT_EQ(front[front.size() - 1] | 0xFF000000u, 0xFF336699u);
    Ghw::Shutdown();
    EXPECT_EQ(Ghw::ReleaseD3D(), kGhwOk);
    EXPECT_EQ(gfx8::gl::gl_HostMode(), gfx8::gl::HostMode::None);
    EXPECT_TRUE(HasLogged("All objects have been deallocated\nDestroying device....\n"));
}

TEST_F(GhwGl, ASixteenBitFrameSnapshotsAsWords) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    p.desktopBpp = 16;
    gfx8::gfx8_SetProfileRecord(p);
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 32, 16, 1, 1, 16, 0), kGhwOk);
    ASSERT_EQ(ghw_Object.m_PresentParams.BackBufferFormat, gfx8::FMT_R5G6B5);
    Ghw::SetClearColor(0xFFFFFFFF);
    Ghw::Clear(nullptr, 1);
    const GhwRect half{0, 0, 16, 16};
    Ghw::SetClearColor(0xFF000000);
    Ghw::Clear(&half, 1);
    std::vector<uint32_t> pixels(32 * 16, 0xDEADBEEF);
    ASSERT_EQ(Ghw::TakeSnapshot(nullptr, pixels.data(), static_cast<uint32_t>(pixels.size()), 1), kGhwOk);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[15], 0u);
    EXPECT_EQ(pixels[16], 0x00FFFFFFu);
    EXPECT_EQ(pixels[32 * 16 - 1], 0x00FFFFFFu);
}

TEST_F(GhwGl, AFrameWithAColourOfItsOwnAndTheGamma) {
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 16, 16, 1, 1, 32, 0), kGhwOk);
    Ghw::SetGamma(1.0f);
    Ghw::SetClearColor(0xFF804020);
    Ghw::Clear(nullptr, 1);
    ASSERT_EQ(Ghw::Present(), kGhwOk);
    std::vector<uint32_t> front;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gfx8::gl::gl_HostExecutor()->ReadFront(Ghw::GetDevice(), &front, &w, &h));
    const gfx8test::Image img{w, h, front};
    EXPECT_PIXEL(img, 8, 8, 0xFF804020, 1);
}

}  // namespace

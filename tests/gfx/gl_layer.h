// The layer on GL for one test, as the program runs it headless: the host
// puts the GL executor under the fixture's window, fresh global heaps, a
// device of the test's size, and the picture read back through the
// snapshot; all put back afterwards.
#pragma once

#include <memory>

#include "gsys_fixture.h"
#include "platform/gfx8/gl/gl_host.h"
#include "testkit/gfx8test.h"
#include "testkit/heaps.h"

namespace gltest {

class GlLayerTest : public gsystest::GsysTest {
protected:
    void OpenGl(uint32_t width, uint32_t height) {
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
        heaps = std::make_unique<GlobalHeaps>(0x800000, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, width, height, 1, 1, 32, 0), kGhwOk);
        size = {width, height};
    }
    void TearDown() override {
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        GsysTest::TearDown();
        heaps.reset();
    }
    // The whole picture, compared as opaque colours.
    gfx8test::Image Snapshot() {
        gfx8test::Image img;
        img.width = size.width;
        img.height = size.height;
        img.argb.assign(static_cast<size_t>(size.width) * size.height, 0);
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), static_cast<uint32_t>(img.argb.size()), 1), kGhwOk);
        for (uint32_t& p : img.argb) p |= 0xFF000000u;
        return img;
    }
    std::unique_ptr<GlobalHeaps> heaps;
    struct {
        uint32_t width = 0, height = 0;
    } size;
};

}  // namespace gltest

// A root object and a device on the null executor behind a recorder, with
// the profile, executor and reports put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/profile.h"
#include "platform/gfx8/core/report.h"
#include "platform/gfx8/gfx8.h"
#include "platform/gfx8/rec/recorder.h"

namespace gfx8test {

inline gfx8::WindowHandle FakeWindow() {
    static int window;
    return &window;
}

// A windowed 64x48 X8R8G8B8 back buffer with a D24S8 depth buffer.
inline gfx8::PresentParameters WindowedParams(uint32_t w = 64, uint32_t h = 48) {
    gfx8::PresentParameters pp{};
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = gfx8::FMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = gfx8::SWAPEFFECT_COPY;
    pp.hDeviceWindow = FakeWindow();
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = gfx8::FMT_D24S8;
    return pp;
}

class Gfx8Test : public ::testing::Test {
protected:
    void SetUp() override {
        gfx8_ClearReports();
        gfx8_SetLogHook([](const char*) {});  // reports are counted, not printed
        gfx8::gfx8_SetExecutor(&rec);
    }
    void TearDown() override {
        if (dev) dev->Release();
        if (root) {
            while (root->Release()) {
            }
        }
        gfx8::gfx8_SetExecutor(nullptr);
        gfx8::gfx8_SetProfile(nullptr);
        gfx8_ClearReports();
        gfx8_SetLogHook(nullptr);
    }

    // Creates root and device with the active profile; fails the test when
    // either cannot be made.
    void Open(gfx8::PresentParameters pp = WindowedParams(),
              uint32_t flags = gfx8::CREATE_MIXED_VERTEXPROCESSING) {
        root = gfx8_Create(gfx8::SDK_VERSION);
        ASSERT_NE(root, nullptr);
        params = pp;
        ASSERT_EQ(root->CreateDevice(0, gfx8::DEVTYPE_HAL, FakeWindow(), flags, &params, &dev), gfx8::OK);
        rec.ClearLog();
    }

    const gfx8::DeviceState& State() { return gfx8::core_State(dev); }
    static uint32_t Id(const gfx8::Resource* r) { return gfx8::CoreAccess::Id(r); }
    static uint32_t Refs(const gfx8::Resource* r) { return gfx8::CoreAccess::Refs(r); }

    gfx8::rec::Recorder rec;
    gfx8::Root* root = nullptr;
    gfx8::Device* dev = nullptr;
    gfx8::PresentParameters params{};
};

}  // namespace gfx8test

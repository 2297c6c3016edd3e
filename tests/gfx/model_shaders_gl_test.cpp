// The model shader set on the GL executor headless: every shader is made,
// a device loss takes them all, and the restore makes them again.
#include <gtest/gtest.h>

#include "gfx/model_buffers.h"
#include "gfx/model_file.h"
#include "gfx/model_material.h"
#include "gfx/model_shaders.h"
#include "ghw_fixture.h"
#include "model_caps.h"
#include "platform/gfx8/gl/gl_host.h"

namespace {

// Both counters are filled only from the device callbacks, so a value of 1 shows that the loss or
// the restore reached the manager exactly once.
int s_lost = 0, s_restored = 0;
void OnLost() {
    gpm_OnDeviceLost();
    // The comparison adds 1 only if both first handles read 0 once the loss handler has run.
    s_lost += gpm_ModelVS(1) == 0 && gpm_ModelPS(1) == 0;
}
void OnRestored() {
    ++s_restored;
    gpm_OnDeviceRestored();
}

class ModelShadersGl : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
        gpm_ResetShaders();
        gpm_ClearPassSets();
        gpm_ResetFileWords();
    }
    void TearDown() override {
        // The restore made the manager's buffers too.
        gpm_ReleaseAllBuffers();
        modeltest::ReleaseModelShaders();
        GhwTest::TearDown();
    }
    // Counts nonzero handles: 24 vertex shaders, 9 pixel shaders and the 2 declarations make the
    // 35 the test expects.
    static int Made() {
        int n = 0;
        for (uint32_t h : gpm_Shaders.ps) n += h != 0;
        for (uint32_t h : gpm_Shaders.vs) n += h != 0;
        return n + (ModelDeclTangent != 0) + (ModelDeclPalette != 0);
    }
};

TEST_F(ModelShadersGl, EveryShaderIsMadeAndMadeAgainAfterALoss) {
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 64, 48, 1, 1, 32, 0), kGhwOk);
    modeltest::TakeDeviceCaps(0);
    gpm_CreateVertexShaders();
    gpm_CreatePixelShaders();
    EXPECT_EQ(Made(), 35);

    Ghw::SetDeviceCallbacks(OnLost, OnRestored);
    gfx8::gfx8_ScriptDeviceLoss(Ghw::GetDevice(), 1, 0);
    Ghw::Present();
    // The scripted loss lets one present through, and this second one meets it.
    Ghw::Present();
    int checks = 0;
    // The counter rises only on a failed check, so it reaches 8 only when eight calls in a row
    // have failed.
    while (Ghw::CheckDevice() != kGhwOk && ++checks < 8) {
    }
    // The callbacks come off before the assertion, which may leave the test early.
    Ghw::SetDeviceCallbacks(nullptr, nullptr);
    ASSERT_LT(checks, 8);
    EXPECT_EQ(s_lost, 1);
    EXPECT_EQ(s_restored, 1);
    EXPECT_EQ(Made(), 35);
    EXPECT_FALSE(Logged("does not assemble"));
}

}  // namespace

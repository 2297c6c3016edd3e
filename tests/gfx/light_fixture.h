// The dynamic lights opened for one test: the render layer's fixture with a
// device, the capability summary taken and every light word at its start.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "gfx/light.h"
#include "gsys_fixture.h"
#include "render/render.h"
#include "world/ctrlreg.h"

namespace lighttest {

constexpr int32_t kUnit = 65536;

inline FixVec Units(int32_t x, int32_t y, int32_t z) { return FixVec{x * kUnit, y * kUnit, z * kUnit}; }

// Device light n on; a light never set counts as off.
inline bool DeviceOn(uint32_t n) {
    int32_t on = 0;
    return Ghw::GetDevice()->GetLightEnable(n, &on) == gfx8::OK && on != 0;
}
inline bool SlotOn(uint32_t slot) { return DeviceOn(kLightFirstDevice + slot); }

class LightTest : public gsystest::GsysTest {
protected:
    void SetUp() override {
        GsysTest::SetUp();
        light_ResetProcess();
        ctrlreg_ResetAll();
        env_Flicker = EnvFlicker{};
        env_InverseTerrainRgb = 0x808080;
        render_View = RenderView{};
        Open();
        gsys_SetCapsMask(0);
        light_ResetAll();
    }
    void TearDown() override {
        light_ResetProcess();
        env_Flicker = EnvFlicker{};
        env_InverseTerrainRgb = 0x808080;
        render_View = RenderView{};
        GsysTest::TearDown();
    }
    // A steady white light of the radius (units) at (x, y, z) units.
    static LightHandle At(int32_t x, int32_t y, int32_t z, int32_t radius = 10, uint32_t colour = 0xFFFFFF) {
        const FixVec p = Units(x, y, z);
        return light_Create(&p, radius * kUnit, colour, 0, 0);
    }
};

}  // namespace lighttest

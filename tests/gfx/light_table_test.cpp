// The light table on the null executor: slots and handles, lives, switches
// and the lights as device lights and shader constants.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/anim.h"
#include "light_fixture.h"

namespace {

using lighttest::kUnit;
using lighttest::LightTest;
using lighttest::Units;

// A byte copy of the whole table, so a refused operation that touches a field of some slot, or the
// counts, shows up in a comparison.
std::vector<uint8_t> TableBytes() {
    const auto* p = reinterpret_cast<const uint8_t*>(&light_Table);
    return std::vector<uint8_t>(p, p + sizeof light_Table);
}

TEST_F(LightTest, ACreateTakesTheHighestFreeSlotBelowTheCount) {
    EXPECT_EQ(At(0, 0, 0), 0x8000u);
    EXPECT_EQ(At(1, 0, 0), 0x8001u);
    EXPECT_EQ(At(2, 0, 0), 0x8002u);
    light_Free(0x8000);
    light_Free(0x8001);
    // The search runs down from the count of 3 and stops at the first free slot, 1, leaving slot 0
    // free and the count unchanged.
    EXPECT_EQ(At(3, 0, 0), 0x8001u);
    EXPECT_EQ(light_Table.count, 3u);
    EXPECT_EQ(light_Table.slots[1].position.x, 3 * kUnit);
    EXPECT_EQ(light_Table.slots[0].flags, 0u);
}

TEST_F(LightTest, ANewLightHoldsItsBoxColourAndLife) {
    const FixVec p = Units(10, -20, 5);
    const LightHandle h = light_Create(&p, 3 * kUnit, 0xAB80FF40, 2, 31);
    const LightSlot& l = light_Table.slots[h & 0x7FFF];
    EXPECT_EQ(l.flags, LIGHT_INUSE);
    // The box is the position plus and minus the radius: 10 - 3 = 7 in x, -20 + 3 = -17 in y, 5 -
    // 3 = 2 in z.
    EXPECT_EQ(l.boxMin.x, 7 * kUnit);
    EXPECT_EQ(l.boxMax.y, -17 * kUnit);
    EXPECT_EQ(l.boxMin.z, 2 * kUnit);
    EXPECT_EQ(l.colour[0], 128.0f / 256.0f);  // the top byte is ignored
    EXPECT_EQ(l.colour[1], 255.0f / 256.0f);
    EXPECT_EQ(l.colour[2], 64.0f / 256.0f);
    EXPECT_EQ(l.intensity, 1.0f);
    EXPECT_EQ(l.life, 31);
    EXPECT_EQ(l.initialLife, 31);
    const FixVec q = Units(0, 0, 0);
    // Moving rebuilds the box from the stored radius; l is a reference into the table and shows
    // the new values.
    light_SetPosition(h, &q);
    EXPECT_EQ(l.boxMax.x, 3 * kUnit);
    EXPECT_EQ(l.radius, 3 * kUnit);
}

TEST_F(LightTest, AFullTableRefusesAndChangesNothing) {
    for (int32_t i = 0; i < kLightSlots; ++i) ASSERT_EQ(At(i % 50, 0, 0), static_cast<uint32_t>(i) | 0x8000u);
    const std::vector<uint8_t> before = TableBytes();
    // A refusal returns 0, which cannot be mistaken for a light because a valid handle has bit 15
    // set.
    EXPECT_EQ(At(0, 0, 0), 0u);
    EXPECT_EQ(TableBytes(), before);
    light_Free(0x8000 | 77);
    EXPECT_EQ(At(0, 0, 0), 0x8000u | 77);
}

// A radius of 0 would divide by zero in the attenuation and both passes.
TEST_F(LightTest, ACreateIsRefusedForNoRadiusOrAnIncapableDevice) {
    const FixVec p = Units(0, 0, 0);
    EXPECT_EQ(light_Create(&p, 0, 0xFFFFFF, 0, 0), 0u);
    EXPECT_EQ(light_Create(&p, -kUnit, 0xFFFFFF, 0, 0), 0u);
    EXPECT_EQ(light_Create(nullptr, kUnit, 0xFFFFFF, 0, 0), 0u);
    struct Case {
        uint32_t CapsSummary::*field;
        uint32_t value;
    };
    for (const Case c : {Case{&CapsSummary::drawPrimTLVertex, 0}, Case{&CapsSummary::dx6Level, 0},
                         Case{&CapsSummary::dx7Level, 0}, Case{&CapsSummary::oldNvDriver, 1}}) {
        // Resets the capability summary first, so a case fails through its own field alone;
        // without it the fields changed by earlier cases would pile up.
        gsys_SetCapsMask(0);
        gsys_Scene.caps.*c.field = c.value;
        EXPECT_EQ(light_Create(&p, kUnit, 0xFFFFFF, 0, 0), 0u);
    }
    EXPECT_EQ(light_Table.count, 0u);
    gsys_SetCapsMask(0);
    EXPECT_EQ(light_Create(&p, 1, 0xFFFFFF, 0, 0), 0x8000u);
}

// Handles come from saved and received object records.
TEST_F(LightTest, EveryOperationIgnoresAHandleThatNamesNoSlot) {
    At(0, 0, 0);
    At(5, 0, 0);
    const std::vector<uint8_t> before = TableBytes();
    const FixVec p = Units(1, 1, 1);
    const AnimColor anim{};
    gfx8::Light light{};
    float a[4], b[4], c[4];
    // These fail in different ways: 0, 1 and 0x7FFF lack bit 15, 0x8000 | 4096 and 0xFFFF name
    // slots not in use, and the last two have bits above the low sixteen, so 0x18000 must not be
    // cut down to slot 0.
    for (const LightHandle h : {0u, 1u, 0x7FFFu, 0x8000u | 4096u, 0xFFFFu, 0x18000u, 0xFFFFFFFFu}) {
        light_Free(h);
        light_SetPosition(h, &p);
        light_SetIntensity(h, 0.0f);
        light_SetFlags(h, 0xFF, 0xFF);
        light_SetAnimColor(h, &anim);
        light_SetOwner(h, reinterpret_cast<const DCB*>(&p), 3);
        light_EnableOne(h);
        EXPECT_EQ(light_BuildParams(h, a, b, c), -1) << h;
        EXPECT_EQ(light_MatchesContext(h), 0) << h;
        light_SetupTerrainPass(h, 1);
        light_SetupTerrainBumpPass(h, 1, nullptr);
        // light_BuildD3DLight also accepts a bare slot index, so 0 and 1 would reach the two live
        // lights; the condition leaves them out.
        if ((h & 0x7FFF) >= 2) {
            EXPECT_EQ(light_BuildD3DLight(h, &light), -1) << h;
        }
        EXPECT_EQ(TableBytes(), before) << h;
    }
}

TEST_F(LightTest, AFadingLightIsFreedByTheTickThatEndsItsLife) {
    struct Case {
        int32_t life;
        int32_t freedBy;  // the tick that frees it; 0 never
    };
    // A positive life counts ticks and the light is freed on the last of them: life 31 at tick 31,
    // life 1 at the first. A life of 0 or less has no end, even for a fading light.
    for (const Case c : {Case{31, 31}, Case{1, 1}, Case{0, 0}, Case{-1, 0}}) {
        light_ResetAll();
        const FixVec p = Units(0, 0, 0);
        const LightHandle h = light_Create(&p, kUnit, 0xFFFFFF, 2, c.life);
        ASSERT_NE(h, 0u);
        for (int32_t tick = 1; tick <= 100; ++tick) {
            light_Tick(env_InverseTerrainRgb);
            const bool freed = light_Table.slots[0].flags == 0;
            EXPECT_EQ(freed, c.freedBy != 0 && tick >= c.freedBy) << "life " << c.life << " tick " << tick;
        }
    }
}

TEST_F(LightTest, TheTickTakesTheTerrainCompensation) {
    light_Tick(0xFF4000);
    // Compensation bytes are divided by 128, so 0x80 would be neutral: 0xFF gives about 1.99 and
    // 0x40 gives 0.5, in red, green, blue order.
    EXPECT_EQ(light_Table.compensation[0], 255.0f / 128.0f);
    EXPECT_EQ(light_Table.compensation[1], 0.5f);
    EXPECT_EQ(light_Table.compensation[2], 0.0f);
}

TEST_F(LightTest, SwitchesOutsideZeroToThreeChangeNothing) {
    light_SetSwitch(4, 0);
    light_SetSwitch(-1, 0);
    light_SetSwitch(2, 0);
    light_SetSwitch(1, 7);
    light_BeginFrame();
    EXPECT_EQ(light_Table.frame, 1u);
    const int32_t want[4] = {65536, 65536, 0, 65536};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(ctrlreg_Values[kCtrlRegLightSwitch0 + i], want[i]) << i;
    // The registers on either side of the four stay 0, so the refused indices -1 and 4 wrote
    // nothing there.
    EXPECT_EQ(ctrlreg_Values[kCtrlRegLightSwitch0 + 4], 0);
    EXPECT_EQ(ctrlreg_Values[kCtrlRegLightSwitch0 - 1], 0);
}

TEST_F(LightTest, TheDeviceLightReachesAQuarterBeyondTheRadius) {
    light_SetColorScale(0x408020);  // 1.0, 2.0, 0.5
    const FixVec p = Units(4, 8, 2);
    const LightHandle h = light_Create(&p, 8 * kUnit, 0x804020, 0, 0);
    light_SetIntensity(h, 0.5f);
    gfx8::Light l{};
    ASSERT_EQ(light_BuildD3DLight(h, &l), 0);
    EXPECT_EQ(l.Type, static_cast<uint32_t>(gfx8::LIGHT_POINT));
    EXPECT_FLOAT_EQ(l.Range, 10.0f);
    EXPECT_FLOAT_EQ(l.Attenuation2, 0.15f);
    EXPECT_EQ(l.Attenuation0, 1.0f);
    EXPECT_EQ(l.Attenuation1, 0.0f);
    // Colour byte over 256, times intensity, times the colour scale byte over 64, times 1.5; red
    // is 0.5 x 0.5 x 1.0 x 1.5 = 0.375.
    EXPECT_FLOAT_EQ(l.Diffuse.r, 0.5f * 0.5f * 1.0f * 1.5f);
    EXPECT_FLOAT_EQ(l.Diffuse.g, 0.25f * 0.5f * 2.0f * 1.5f);
    EXPECT_FLOAT_EQ(l.Diffuse.b, 0.125f * 0.5f * 0.5f * 1.5f);
    EXPECT_EQ(l.Diffuse.a, 0.0f);
    EXPECT_EQ(l.Position.x, -8.0f);  // render (-y, z, x)
    EXPECT_EQ(l.Position.y, 2.0f);
    EXPECT_EQ(l.Position.z, 4.0f);
    EXPECT_EQ(l.Falloff + l.Theta + l.Phi, 0.0f);
    gfx8::Light byIndex{};
    EXPECT_EQ(light_BuildD3DLight(0, &byIndex), 0);
    EXPECT_EQ(byIndex.Range, l.Range);

    float pos[4], col[4], att[4];
    ASSERT_EQ(light_BuildParams(h, pos, col, att), 0);
    // The fourth position component is one over the radius, 1/8.
    EXPECT_FLOAT_EQ(pos[3], 0.125f);
    EXPECT_FLOAT_EQ(col[1], 0.25f);  // no factor 1.5
    EXPECT_EQ(col[3], 1.0f);
    EXPECT_FLOAT_EQ(att[2], 0.15f);
    EXPECT_EQ(att[3], 1.0f);

    light_SetIntensity(h, 0.0005f);
    EXPECT_EQ(light_BuildD3DLight(h, &l), -1);
    EXPECT_EQ(light_BuildParams(h, pos, col, att), -1);
    light_Free(h);
    EXPECT_EQ(light_BuildD3DLight(0, &l), -1);
}

TEST_F(LightTest, EveryFrameDefinesTheLitLightsAndEnablesNone) {
    At(0, 0, 0);
    const LightHandle off = At(1, 0, 0);
    At(2, 0, 0);
    light_SetIntensity(off, 0.0f);
    light_EnableOne(0x8002);
    light_DisableAllD3D();
    rec.ClearLog();
    light_SetAllD3D();
    // Slot i is device light i + 6, since scene lights use the indices below 6; slot 1 is off and
    // is skipped, which leaves 6 and 8.
    EXPECT_CALLS_EXACTLY(Calls(), {gfx8::rec::Op(gfx8::Method::SetLight, {6}),
                                   gfx8::rec::Op(gfx8::Method::SetLight, {8})});
    gfx8::Light l{};
    EXPECT_EQ(Ghw::GetDevice()->GetLight(8, &l), gfx8::OK);
    EXPECT_EQ(l.Position.z, 2.0f);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_FALSE(lighttest::SlotOn(i)) << i;
    light_EnableOne(0x8001);
    EXPECT_TRUE(lighttest::SlotOn(1));
    // Clearing must switch off the device lights too, since the emptied table could no longer name
    // them.
    light_ClearAll();
    EXPECT_FALSE(lighttest::SlotOn(1));
    EXPECT_EQ(light_Table.count, 0u);
}

// Lights at different places flicker out of step: each samples the ring at
// its own offset from the newest value.
TEST_F(LightTest, AFlickeringLightSamplesTheRingAtItsPosition) {
    // Holding i * 256 in entry i makes the sampled register value reveal which entry was read.
    for (int32_t i = 0; i < 256; ++i) env_Flicker.ring[i] = i * 256;
    env_Flicker.newest = 10;
    const AnimColor flicker{kAnimRegister, kCtrlRegFlicker, 0, 0x000000, 0xFFFFFF};
    struct Case {
        FixVec position;
        int32_t index;  // (x >> 14) + (y >> 14) + (z >> 15) + 10, & 255
    };
    // Worked through: 1 + 3 + 2 + 10 = 16; -1 + 10 = 9; -12 + 10 = -2, which the mask wraps to
    // 254; 100 + 100 + 10 = 210.
    for (const Case c : {Case{{0, 0, 0}, 10}, Case{{1 << 14, 3 << 14, 2 << 15}, 16},
                         Case{{-(1 << 14), 0, 0}, 9}, Case{{-(12 << 14), 0, 0}, 254},
                         Case{{100 << 14, 100 << 14, 0}, 210}}) {
        light_ResetAll();
        const LightHandle h = light_Create(&c.position, kUnit, 0xFFFFFF, 0, 0);
        light_SetAnimColor(h, &flicker);
        gfx8::Light l{};
        ASSERT_EQ(light_BuildD3DLight(h, &l), 0);
        // Building the light leaves the ring sample in the flicker register, which is where the
        // animated colour reads it.
        EXPECT_EQ(ctrlreg_Values[kCtrlRegFlicker], c.index * 256) << c.index;
        // Black to white is scaled in integers and truncated: index 16 gives 4096 x 255 >> 16 =
        // 15, so the channel is 15/255.
        const float channel = static_cast<float>((c.index * 256 * 255) >> 16) / 255.0f;
        EXPECT_FLOAT_EQ(l.Diffuse.g, 255.0f / 256.0f * channel * 1.5f) << c.index;
    }
}

}  // namespace

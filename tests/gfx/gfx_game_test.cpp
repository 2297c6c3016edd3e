// What the layer reads of the game, through a record of the test's own:
// the values are the record's, and without a record they are those of a
// game without a world (registers and waves 0, no register written, every
// owner alive, uncarried and visible).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/anim.h"
#include "gfx/face.h"
#include "gfx/gfx_game.h"
#include "light_fixture.h"

namespace {

using lighttest::kUnit;
using lighttest::LightTest;
using lighttest::Units;

// Test lifetime: the game the record describes.
int32_t s_registers[8];
int32_t s_ring[256];
uint32_t s_newest;
int32_t waveAtHalf(const WaveTable*, uint32_t, int32_t) { return 32768; }
int32_t always(const DCB*) { return 1; }
int32_t nowhere(const DCB*, int32_t) { return 0; }

GfxGame TestRecord() {
    GfxGame g;
    g.registers = s_registers;
    g.registerCount = 8;
    g.flickerRegister = 2;
    g.lightSwitchRegister = 4;
    g.sampleWave = waveAtHalf;
    g.flickerRing = s_ring;
    g.flickerNewest = &s_newest;
    g.ownerDead = always;
    g.ownerCarried = always;
    g.ownerPartVisible = nowhere;
    return g;
}

class GameRecord : public LightTest {
protected:
    void SetUp() override {
        LightTest::SetUp();
        gfx_ResetGame();
        std::fill(std::begin(s_registers), std::end(s_registers), 0);
        for (int32_t i = 0; i < 256; ++i) s_ring[i] = i * 256;
        s_newest = 0;
        for (int32_t& r : ctrlreg_Values) r = 0;
    }
    void TearDown() override {
        face_ResetProcess();
        LightTest::TearDown();
    }
    static size_t Glows(int32_t testVisibility) {
        s_vertices = 0;
        light_BuildCoronas(&render_View, testVisibility, [](const WakeVertex*, int32_t n) { s_vertices += n; });
        return static_cast<size_t>(s_vertices);
    }
    static inline int32_t s_vertices = 0;
};

TEST_F(GameRecord, AnimatedValuesReadTheRecordsRegistersAndWavesAndNoneWithoutIt) {
    const AnimValue fromRegister{kAnimRegister, 3, 0, 0, 4};
    const AnimValue pastTheTable{kAnimRegister, 8, 0, 0, 4};
    const AnimValue fromWave{0x21, 0, 10, 0, 4};
    s_registers[3] = 65536;
    ctrlreg_Values[3] = 65536;
    EXPECT_EQ(anim_EvalValue(&fromRegister), 0.0f);
    EXPECT_EQ(anim_EvalValue(&fromWave), 0.0f);
    gfx_InstallGame(TestRecord());
    EXPECT_EQ(anim_EvalValue(&fromRegister), 1024.0f);  // 1.0 of 4, in 256ths
    EXPECT_EQ(anim_EvalValue(&pastTheTable), 0.0f);
    EXPECT_EQ(anim_EvalValue(&fromWave), 512.0f);
}

TEST_F(GameRecord, TheLightsWriteTheirSwitchesAndFlickerIntoTheRecordsTableAndNowhereWithoutIt) {
    const AnimColor flicker{kAnimRegister, 2, 0, 0x000000, 0xFFFFFF};
    const FixVec p = Units(0, 0, 0);
    const LightHandle h = light_Create(&p, kUnit, 0xFFFFFF, 0, 0);
    light_SetAnimColor(h, &flicker);
    gfx8::Light l{};
    light_SetSwitch(1, 0);
    light_BeginFrame();
    ASSERT_EQ(light_BuildD3DLight(h, &l), 0);
    EXPECT_EQ(l.Diffuse.r, 0.0f);  // the flicker register read 0
    EXPECT_TRUE(std::all_of(std::begin(ctrlreg_Values), std::end(ctrlreg_Values), [](int32_t v) { return v == 0; }));

    GfxGame g = TestRecord();
    s_newest = 5;
    gfx_InstallGame(g);
    light_BeginFrame();
    ASSERT_EQ(light_BuildD3DLight(h, &l), 0);
    EXPECT_EQ((std::vector<int32_t>(s_registers, s_registers + 8)),
              (std::vector<int32_t>{0, 0, 5 * 256, 0, 65536, 0, 65536, 65536}));
    EXPECT_GT(l.Diffuse.r, 0.0f);
    // A table too short for all four switches takes those that fit.
    std::fill(std::begin(s_registers), std::end(s_registers), 0);
    g.registerCount = 6;
    gfx_InstallGame(g);
    light_BeginFrame();
    EXPECT_EQ((std::vector<int32_t>(s_registers, s_registers + 8)),
              (std::vector<int32_t>{0, 0, 0, 0, 65536, 0, 0, 0}));
}

TEST_F(GameRecord, OwnersAreAskedThroughTheRecordAndWithoutItAreAliveUncarriedAndVisible) {
    // Two faces, the second nearer the camera; owners the layer never reads.
    char objects[2];
    FaceWords& w = face_Words;
    w.faceCount = 2;
    w.faces[0].owner = reinterpret_cast<DCB*>(&objects[0]);
    w.faces[0].posX = 100 * kUnit;
    w.faces[1].owner = reinterpret_cast<DCB*>(&objects[1]);
    w.faces[1].posX = 10 * kUnit;
    const FixVec at = Units(50, 0, 0);
    const LightHandle h = light_Create(&at, kUnit, 0xFFFFFF, 0, 0);
    light_SetOwner(h, reinterpret_cast<const DCB*>(&objects[0]), 1);
    render_View.forward[0] = 1 << 22;

    face_AssignTargets(0, 0);
    EXPECT_EQ(w.faces[1].targetSlot, 0);  // nearest first
    EXPECT_EQ(w.faces[0].targetSlot, 1);
    EXPECT_EQ(Glows(1), 18u);
    gfx_InstallGame(TestRecord());
    face_AssignTargets(0, 0);
    EXPECT_EQ(w.faces[0].targetSlot, 0);  // both carried: equally far, in slot order
    EXPECT_EQ(w.faces[1].targetSlot, 1);
    EXPECT_EQ(Glows(1), 0u);
    EXPECT_EQ(Glows(0), 18u);
}

}  // namespace

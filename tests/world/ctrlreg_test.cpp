// The control registers and the part kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world_fake_fixture.h"

namespace {

using CtrlReg = WorldTest;

// Pins two tables through their look-ups: the control registers and the part kinds. Names lead to
// indexes and indexes lead back, but a bad input is answered differently on each path: a register
// index out of range gives null, an unknown register name gives index 0, and a bad part kind index
// gives the record at 0. The register values are shared globals that ctrlreg_ResetAll zeroes,
// while the handles in the part kinds outlast that call and are cleared by world_Reset.
TEST_F(CtrlReg, TheSixtyNineNamesStandInTheirPlaces) {
    const std::vector<std::string> names = {
        "LOD_FRAC", "LOD_FADE_IN", "LOD_FADE_OUT", "AUDIO_BEAT", "HUD_HEALTH", "HUD_MANA", "HUD_COMPASS",
        "WPN_TRIGGER", "WPN_HAMMER", "FLICKER", "SWING", "TALK", "DEATH", "ORG_GUNPITCH", "DOOR_00",
        "DOOR_01", "DOOR_02", "DOOR_03", "DOOR_04", "DOOR_05", "DOOR_06", "DOOR_07", "DOOR_08", "DOOR_09",
        "DOOR_10", "DOOR_11", "DOOR_12", "DOOR_13", "DOOR_14", "DOOR_15", "UPL_INTENSITY", "LIGHTSWITCH0",
        "LIGHTSWITCH1", "LIGHTSWITCH2", "LIGHTSWITCH3", "PARTICLE_ALPHA", "PARTICLE_RGB", "HELO_REAR_GEAR",
        "HELO_GEARDOORS", "HELO_GEAR", "HELO_GEARB", "HELO_BAYDOORS", "HELO_PCANOPY", "HELO_CPCANOPY",
        "HELO_ROTOR", "HELO_TAILROTOR", "HELO_PILOTYAW", "HELO_PILOTPITCH", "HELO_CPILOTYAW",
        "HELO_CPILOTPITCH", "HELO_GUNYAW", "HELO_GUNPITCH", "EWEAP_GUNYAW", "EWEAP_GUNPITCH", "WEAP_SPIN",
        "TRACER_SCALE", "TRACER_WIDTH", "VEHICLE_WHEELS", "VEHICLE_STEERING", "VEHICLE_GUNYAW",
        "VEHICLE_GUNPITCH", "OBJECT_DESTROY", "OBJECT_DESTROY01", "OBJECT_DESTROY02", "OBJECT_DESTROY03",
        "OBJECT_DESTROY04", "OBJECT_DESTROY05", "VEHICLE_SPECIAL1", "VEHICLE_SPECIAL2"};
    ASSERT_EQ(static_cast<int32_t>(names.size()), kCtrlRegCount);
    for (int32_t i = 0; i < kCtrlRegCount; ++i) {
        EXPECT_EQ(ctrlreg_GetName(i), names[static_cast<size_t>(i)]);
        EXPECT_EQ(ctrlreg_FindIndex(names[static_cast<size_t>(i)].c_str()), i);
    }
    EXPECT_EQ(ctrlreg_GetName(kCtrlRegCount), nullptr);
    EXPECT_EQ(ctrlreg_GetName(-1), nullptr);
}

// Index 0 is both LOD_FRAC's own place and the answer for a miss, so a caller cannot tell the two
// apart from the result. HUD_HEALT and HUD_HEALTHX, one character short and one long, must not
// reach HUD_HEALTH at 4.
TEST_F(CtrlReg, NamesMatchWholeAndIgnoringCaseAndAnUnknownNameIsTheFirstRegister) {
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = {
        {"hud_health", 4}, {"Hud_Health", 4}, {"LOD_FRAC", 0}, {"HUD_HEALT", 0}, {"HUD_HEALTHX", 0},
        {"", 0}, {nullptr, 0}, {"object_destroy05", 66}, {"DOOR_15", 29},
        {"A_NAME_OF_THIRTYONE_CHARACTERS_", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ctrlreg_FindIndex(c.name), c.index) << (c.name ? c.name : "(none)");
    EXPECT_EQ(std::string(ctrlreg_GetName(kCtrlRegObjectDestroy)), "OBJECT_DESTROY");
}

TEST_F(CtrlReg, ResetAllZeroesEveryValue) {
    // The values start at 1 to kCtrlRegCount, none of them zero, so a register the reset passed
    // over would show.
    for (int32_t i = 0; i < kCtrlRegCount; ++i) ctrlreg_Values[i] = i + 1;
    ctrlreg_ResetAll();
    for (int32_t v : ctrlreg_Values) EXPECT_EQ(v, 0);
}

TEST_F(CtrlReg, PartKindsByNameAndByIndex) {
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = {{"WHEEL", 1}, {"wheel", 1}, {"HULL", 0}, {"BOULDER", 0}, {"", 0},
                 {"chunksf_m", 11}, {"ROCK_L", 7}};
    for (const Case& c : cases) EXPECT_EQ(partkind_FindIndex(c.name), c.index) << c.name;
    const PartKind* wheel = partkind_GetRecord(1);
    EXPECT_STREQ(wheel->name, "WHEEL");
    EXPECT_FLOAT_EQ(wheel->spinMax, 14.0f);
    EXPECT_EQ(wheel->count, 48);
    EXPECT_EQ(wheel->flag, 1);
    EXPECT_STREQ(partkind_GetRecord(11)->name, "CHUNKSF_M");
    // 12 is the index just past CHUNKSF_M at 11. The pointers are compared, so the fallback must
    // be record 0 itself and not a copy of it.
    for (int32_t bad : {-1, 12, 1000}) EXPECT_EQ(partkind_GetRecord(bad), partkind_GetRecord(0)) << bad;
    // The handles are the debris code's: kept until the process reset.
    partkind_GetRecord(2)->handles[0] = 9;
    ctrlreg_ResetAll();
    EXPECT_EQ(partkind_GetRecord(2)->handles[0], 9u);
    world_Reset();
    EXPECT_EQ(partkind_GetRecord(2)->handles[0], 0u);
}

}  // namespace

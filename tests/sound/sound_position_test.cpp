// Positional sound: plays at a point (range per axis and by distance in 64
// bits, the sight lines, the azimuth, the effects level), without one, late
// by the travel time; the listener's velocity; the ramp; the Doppler
// factor; the mission load and unload; the music script's random numbers.
#include <filesystem>
#include <fstream>
#include <string>

#include "combat/combat.h"
#include "mission/mission.h"
#include "sound/sound_radio.h"
#include "sound_game_fixture.h"
#include "testkit/scratch.h"

namespace {

using SoundPosition = SoundGameTest;

TEST_F(SoundPosition, AnEntryFiftyUnitsLeftPlaysAtItsFadedLevelsToTheLeft) {
    load({game_Entry("e", {game_Layer({game_Member(0, 200, 255)})})});
    const FixVec left = game_Units(0, 50);
    EXPECT_EQ(sound_PlayAt(entry("e"), &left), 1);
    const std::vector<HeardVoice> v = heard();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].volume, 49);
    EXPECT_EQ(v[0].effect, 254);
    EXPECT_EQ(v[0].azimuth, 64);
    EXPECT_FALSE(v[0].loops);
}

TEST_F(SoundPosition, TheAzimuthFollowsTheDirectionFromTheListenersHeading) {
    // Layer range 0: the voice takes the caller's volume and only the azimuth varies.
    load({game_Entry("e", {game_Layer({game_Member(0)}, 0x7, 0)})});
    struct Case {
        FixVec pos;
        BinAngle heading;
        int azimuth;
    };
    const Case cases[] = {
        {game_Units(10, 0), 0, 0},        {game_Units(0, 10), 0, 64},         {game_Units(-10, 0), 0, 128},
        {game_Units(0, -10), 0, 192},     {game_Units(0, 10), 0x40000000, 0},  // facing +y
        {FixVec{0x4000, -0x4000, 10 << 16}, 0, 0},                              // within a quarter unit: above
        {FixVec{0x4001, 0, 0}, 0, 0},     {FixVec{0, 0x4001, 0}, 0, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y << " heading " << c.heading);
        sound_Listener.heading = c.heading;
        audio_StopAll();
        ASSERT_EQ(sound_PlayAt(entry("e"), &c.pos), 1);
        ASSERT_EQ(heard().size(), 1u);
        EXPECT_EQ(heard()[0].azimuth, c.azimuth);
    }
}

TEST_F(SoundPosition, BlockedSightLinesLengthenTheDistanceFromThePlayerToTheSource) {
    // Range 50 (entry and layer), 40 units ahead: heard at 40, not at 60 or 80.
    load({game_Entry("e", {game_Layer({game_Member(0)}, 0x6, 50)}, 50)});
    DCB player{}, source{};
    player_LocalObject = &player;
    struct Case {
        int32_t level, raised;
        int voices;
    };
    const Case cases[] = {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    const FixVec pos = game_Units(40, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " raised " << c.raised);
        audio_StopAll();
        los_ResetFake();
        los_Fake.levelClear = c.level;
        los_Fake.raisedClear = c.raised;
        EXPECT_EQ(sound_PlayAtObject(entry("e"), &pos, &source), c.voices);
        EXPECT_EQ(los_Fake.tests, 2);
        EXPECT_EQ(los_Fake.lastObserver, &player);
        EXPECT_EQ(los_Fake.lastTarget, &source);
        EXPECT_EQ(los_Fake.lastMode, 0);
    }
    // With range 100 a blocked first line makes 40 units sound as 60.
    sndtrig_FreeBank(&sound_GameBank);
    load({game_Entry("f", {game_Layer({game_Member(0)}, 0x6, 100)})});
    audio_StopAll();
    los_Fake.levelClear = 0;
    los_Fake.raisedClear = 1;
    ASSERT_EQ(sound_PlayAt(entry("f"), &pos), 1);
    // The caller's 254 through the member's 255 is 254.
    const uint32_t g = sndtrig_DistanceGains(int64_t{60} << 16, int64_t{100} << 16, 254, 255);
    EXPECT_EQ(heard()[0].volume, static_cast<int>(g >> 8));
    player_LocalObject = nullptr;
}

TEST_F(SoundPosition, RangesAreComparedPerAxisThenByDistanceInSixtyFourBits) {
    load({game_Entry("near", {game_Layer({game_Member(0)}, 0x6, 0)}, 100),
          game_Entry("far", {game_Layer({game_Member(0)}, 0x6, 0)}, 40000)});
    struct Case {
        const char* name;
        FixVec pos;
        int voices;
    };
    const Case cases[] = {
        {"near", game_Units(0, 0, 101), 0},      // one axis past the range
        {"near", game_Units(80, 70), 0},         // each axis inside, the distance past it
        {"near", game_Units(100, 0), 1},         // at the range
        {"far", game_Units(32767, 0), 1},        // ranges of 32,768 units and more stay positive
        {"far", FixVec{INT32_MAX, 0, 0}, 1},
        {"far", FixVec{INT32_MAX, INT32_MIN, 0}, 0},  // 65,536 units on each axis: past 40,000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.pos.x << "," << c.pos.y << "," << c.pos.z);
        audio_StopAll();
        sound_Listener.pos = FixVec{0, 0, 0};
        if (c.pos.y == INT32_MIN) sound_Listener.pos = FixVec{0, INT32_MAX, 0};
        EXPECT_EQ(sound_PlayAt(entry(c.name), &c.pos), c.voices);
    }
    EXPECT_EQ(sound_GetRange(entry("far")), int64_t{40000} << 16);
    EXPECT_EQ(sound_GetRange(nullptr), 0);
}

TEST_F(SoundPosition, PlaysScaleByTheEffectsLevelAndNeedLocalOutput) {
    load({game_Entry("e", {game_Layer({game_Member(0)}, 0x7, 0)})});
    const FixVec here = game_Units(1, 0);
    sound_SetLevels(128, 300);
    EXPECT_EQ(sound_DialogueLevel, 255u);
    ASSERT_EQ(sound_Play2D(entry("e")), 1);
    EXPECT_EQ(heard()[0].volume, 128);
    audio_StopAll();
    ASSERT_EQ(sound_PlayAtVolume(entry("e"), &here, 200), 1);
    EXPECT_EQ(heard()[0].volume, (128 * 200) >> 8);
    audio_StopAll();
    mp_LocalOutput = 0;
    EXPECT_EQ(sound_Play2D(entry("e")), 0);
    EXPECT_EQ(sound_PlayAt(entry("e"), &here), 0);
    sound_PlayAtDelayed(entry("e"), &here, nullptr);
    EXPECT_TRUE(heard().empty());
    // The mission script's sound plays on a dedicated host too.
    EXPECT_EQ(sound_PlayWithDistance(entry("e"), 0, 64), 1);
    EXPECT_EQ(heard()[0].azimuth, 64);
    mp_LocalOutput = 1;
    EXPECT_EQ(sound_Play2D(nullptr), 0);
    EXPECT_EQ(sound_PlayAt(nullptr, &here), 0);
    EXPECT_EQ(sound_PlayWithDistance(nullptr, 0, 0), 0);
}

TEST_F(SoundPosition, FarSoundsWaitTheirTravelTime) {
    load({game_Entry("e", {game_Layer({game_Member(0)}, 0x6, 0)}, 1000)});
    struct Case {
        int32_t units;
        int ticks;  // steps until it plays; 0 at once, -1 never
    };
    const Case cases[] = {{330, 15}, {30, 1}, {29, 0}, {1001, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        audio_StopAll();
        const FixVec pos = game_Units(c.units, 0);
        sound_PlayAtDelayed(entry("e"), &pos, nullptr);
        int at = heard().empty() ? -1 : 0;
        for (int t = 1; t <= 40 && at < 0; ++t) {
            sound_TickDelayed();
            if (!heard().empty()) at = t;
        }
        EXPECT_EQ(at, c.ticks);
    }
    // The 129th waiting sound is dropped.
    audio_StopAll();
    const FixVec pos = game_Units(330, 0);
    for (uint32_t i = 0; i < kSoundDelayedSlots + 1; ++i) sound_PlayAtDelayed(entry("e"), &pos, nullptr);
    for (const SoundDelayed& s : sound_Delayed) EXPECT_EQ(s.inUse, 1u);
    for (int t = 0; t < 15; ++t) sound_TickDelayed();
    for (const SoundDelayed& s : sound_Delayed) EXPECT_EQ(s.inUse, 0u);
    // A speed of sound under one unit a second plays at once.
    audio_StopAll();
    sound_SpeedOfSound = 0x8000;
    sound_PlayAtDelayed(entry("e"), &pos, nullptr);
    EXPECT_EQ(heard().size(), 1u);
}

TEST_F(SoundPosition, TheListenersVelocityIsItsChangeOverTheStepsSinceTheLastUpdate) {
    struct Step {
        int32_t frame;
        FixVec pos;
        FixVec velocity;  // after the call
        FixVec stored;
    };
    const Step steps[] = {
        {0, game_Units(5, 5, 5), {0, 0, 0}, {0, 0, 0}},                    // no step yet: nothing stored
        {1, game_Units(1, 0, 0), {0, 0, 0}, game_Units(1, 0, 0)},          // the first: no velocity
        {3, FixVec{0x20000, 0x10000, 0}, {0x8000, 0x8000, 0}, FixVec{0x20000, 0x10000, 0}},  // over 2 steps
        {3, FixVec{0x30000, 0x10000, 0}, {0x8000, 0x8000, 0}, FixVec{0x30000, 0x10000, 0}},  // same step: kept
        {4, FixVec{0x30000, 0x10000, -0x8000}, {0, 0, -0x8000}, FixVec{0x30000, 0x10000, -0x8000}},
        {5, FixVec{0x30000, 0x40000, -0x8000}, {0, 0, 0}, FixVec{0x30000, 0x40000, -0x8000}},  // a jump in y
        {6, FixVec{0x30000, 0x40000, 0x20000}, {0, 0, 0}, FixVec{0x30000, 0x40000, 0x20000}},  // a jump in z
        {7, FixVec{0x30000 - 105703, 0x40000, 0x20000}, {-105703, 0, 0}, FixVec{0x30000 - 105703, 0x40000, 0x20000}},
        {3, FixVec{0, 0, 0}, {0, 0, 0}, FixVec{0, 0, 0}},  // the counter set back: no velocity
        {4, FixVec{0x8000, 0, 0}, {0x8000, 0, 0}, FixVec{0x8000, 0, 0}},  // measured from step 3 again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        gameloop_FrameCount = s.frame;
        sound_SetListener(s.pos.x, s.pos.y, s.pos.z, 0x1234, 9);
        EXPECT_EQ(sound_Listener.velocity.x, s.velocity.x);
        EXPECT_EQ(sound_Listener.velocity.y, s.velocity.y);
        EXPECT_EQ(sound_Listener.velocity.z, s.velocity.z);
        EXPECT_EQ(sound_Listener.pos.x, s.stored.x);
        EXPECT_EQ(sound_Listener.pos.y, s.stored.y);
        EXPECT_EQ(sound_Listener.pos.z, s.stored.z);
    }
    EXPECT_EQ(sound_Listener.heading, 0x1234u);
    EXPECT_EQ(sound_Listener.word5, 9u);
}

TEST(SoundRamp, ClampsToItsEndsAndWritesNothingForAnEmptySpan) {
    struct Case {
        int32_t x, x0, x1, y0, y1, want;
    };
    const Case cases[] = {
        {50, 0, 100, 0x10000, 0x20000, 0x18000}, {150, 0, 100, 0x10000, 0x20000, 0x20000},
        {-5, 0, 100, 0x10000, 0x20000, 0x10000}, {1, 0, 3, 0, -10, -3},  // toward zero
        {50, 100, 100, 1, 2, 7},                 {50, 200, 100, 1, 2, 7},  // x0 >= x1: unchanged
        {-50, -100, 0, 10, 20, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " in " << c.x0 << ".." << c.x1);
        int32_t out = 7;
        sound_RampValue(&out, c.x, c.x0, c.x1, c.y0, c.y1);
        EXPECT_EQ(out, c.want);
    }
}

TEST(SoundDoppler, TheRateFollowsTheClosingSpeedHeldWithinHalfTheSpeedOfSound) {
    sound_ResetAll();
    struct Case {
        const char* what;
        FixVec source, vs, vl;
        uint32_t want;
    };
    const FixVec none{0, 0, 0};
    const Case cases[] = {
        {"approaching at 0.5", game_Units(100, 0), FixVec{-0x8000, 0, 0}, none, 71692},
        {"receding at 0.5", game_Units(100, 0), FixVec{0x8000, 0, 0}, none, 59379},
        {"the listener approaching", game_Units(100, 0), none, FixVec{0x8000, 0, 0}, 71692},
        {"the listener receding on y", game_Units(0, 100), none, FixVec{0, -0x8000, 0}, 59379},
        {"approaching on z at 3", game_Units(0, 0, 100), FixVec{0, 0, -0x30000}, none, 98304},
        {"receding at 3", game_Units(100, 0), FixVec{0x30000, 0, 0}, none, 32768},
        {"both moving together", game_Units(100, 0), FixVec{0x8000, 0, 0}, FixVec{0x8000, 0, 0}, 65536},
        {"nothing moves", game_Units(100, 0), none, none, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t rate = 65536;
        const FixVec listener{0, 0, 0};
        sound_ApplyDoppler(&rate, &listener, &c.vl, &c.source, &c.vs);
        EXPECT_EQ(rate, c.want);
    }
}

TEST(SoundScriptRandom, DrawsFromItsOwnStateWithinTheBounds) {
    sound_ResetAll();
    std::vector<int32_t> got;
    for (int i = 0; i < 5; ++i) got.push_back(sndtrig_GGRnd(1, 6));
    EXPECT_EQ(got, (std::vector<int32_t>{1, 6, 1, 4, 3}));
    EXPECT_EQ(sndtrig_GGRnd(3, 3), 3);
    EXPECT_EQ(sndtrig_GGRnd(1, 0), 1);
    EXPECT_EQ(sndtrig_GGRnd(INT32_MIN, INT32_MAX), INT32_MIN);  // b - a + 1 wraps to 0
    for (int i = 0; i < 100; ++i) {
        const int32_t r = sndtrig_GGRnd(-2, 2);
        EXPECT_TRUE(r >= -2 && r <= 2) << r;
    }
    sound_ResetAll();
    EXPECT_EQ(sndtrig_GGRnd(1, 6), 1);
}

// The mission load and unload through the file manager in a folder of their own.
TEST_F(SoundPosition, TheMissionLoadResolvesTheNamedSlotsAndHandsTheDialogFileOn) {
    ScratchFolder scratch("soundgame");
    LwfBank b;
    LwfData d;
    d.name = "tone0";
    d.image = lwfwrite_Tone(440, 100);
    b.data.push_back(d);
    b.entries = {game_Entry("thunder", {game_Layer({game_Member(0)}, 0x46)}),
                 game_Entry("WING_ROGER", {game_Layer({game_Member(0)})}),
                 game_Entry("EXPLO_SHIP_SM", {game_Layer({game_Member(0)})})};
    const std::vector<uint8_t> file = lwfwrite_Write(b);
    std::ofstream("kuvgame.lwf", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    std::ofstream("m07.dbf") << "dialog";
    std::strcpy(mission_Name, "m07.bms");
    sound_SpeedOfSound = 1;
    sound_Delayed[3].inUse = 1;
    sound_Radio.count = 2;
    EXPECT_EQ(sound_LoadSoundSets("kuvgame.lwf", "ckuvnew.lwf"), 0);
    EXPECT_EQ(sound_GameBankLoaded, 1);
    EXPECT_EQ(sound_SecondBankLoaded, 0);
    EXPECT_EQ(sound_SpeedOfSound, 330 << 16);
    EXPECT_EQ(sound_Delayed[3].inUse, 0u);
    EXPECT_EQ(sound_Radio.count, 0u);
    EXPECT_EQ(sound_Entries[kSndThunder], &sound_GameBank.entries[0]);
    EXPECT_EQ(sound_Entries[kSndWingRoger], &sound_GameBank.entries[1]);
    EXPECT_EQ(sound_Entries[kSndExploShipSm], &sound_GameBank.entries[2]);
    EXPECT_EQ(sound_Entries[kSndExploShipSm2], &sound_GameBank.entries[2]);
    EXPECT_EQ(sound_Entries[kSndToStand], nullptr);
    ASSERT_EQ(dlg_Fake.count, 4);
    EXPECT_STREQ(dlg_Fake.call[0], "dlg_LoadDefs(m07.dbf)");
    EXPECT_STREQ(dlg_Fake.call[1], "dlg_SetFrameRate(62)");
    EXPECT_EQ(dlg_Fake.volumeHook, &sound_DialogVolumeHook);
    EXPECT_EQ(dlg_Fake.textHook, &sound_DialogTextHook);

    // The restart stops the voices, releases the samples and keeps the bank.
    ASSERT_EQ(sound_Play2D(sound_Entries[kSndThunder]), 1);
    ASSERT_NE(sound_GameBank.data[0].sample, nullptr);
    dlg_ResetFake();
    sound_StopAndUnload();
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(sound_GameBank.data[0].sample, nullptr);
    EXPECT_EQ(sound_GameBank.loaded, 1);
    ASSERT_EQ(dlg_Fake.count, 1);
    EXPECT_STREQ(dlg_Fake.call[0], "dlg_ReleaseFinishedSounds");
    EXPECT_EQ(sound_Play2D(sound_Entries[kSndThunder]), 1);  // loads its sample again
    sound_StopAndUnloadOnExit();
    ASSERT_EQ(dlg_Fake.count, 3);
    EXPECT_STREQ(dlg_Fake.call[2], "dlg_Unload");

    // A dialog file the manager refuses gets no time base and no hooks.
    dlg_ResetFake();
    dlg_Fake.loadResult = 0;
    sound_LoadSoundSets("kuvgame.lwf", "ckuvnew.lwf");
    ASSERT_EQ(dlg_Fake.count, 1);
    EXPECT_STREQ(dlg_Fake.call[0], "dlg_LoadDefs(m07.dbf)");
    EXPECT_EQ(dlg_Fake.volumeHook, nullptr);

    // Without a dialog file the dialog manager is not asked; a mission
    // without the game bank has empty slots.
    sndtrig_FreeBank(&sound_GameBank);
    std::filesystem::remove("m07.dbf");
    std::filesystem::remove("kuvgame.lwf");
    dlg_ResetFake();
    sound_LoadSoundSets("kuvgame.lwf", "ckuvnew.lwf");
    EXPECT_EQ(dlg_Fake.count, 0);
    EXPECT_EQ(sound_GameBankLoaded, 0);
    EXPECT_EQ(sound_Entries[kSndThunder], nullptr);
    EXPECT_EQ(sound_Play2D(sound_Entries[kSndThunder]), 0);
    mission_Name[0] = 0;
}

// The game folder's kuvgame.lwf, as the build writes it, gives every named
// sound an entry the game can play.
TEST_F(SoundPosition, TheGameFoldersBankResolvesEveryNamedSound) {
    const std::filesystem::path bank = std::filesystem::path(KESTREL_GAME_DIR) / "kuvgame.lwf";
    ASSERT_TRUE(std::filesystem::exists(bank)) << bank;
    ScratchFolder scratch("soundgame");
    std::filesystem::copy_file(bank, "kuvgame.lwf");
    mission_Name[0] = 0;
    sound_LoadSoundSets("kuvgame.lwf", "ckuvnew.lwf");
    ASSERT_EQ(sound_GameBankLoaded, 1);
    for (const SoundNamedSlot& n : sound_NamedSlots) {
        SCOPED_TRACE(n.name);
        ASSERT_NE(sound_Entries[n.slot], nullptr);
        EXPECT_STRCASEEQ(sound_Entries[n.slot]->name, n.name);
        audio_StopAll();
        EXPECT_GE(sound_Play2D(sound_Entries[n.slot]), 1);
    }
}

}  // namespace

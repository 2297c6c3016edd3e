// The mission load on the real subsystems (the graphics layer's null
// executor behind the recorder, the terrain writer's sample set, a mission
// file from the mission writer) with its unbuilt neighbours recording their
// calls, on a clock of the test's own: the progress steps and neighbour
// calls of a full single-player load, a restart in place through the Game
// Loop, a client's join stages, a dedicated host, the critical-error
// abandon, Escape, the saves, the countdown, the HUD colours, the seeds,
// outside names and the saved games that entering the Game Loop deletes.
#include "mission/mission_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fakes/load_fake.h"
#include "fnt0_file.h"
#include "gfx/image.h"
#include "frontend/frontend.h"
#include "ghw_fixture.h"
#include "gfx/font.h"
#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "hud/canvas.h"
#include "mission/demo.h"
#include "mission/events.h"
#include "mission/gameloop_draw.h"
#include "mission/loading.h"
#include "mission/mission.h"
#include "mkbms/bms_write.h"
#include "mkdemo/demo_write.h"
#include "mkimage/tga_write.h"
#include "mkterrain/terrain_write.h"
#include "platform/gfx8/core/core.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/msgline.h"
#include "runtime/game/process_reset.h"
#include "runtime/game/replay.h"
#include "runtime/game/state_runner.h"
#include "runtime/game_flags.h"
#include "runtime/key_state.h"
#include "runtime/math_fixed.h"
#include "runtime/mem.h"
#include "runtime/sys_clock.h"
#include "runtime/sys_mouse.h"
#include "session/mission_stats.h"
#include "session/session.h"
#include "terrain/polytrn_life.h"
#include "world/dcb.h"
#include "world/dcb_effects.h"
#include "testkit/heaps.h"

using namespace gfx8::rec;

namespace {

// Every read of the clock advances it by 300 ms, so that every progress
// call redraws, and notes the loading screen's step: the steps set appear
// in order between the reads.
uint32_t s_now = 100000;
std::vector<int32_t> s_steps;
std::vector<uint32_t> s_sleeps;
// Set: every read of the clock presses a key (the continue screen's wait).
bool s_pressOnTick = false;
uint32_t tick() {
    if (s_pressOnTick) key_Down(' ', 0);
    if (s_steps.empty() || s_steps.back() != loading_Screen.step) s_steps.push_back(loading_Screen.step);
    s_now += kLoadingRedrawMs;
    return s_now;
}
const SysClock kClock{tick, [](uint32_t ms) { s_sleeps.push_back(ms); }};

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutText(std::vector<uint8_t>& header, size_t at, const char* text) {
    std::memcpy(&header[at], text, std::strlen(text) + 1);
}

class MissionLoadTest : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        process_Reset();
        GhwTest::SetUp();
        heaps = std::make_unique<GlobalHeaps>(0x2000000, 0x200000, 0x100000);
        ASSERT_TRUE(heaps->ok);
        dcb_AllocArrays();
        gamecfg_Config.shadow_quality = 0;  // no shadow map: the null executor fills it slowly
        before = sys_SetClock(&kClock);
        s_steps.clear();
        s_sleeps.clear();
        s_pressOnTick = false;
        load_ResetFake();
        TerrainSet set;
        ASSERT_TRUE(terrain_MakeSet(1, "default", &set));
        for (const auto& [name, bytes] : set) WriteFile(name, bytes);
        WriteMission(0, 0);
        WritePicture("loadscrn.pcx");
        std::snprintf(mission_Name, sizeof mission_Name, "m01.bms");
        Open(1024, 768);
        canvas_Main.width = 1024;
        canvas_Main.height = 768;
    }
    void TearDown() override {
        sys_SetClock(before);
        // The mission's teardown, as leaving the Game Loop runs it, before
        // the device goes.
        Vavova_Vavar();
        dcb_FreeArrays();
        GhwTest::TearDown();
        process_Reset();
        heaps.reset();
    }
    // The mission file on the sample terrain; its header's flags and the
    // saves byte as given.
    static void WriteMission(uint32_t flags, uint8_t saves) {
        BmsWriteMission m;
        ASSERT_EQ(bmswrite_Parse("name Test mission\nversion 17\n", &m), "");
        PutText(m.header, 68, "sample");
        PutText(m.header, 220, "sample");
        std::memcpy(&m.header[136], &flags, 4);
        m.header[200] = saves;
        WriteFile("m01.bms", bmswrite_Write(m));
    }
    static void WritePicture(const char* name) {
        ImageDesc d;
        img_InitImage(&d);
        img_CreateBlank(&d, 8, 8);
        ASSERT_EQ(img_SavePcx(&d, name), kImgOk);
        img_FreeImage(&d);
    }
    // The progress steps seen, without the step before the load.
    static std::vector<int32_t> Steps() {
        std::vector<int32_t> steps = s_steps;
        if (steps.empty() || steps.back() != loading_Screen.step) steps.push_back(loading_Screen.step);
        if (!steps.empty() && steps.front() == 0) steps.erase(steps.begin());
        return steps;
    }
    static bool Called(const std::string& call) {
        const auto& c = load_Fake.calls;
        return std::find(c.begin(), c.end(), call) != c.end();
    }
    size_t Frames() const {
        size_t n = 0;
        for (const Entry& e : Calls())
            if (e.method == gfx8::Method::Present) ++n;
        return n;
    }
    std::unique_ptr<GlobalHeaps> heaps;
    const SysClock* before = nullptr;
};

std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> r;
    for (int32_t i = from; i <= to; ++i) r.push_back(i);
    return r;
}

std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(MissionLoadTest, AFullSinglePlayerLoadShowsItsStepsAndCallsItsNeighboursInOrder) {
    mission_LoadSettings.hudColour = 3;
    // The streams as the step after the seeds finds them.
    static uint32_t draws[3];
    math_SeedRandom1(1);
    math_SeedRandom2(2);
    math_SeedRandom4(4);
    load_Fake.observer = [](const std::string& call) {
        if (call != "plrsave_BuildMpDescription") return;
        draws[0] = math_Random1();
        draws[1] = math_Random2();
        draws[2] = math_Random4();
    };
    Zeziza_Duzid(0);
    math_SeedRandom1(kLoadSeedStream1);
    math_SeedRandom2(kLoadSeedStream2);
    math_SeedRandom4(kLoadSeedStream4);
    EXPECT_EQ(draws[0], math_Random1());
    EXPECT_EQ(draws[1], math_Random2());
    EXPECT_EQ(draws[2], math_Random4());
    for (int32_t i = 0; i < game_CountCriticalErrors(); ++i) ADD_FAILURE() << game_FormatCriticalError(i);
    EXPECT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_EQ(state_Pending(), nullptr);
    EXPECT_EQ(gameloop_Draw.missionRunning, 1);
    EXPECT_EQ(Steps(), Join({Range(1, 5), {10, 25, 20}, Range(26, 40), {45, 50, 70}, Range(72, 80), {82},
                             Range(84, 87), {90, 95, 100}}));
    const std::vector<std::string> golden = {
        "client_FreeLists", "server_ResetMissionLists", "server_SetMissionRunning(0)",
        "plrsave_BuildMpDescription", "hud_SetFriendlyTagMode(1)", "score_ResetRecord",
        "client_SizeHostPlayerList", "particle_LoadStockEffects", "server_ClearCachePlayerWeapons",
        "weather_SetSun(0,0)",
        "ainode_Reset", "ainode_LoadForMission", "ainode_InitPathSearch", "client_FlushSends",
        "farp_SetupItems", "ai_ResetData", "powerup_LoadDefs", "sky_LoadModels", "disturb_Reset", "hud_LoadDefs",
        "farp_LoadLayout", "wingman_Load", "burn_Reset", "optics_ChooseTargetSizes", "scar_SetupArena",
        "client_FlushSends", "client_FlushSends", "server_ClearHostCounters", "client_ResetOverlayState",
        "client_FlushSends", "overlay_MakeMissionTitle", "water_MakeNoise", "hud_CreateTargets",
        "cine_CreateRenderTarget(512,256)", "client_FlushSends", "client_FlushSends", "water_LoadResources",
        "scar_LoadTextures", "hud_LoadResources", "farp_LoadIcons",
        "optics_LoadResources", "client_FlushSends", "client_SendMissionCheck", "mission_RunStartEvents",
        "server_StartMission", "score_ResetRecord", "client_ClearPendingRecord",
        "server_CacheAllPlayerWeapons", "hud_FindMfdNodes", "cmap_Reset", "server_SetMissionRunning(1)",
        "server_CountMissionUnits", "cine_LoadMissionCin", "cine_ResetClock", "powerup_BindObjects",
        "rescue_ClearSlots", "scene_ResetTraversal", "server_BuildSpawnLists", "save_ShowLoadFailure"};
    EXPECT_EQ(load_Fake.calls, golden);
    EXPECT_TRUE(HasLogged("Zeziza_Duzid()"));
    EXPECT_TRUE(HasLogged("Mission:\"m01.bms\" - \"\" - \"\" - \"\""));
    // The HUD's colour by the option, and its three words.
    EXPECT_EQ(hud_Colour, 0xFFA0C0FFu);
    EXPECT_EQ(hud_Words[0], 0x0000FF00u);
    EXPECT_EQ(hud_Words[1], 0x41018101u);
    EXPECT_EQ(hud_Words[2], 0x1E093309u);
    EXPECT_EQ(mission_Countdown, -1);
    EXPECT_EQ(loadscreen_Image, nullptr);
    // Without the configuration's or the player's asking: every graphics
    // feature, full-size textures, the start-up input devices.
    EXPECT_EQ(gsys_Scene.capsMask, 0u);
    EXPECT_EQ(gpm_Options.texQuality, 0u);
    EXPECT_EQ(input_DeviceMask, kInputDevicesStart);
}

// What the configuration and the player's settings ask of the load, what
// it clears of the last mission, and the continue screen's pointer.
TEST_F(MissionLoadTest, TheSettingsChooseTheFeaturesAndTheLastMissionsWordsAreCleared) {
    gamecfg_Config.disable_shaders = 1;
    mission_LoadSettings.inputDevices = 1;
    mission_LoadSettings.detail = 0;
    std::memset(&score_MissionStats, 0xAB, sizeof score_MissionStats);
    mission_SwitchBits = 0xFFu;
    mp_MissionOver = 1;
    game_Flags = 0xFFFFFFFFu;
    gameloop_Settings.gameFlags2 = 0xFFFFFFFFu;
    const FixVec at{0, 0, 0};
    ASSERT_GE(dcb_AddTimedAreaEvent(&at, 1, 1, 1, 0, nullptr, 100), 0);
    // A mission with its own picture ends on the continue screen: the key
    // comes once the local player is set up.
    WritePicture("m01.pcx");
    ASSERT_TRUE(tga_WriteFile("newarow1.tga", 40, 30, std::vector<uint32_t>(40 * 30, 0x80FFFFFFu)));
    load_Fake.observer = [](const std::string& call) {
        if (call != "cmap_Reset") return;
        s_pressOnTick = true;
        MouseState.x = 320;
        MouseState.y = 240;
    };
    Zeziza_Duzid(0);
    ASSERT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_EQ(loading_Screen.ownPicture, 1);
    EXPECT_EQ(gsys_Scene.capsMask, kFeaturesNoShaders);
    EXPECT_EQ(gsys_Scene.caps.hwVertexShaders, 0u);
    EXPECT_EQ(gsys_Scene.caps.hwPixelShaders, 0u);
    EXPECT_EQ(gpm_File.hwVertexShaders, 0);
    EXPECT_EQ(gpm_File.hwPixelShaders, 0);
    EXPECT_EQ(gpm_Options.texQuality, 0x20000u);
    EXPECT_EQ(input_DeviceMask, kInputDevicesAll);
    const auto* stats = reinterpret_cast<const uint8_t*>(&score_MissionStats);
    EXPECT_EQ(std::count(stats, stats + sizeof score_MissionStats, 0), kMissionStatsSize);
    EXPECT_EQ(mission_SwitchBits, 0u);
    EXPECT_EQ(mp_MissionOver, 0);
    EXPECT_EQ(game_Flags, 0u);
    EXPECT_EQ(gameloop_Settings.gameFlags2, ~0x3Eu);
    for (const AreaEvent& e : dcb_TimedAreaEvents) EXPECT_EQ(e.countdown, 0);
    // The pointer at the mouse (640 x 480 to the 1024 x 768 canvas), its
    // size scaled from 800 x 600, then released.
    bool corner = false, opposite = false;
    for (const Entry& e : Calls()) {
        if (e.method != gfx8::Method::DrawPrimitive) continue;
        const uint32_t n = e.args[0] == gfx8::PT_TRIANGLELIST ? 3 * e.args[2] : e.args[2] + 2;
        const auto* v = reinterpret_cast<const TLVertex*>(gfx8::CoreAccess::Bits(ghw_Module.vb.buffer) +
                                                          e.args[1] * sizeof(TLVertex));
        for (uint32_t i = 0; i < n; ++i) {
            corner = corner || (v[i].x == 512.0f && v[i].y == 384.0f);
            opposite = opposite || (v[i].x == 563.0f && v[i].y == 422.0f);
        }
    }
    EXPECT_TRUE(corner);
    EXPECT_TRUE(opposite);
}

TEST(MissionFeatures, TheConfigurationAndTheDetailSettingChooseTheModelManagersWords) {
    EXPECT_EQ(mission_FeatureMask(0), 0u);
    EXPECT_EQ(mission_FeatureMask(1), kFeaturesNoShaders);
    EXPECT_EQ(mission_FeatureMask(-7), kFeaturesNoShaders);
    struct Case {
        int32_t detail, level;
    } cases[] = {{2, 0}, {1, 1}, {0, 2}, {-1, 2}, {3, 0}, {1 << 30, 0}};
    for (const Case& c : cases) EXPECT_EQ(mission_ModelDetailFor(c.detail), c.level) << c.detail;
}

TEST_F(MissionLoadTest, TheLoadLogNamesTheStartRecordsTwoNamesBounded) {
    std::memcpy(mission_StartRecord.logNames[0], "Alpha", 6);
    std::memset(mission_StartRecord.logNames[1], 'B', kStartLogNameSize);  // unterminated
    Zeziza_Duzid(0);
    EXPECT_TRUE(HasLogged("Mission:\"m01.bms\" - \"Alpha\" - \"" + std::string(kStartLogNameSize, 'B') +
                          "\" - \"\""));
}

TEST_F(MissionLoadTest, ARestartInPlaceThroughTheGameLoopRunsWithoutPictureOrProgress) {
    Zeziza_Duzid(0);
    ASSERT_EQ(mission_EndStatus, kEndStatusRuns);
    load_ResetFake();
    s_steps.clear();
    loading_Screen.step = 0;
    rec.ClearLog();
    WriteMission(0, 12);  // the restart reads the file's objects and header again
    mission_EndStatus = kEndStatusRestart;
    gameloop_OnFrame();
    EXPECT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_EQ(save_SavesAllowed, 9);
    EXPECT_EQ(save_SavesLeft, 9);
    EXPECT_EQ(Frames(), 0u);
    EXPECT_EQ(Steps(), std::vector<int32_t>{});
    EXPECT_EQ(loadscreen_Image, nullptr);
    // No definitions, device objects or title card; steps 38 to 48 run and
    // the opening cinematic is skipped.
    for (const char* absent : {"plrsave_BuildMpDescription", "hud_CreateTargets", "hud_LoadResources",
                               "server_ClearCachePlayerWeapons", "scar_SetupArena", "particle_LoadStockEffects",
                               "water_MakeNoise"})
        EXPECT_FALSE(Called(absent)) << absent;
    for (const char* present : {"client_SendMissionCheck", "server_StartMission", "hud_FindMfdNodes",
                                "server_SetMissionRunning(1)", "cine_ResetClock", "cine_Skip",
                                "rescue_ClearSlots", "save_ShowLoadFailure"})
        EXPECT_TRUE(Called(present)) << present;
    EXPECT_EQ(gameloop_Draw.missionRunning, 1);
}

// A won mission's global condition bits ride its in-place restart: the
// start record keeps them, the restart's recording carries them in its
// header's word 60, and played back from the menu the mission starts with
// them. A first load starts with none.
TEST_F(MissionLoadTest, AWonMissionsConditionBitsRideItsRestartIntoItsRecordingAndBack) {
    Zeziza_Duzid(0);
    ASSERT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_EQ(mission_SwitchBits, 0u);
    EXPECT_EQ(mission_StartRecord.keptConditionBits, 0u);
    mission_Result = 1;
    mission_SwitchBits = 0x30;
    demo_RecordRequested = 1;
    mission_EndStatus = kEndStatusRestart;
    gameloop_OnFrame();
    ASSERT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_EQ(mission_StartRecord.keptConditionBits, 0x30u);
    EXPECT_EQ(mission_SwitchBits, 0x30u);
    replay_CloseRecord();
    std::ifstream record("kuvrc000.rcf", std::ios::binary);
    uint8_t header[68] = {};
    ASSERT_TRUE(record.read(reinterpret_cast<char*>(header), sizeof header));
    EXPECT_EQ(header[60], 0x30);
    EXPECT_EQ(header[61] | header[62] | header[63], 0);

    Vavova_Vavar();
    mission_Reset();
    plr_CarriedSwitches = 0;
    mission_SwitchBits = 0;
    state_ResetRunner();
    ASSERT_TRUE(demo_SetPendingPlayback("kuvrc000.rcf"));
    EXPECT_EQ(fe_MainMenuState.onFrame(), 1);
    ASSERT_EQ(state_Pending(), &gameloop_State);
    gameloop_OnEnter();
    EXPECT_EQ(demo_PlaybackActive, 1);
    ASSERT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_EQ(mission_SwitchBits, 0x30u);
}

// The message lines the start events show stay over the input set-up that
// follows them, which clears the lines; those of an earlier mission go.
TEST_F(MissionLoadTest, TheStartEventsLinesStayOverTheInputSetUp) {
    msg_AddMessageLine("An earlier line", 0xFFFFFFFFu);
    load_Fake.observer = [](const std::string& call) {
        if (call == "mission_RunStartEvents") msg_AddMessageLine("The crate is by the carrier.", 0xFFFFFFFFu);
    };
    Zeziza_Duzid(0);
    ASSERT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_STREQ(msg_Channels[MSG_MESSAGE_LOG][0].text, "The crate is by the carrier.");
    EXPECT_STREQ(msg_Channels[MSG_MESSAGE_DISPLAY][0].text, "The crate is by the carrier.");
    EXPECT_STREQ(msg_Channels[MSG_MESSAGE_LOG][1].text, "");
}

// A recording of the events mission, played from the menu, loads that
// mission with its events.
TEST_F(MissionLoadTest, TheEventsMissionsRecordingPlayedFromTheMenuLoadsIt) {
    BmsWriteMission m;
    ASSERT_EQ(bmswrite_Parse(kBmsEventsDescription, &m), "");
    PutText(m.header, 68, "sample");
    PutText(m.header, 220, "sample");
    WriteFile("events.bms", bmswrite_Write(m));
    DemoSource source;
    source.player = "Kite";
    source.mission = "events.bms";
    WriteFile("play.rcf", demo_Write(source));
    ASSERT_TRUE(demo_SetPendingPlayback("play.rcf"));
    EXPECT_EQ(fe_MainMenuState.onFrame(), 1);
    ASSERT_EQ(state_Pending(), &gameloop_State);
    gameloop_OnEnter();
    ASSERT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_STREQ(mission_Name, "events.bms");
    EXPECT_EQ(mission_EventTables.eventCount, 3u);
    EXPECT_EQ(mission_EventTables.triggerCount, 5u);
    EXPECT_TRUE(Called("mission_RunStartEvents"));
}

TEST_F(MissionLoadTest, AClientsJoinStagesStartOverOrGiveUp) {
    struct Case {
        int32_t stage3, stage5;
        GameState* next;
        int32_t endStatus;
        const char* lastCall;
    } cases[] = {
        {1, 0, &gameloop_State, kEndStatusRuns, "client_EnterStage3"},
        {3, 0, &fe_PostMenuState, kEndStatusLeaveMission, "client_EnterStage3"},
        {0, 1, &gameloop_State, kEndStatusRuns, "client_EnterStage5"},
        {0, 2, &fe_PostMenuState, kEndStatusLeaveMission, "client_EnterStage5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stage3 << " " << c.stage5);
        state_ResetRunner();
        load_ResetFake();
        mission_EndStatus = kEndStatusRuns;
        mp_IsMultiplayer = 1;
        mp_IsHost = 0;
        load_Fake.stage3 = c.stage3;
        load_Fake.stage5 = c.stage5;
        Zeziza_Duzid(0);
        EXPECT_EQ(state_Pending(), c.next);
        EXPECT_EQ(mission_EndStatus, c.endStatus);
        ASSERT_FALSE(load_Fake.calls.empty());
        EXPECT_EQ(load_Fake.calls.back(), c.lastCall);
    }
    // Stages that go on: the client never starts the host's mission.
    state_ResetRunner();
    load_ResetFake();
    Zeziza_Duzid(0);
    EXPECT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_TRUE(Called("client_SendMissionLoadout"));
    EXPECT_FALSE(Called("server_StartMission"));
    EXPECT_FALSE(Called("server_ClearHostCounters"));
}

TEST_F(MissionLoadTest, ADedicatedHostMakesNoDeviceObjectsAndSendsNothingOfItsOwn) {
    mp_IsMultiplayer = 1;
    mp_IsHost = 1;
    mp_LocalOutput = 0;
    mp_GameType = 1;
    mp_TimeLimit = 10;
    Zeziza_Duzid(0);
    EXPECT_EQ(mission_EndStatus, kEndStatusRuns);
    for (const char* absent : {"hud_CreateTargets", "cine_CreateRenderTarget(512,256)", "hud_LoadResources",
                               "client_SendMissionCheck", "client_SendMissionLoadout",
                               "server_ClearCachePlayerWeapons", "water_MakeNoise", "water_LoadResources",
                               "optics_LoadResources"})
        EXPECT_FALSE(Called(absent)) << absent;
    for (const char* present : {"server_StartMission", "server_ClearHostCounters", "server_BuildSpawnLists",
                                "particle_LoadStockEffects", "rescue_ClearSlots"})
        EXPECT_TRUE(Called(present)) << present;
    EXPECT_EQ(mission_Countdown, 37200);
}

TEST_F(MissionLoadTest, CriticalErrorsAreShownForFiveSecondsAndTheLoadLeaves) {
    game_AddCriticalError(2, "Polytrn", "colormap");
    // 11 MiB free when the memory is checked: the title card comes just before.
    load_Fake.observer = [](const std::string& call) {
        if (call != "overlay_MakeMissionTitle") return;
        uint32_t count = 0, total = 0, gaps = 0;
        mem_GetStats(&count, &total, &gaps);
        const uint32_t keep = 11u << 20;
        ASSERT_GT(mem_MainHeap.size - total, keep + 4096);
        ASSERT_NE(mem_GetMemEx(mem_MainHeap.size - total - keep - 64, 16, 0, "test ballast"), nullptr);
    };
    Fnt0Spec spec;
    spec.referenceWidth = 1024;
    spec.width = 8;
    WriteFile("Arial16b.fnt", fnt0_Make(spec));
    Zeziza_Duzid(0);
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission);
    EXPECT_EQ(state_Pending(), &fe_PostMenuState);
    EXPECT_EQ(loadscreen_NoReload, 1);
    // One frame: the picture and each text from (64, 172 + 24 n).
    float left = 1e9f;
    std::vector<float> tops;
    size_t framesAfter = 0;
    bool seen = false;
    for (const Entry& e : Calls()) {
        if (e.method == gfx8::Method::Present && seen) ++framesAfter;
        if (e.method != gfx8::Method::DrawPrimitive) continue;
        const uint32_t n = e.args[0] == gfx8::PT_TRIANGLELIST ? 3 * e.args[2] : e.args[2] + 2;
        const auto* v = reinterpret_cast<const TLVertex*>(gfx8::CoreAccess::Bits(ghw_Module.vb.buffer) +
                                                          e.args[1] * sizeof(TLVertex));
        for (uint32_t i = 0; i < n; ++i) {
            // The colour, or its half on cards that double a texture's colour.
            const uint32_t half = 0xFF000000u | (kCriticalTextColour >> 1 & 0x7F7F7Fu);
            if (v[i].diffuse != kCriticalTextColour && v[i].diffuse != half) continue;
            seen = true;
            left = std::min(left, v[i].x);
            if (std::find(tops.begin(), tops.end(), v[i].y) == tops.end()) tops.push_back(v[i].y);
        }
    }
    EXPECT_EQ(framesAfter, 1u);
    // Pixel centres: the layer draws half a pixel up and to the left.
    EXPECT_FLOAT_EQ(left + 0.5f, 64.0f);
    EXPECT_NE(std::find(tops.begin(), tops.end(), 171.5f), tops.end());
    EXPECT_NE(std::find(tops.begin(), tops.end(), 195.5f), tops.end());
    ASSERT_EQ(game_CountCriticalErrors(), 2);
    EXPECT_STREQ(game_FormatCriticalError(0), "Polytrn: Critical file not found - 'colormap'");
    EXPECT_EQ(std::string(game_FormatCriticalError(1)).rfind("Mission is too large: ", 0), 0u);
    EXPECT_EQ(s_sleeps, std::vector<uint32_t>(10, 500));
    EXPECT_FALSE(Called("client_SendMissionCheck"));
}

// A file that passes the check but ends inside its objects: the full load
// records a critical error, which step 37 shows before it leaves.
TEST_F(MissionLoadTest, AMissionFileThatFailsToLoadIsACriticalError) {
    std::ifstream in("m01.bms", std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    in.close();
    ASSERT_GT(bytes.size(), 700u);
    bytes.resize(700);
    WriteFile("m01.bms", bytes);
    Zeziza_Duzid(0);
    ASSERT_EQ(game_CountCriticalErrors(), 1);
    EXPECT_STREQ(game_FormatCriticalError(0),
                 "Error while loading mission file!: Critical file not found - 'm01.bms'");
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission);
    EXPECT_EQ(state_Pending(), &fe_PostMenuState);
    EXPECT_EQ(loadscreen_NoReload, 1);
}

TEST_F(MissionLoadTest, EscapeAtTheSoundStepLeavesTheLoad) {
    load_Fake.observer = [](const std::string& call) {
        if (call == "ai_ResetData") ADD_FAILURE() << "the load went past the sound step";
        if (call == "ainode_InitPathSearch") key_Down(27, 0);
    };
    Zeziza_Duzid(0);
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission);
    EXPECT_EQ(state_Pending(), &fe_PostMenuState);
}

TEST(MissionSaves, TheMissionHeadersSavesByteGivesTheSavesAllowed) {
    struct Case {
        uint8_t byte, saves;
    } cases[] = {{0, 1}, {1, 1}, {5, 5}, {9, 9}, {12, 9}, {255, 9}};
    for (const Case& c : cases) EXPECT_EQ(mission_SavesFromHeader(c.byte), c.saves) << int(c.byte);
}

// The name in a saved game's header counts only inside its 24-byte field,
// terminated, bare and present in the game folder.
TEST_F(MissionLoadTest, OutsideNamesAreTerminatedBareNamesOfTheGameFolder) {
    WriteFile("m02.bms", {1});
    struct Case {
        std::string field;
        const char* taken;
    } cases[] = {{"m02.bms", "m02.bms"},  {"missing.bms", ""}, {"../m02.bms", ""}, {"a/m02.bms", ""},
                 {"a\\m02.bms", ""},     {"..", ""},          {".", ""},          {"", ""},
                 {std::string(24, 'x'), ""}};
    for (const Case& c : cases) {
        char field[24] = {};
        std::memcpy(field, c.field.data(), std::min<size_t>(c.field.size(), sizeof field));
        char out[kMissionNameSize] = "old";
        EXPECT_EQ(mission_TakeOutsideName(field, sizeof field, out), c.taken[0] != '\0' ? 1 : 0) << c.field;
        EXPECT_STREQ(out, c.taken) << c.field;
    }
    // Unterminated: the slot text after the field does not make it a name.
    char header[40] = {};
    std::memset(header, 'm', 24);
    std::memcpy(header + 24, "\0slot", 5);
    char out[kMissionNameSize];
    EXPECT_EQ(mission_TakeOutsideName(header, 24, out), 0);
}

TEST_F(MissionLoadTest, ASavedGamesMissionComesFromItsFieldOrTheLoadLeaves) {
    std::snprintf(save_PendingLoad, sizeof save_PendingLoad, "quick.bmx");
    load_Fake.saveRead = 1;
    std::memset(load_Fake.saveHeader + 8, 'x', 24);
    std::memcpy(load_Fake.saveHeader + 32, "slot text", 10);
    Zeziza_Duzid(0);
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission);
    EXPECT_EQ(state_Pending(), &fe_PostMenuState);
    EXPECT_FALSE(Called("ainode_Reset"));

    state_ResetRunner();
    mission_EndStatus = kEndStatusRuns;
    load_ResetFake();
    load_Fake.saveRead = 1;
    std::memcpy(load_Fake.saveHeader + 8, "m01.bms", 8);
    mission_Name[0] = '\0';
    Zeziza_Duzid(0);
    EXPECT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_STREQ(mission_Name, "m01.bms");
    EXPECT_TRUE(Called("save_ReadTaggedFile(quick.bmx)"));
    EXPECT_TRUE(Called("client_RequestLoadGame"));
}

TEST_F(MissionLoadTest, EnteringTheGameLoopDeletesEverySaveButThePendingOne) {
    for (const char* name : {"a.bmx", "B.BMX", "c.Bmx", "keep.bmx", "other.txt"}) WriteFile(name, {1});
    std::snprintf(save_PendingLoad, sizeof save_PendingLoad, "keep.bmx");
    mission_Name[0] = '\0';  // the load itself leaves at once
    gameloop_OnEnter();
    for (const char* gone : {"a.bmx", "B.BMX", "c.Bmx"}) EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
    EXPECT_TRUE(std::filesystem::exists("keep.bmx"));
    EXPECT_TRUE(std::filesystem::exists("other.txt"));
}

// A mission with its own picture waits on the continue screen for a live
// key; a played record gives none, so playback goes straight into play.
TEST_F(MissionLoadTest, PlaybackSkipsTheContinueScreen) {
    WritePicture("m01.pcx");
    DemoSource source;
    source.player = "Kite";
    source.mission = "m01.bms";
    WriteFile("play.rcf", demo_Write(source));
    ASSERT_TRUE(demo_SetPendingPlayback("play.rcf"));
    gameloop_OnEnter();
    EXPECT_EQ(demo_PlaybackActive, 1);
    EXPECT_EQ(loading_Screen.ownPicture, 1);
    EXPECT_EQ(mission_EndStatus, kEndStatusRuns);
    EXPECT_EQ(gameloop_Draw.missionRunning, 1);
}

TEST_F(MissionLoadTest, APlaybackOrMissionThatDoesNotOpenLeavesTheLoad) {
    ASSERT_TRUE(demo_SetPendingPlayback("missing.rcf"));
    gameloop_OnEnter();
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission);
    EXPECT_EQ(state_Pending(), &fe_PostMenuState);
    EXPECT_TRUE(load_Fake.calls.empty());

    // As a host's or a header's name: only a bare name of the game folder.
    std::filesystem::create_directory("sub");
    WriteFile("sub/m01.bms", {1});
    for (const char* name : {"", "gone.bms", "sub/m01.bms", "../m01.bms"}) {
        state_ResetRunner();
        mission_EndStatus = kEndStatusRuns;
        std::snprintf(mission_Name, sizeof mission_Name, "%s", name);
        Zeziza_Duzid(0);
        EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission) << name;
        EXPECT_EQ(state_Pending(), &fe_PostMenuState) << name;
    }
}

TEST(MissionCountdown, OnlyAMultiplayerGameOutsideType2WithALimitCountsDown) {
    struct Case {
        int32_t multiplayer, gameType, minutes, frames;
    } cases[] = {{1, 1, 10, 37200}, {1, 2, 10, -1}, {1, 6, 0, -1}, {0, 1, 10, -1}, {1, 1, -5, -1},
                 {1, 1, 1, 3720},   {1, 1, 1 << 30, 24 * 60 * 3720}};
    for (const Case& c : cases)
        EXPECT_EQ(mission_StartCountdown(c.multiplayer, c.gameType, c.minutes), c.frames)
            << c.multiplayer << " " << c.gameType << " " << c.minutes;
}

TEST(MissionHud, TheColourTableByOption) {
    const uint32_t colours[9] = {0xFFFFFFFF, 0xFF010101, 0xFF00FF00, 0xFFA0C0FF, 0xFFFFFF00,
                                 0xFFFF0101, 0xFFFF40FF, 0xFFFF6000, 0xFF6F6F6F};
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(mission_HudColourFor(i), colours[i]) << i;
    EXPECT_EQ(mission_HudColourFor(-1), colours[0]);
    EXPECT_EQ(mission_HudColourFor(9), colours[0]);
}

}  // namespace

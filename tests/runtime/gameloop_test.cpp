// The "Game Loop" state against its neighbours' placeholders: the order of
// one step, the mouse shares, the end-of-mission choice, the in-place
// restart, the per-second samples, the teardown and the view cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "gfx/font.h"
#include "gfx/glib2/gfont.h"
#include "gfx/glib2/ghw_local.h"
#include "gfx/mission_gfx.h"
#include "input_support.h"
#include "runtime/ffb.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/state_runner.h"
#include "runtime/sys_clock.h"
#include "testkit/fnt0_file.h"
#include "testkit/sdl_inject.h"

namespace {

using Calls = std::vector<std::string>;

// A step as the runner makes it: first and last of its pass, or neither.
void pass_Place(bool first, bool last, uint32_t steps = 1) {
    // Writes the runner's pass variables directly, so a test can call a single step without
    // running state_Run. steps is the number the mouse motion of the pass is divided by.
    state_FirstStepOfPass = first ? 1 : 0;
    state_LastStepOfPass = last ? 1 : 0;
    state_StepsThisPass = steps;
}

// Keeps the calls in log order, so the result can be compared with an expected sequence. An empty
// prefix matches any call.
Calls with_Prefix(const Calls& all, const std::vector<std::string>& prefixes) {
    Calls v;
    for (const std::string& c : all) {
        for (const std::string& p : prefixes) {
            if (c.rfind(p, 0) == 0) {
                v.push_back(c);
                // A call that fits two prefixes is still added once.
                break;
            }
        }
    }
    return v;
}

// A clock whose every reading is 20 ms later than the last: each pass of
// the runner runs steps, and no run waits.
uint32_t s_clockNow = 0;
// The readings go on from one run to the next, since s_clockNow is not set back between them.
constexpr SysClock kSteppingClock{[] { return s_clockNow += 20; }, [](uint32_t) {}};

// Device releases in the order the teardown makes them. teardown_Calls puts the list in its
// middle, and leaves it out for a host without local output.
const Calls kTeardownReleases = {
    "face_ReleaseAllModelTextures",
    "optics_ReleaseViews",
    "wake_ReleaseTextures",
    "hud_ReleaseImages",
    "particle_ReleaseRenderer",
    "gpm_FreeTextures",
    "water_ReleaseSurface",
    "polytrn_FreeTextures",
    "wake_ReleaseBuffers",
    "scar_ReleaseDeviceObjects",
    "particle_ReleaseDeviceObjects",
    "gpm_ReleaseBuffers",
    "water_ReleaseDeviceObjects",
    "polytrn_ReleaseDeviceBuffers",
    "face_ReleaseTargets",
    "optics_ReleaseDeviceObjects",
    "cine_ReleaseImage",
    "hud_ReleaseTargets",
    "water_ReleaseSurfaceTexture",
    "polytrn_ReleaseRenderTargets",
};

// The device layer's log line, its objects and its callbacks are real: they
// are looked at on their own.
Calls teardown_Calls(bool releases, bool reloadScreen) {
    // Builds the expected log of one Vavova_Vavar call. scar_Reset stands in the last group twice
    // because the teardown calls it at two points, and GImage::Release is listed whatever the
    // arguments, so a test that sets no loading picture has to erase it.
    Calls v = {"score_ClearTimer"};
    if (reloadScreen) v.push_back("loading_ShowReloadPicture");
    for (const char* c : {"server_PumpNetwork", "powerup_FreeDefs", "ammo_FreeDefs",
                          "sound_StopAndUnloadOnExit", "music_Close", "audio_StopAll", "sound_ClearEmitters"})
        v.push_back(c);
    if (releases) v.insert(v.end(), kTeardownReleases.begin(), kTeardownReleases.end());
    for (const char* c : {"weather_ClearDrops",
                          "mission_RunEndEvents",
                          "plrsave_AddMissionStats",
                          "server_ResetClientsForNextMission",
                          "gpm_UnloadAll",
                          "cine_ClearEvents",
                          "scar_Reset",
                          "polytrn_EndLevel",
                          "GImage::Release",
                          "overlay_ReleaseMissionTitle",
                          "face_FreeAllModels",
                          "sky_ResetState",
                          "hud_ResetState",
                          "texbox_ClearAll",
                          "cmap_ReleaseSurfaces",
                          "gsys_FreeEnvCubes",
                          "ainode_FreeAll",
                          "ainode_FreePathSearch",
                          "mission_ResetWorld",
                          "particle_KillAllSystems",
                          "scar_Reset",
                          "item_ClearModels",
                          "animmap_FreeAll"})
        v.push_back(c);
    return v;
}

// Gives the teardown test an address to put in loadscreen_Image. The object has no members, so
// nothing may be read through that pointer.
class GameImage {};

// The game's four font records, each holding a font of no pages.
void fonts_Load() {
    // ASSERT_EQ returns from this helper alone: after a failure the remaining records stay
    // unloaded and the calling test goes on, though it is marked as failed.
    Fnt0Spec spec;
    spec.pages = 0;
    const std::vector<uint8_t> file = fnt0_Make(spec);
    for (FontRecord& f : game_Fonts) {
        f = FontRecord{GFont::Create(), 1.0f, 1.0f};
        ASSERT_EQ(f.font->InitFromMemory(file.data(), uint32_t(file.size())), 0);
    }
}

// Counts the records that still have a font, so a teardown can be watched from 4 down to 0.
int fonts_Held() {
    int held = 0;
    for (const FontRecord& f : game_Fonts) held += f.font != nullptr;
    return held;
}

// Does nothing when called. Its address is a callback that is not null, which lets a test see the
// teardown clear it.
void device_Lost() {}

}  // namespace

// Drives the state by hand, one step at a time, on top of the input fixture. The runner's
// variables are global, so they are reset on both sides of a test, or a pending state would reach
// the next one.
class GameLoop : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        state_ResetRunner();
        pass_Place(false, false);
    }
    void TearDown() override {
        state_ResetRunner();
        InputTest::TearDown();
    }
    // Clears the log first, so all() afterwards holds the calls of this step and none from the
    // preparation. In these tests a result of 1 comes with a pending state, and 0 means the loop
    // stays.
    int32_t step() {
        fake_ResetLog();
        return gameloop_OnFrame();
    }
    static Calls all() { return calls(""); }
};

// Runs the same prepared step twice, once running and once paused, and compares the full list of
// calls. The pause also shows in arguments: obj_SimulationPass and sound_UpdateEmitters are still
// called, but with 0 instead of 1.
TEST_F(GameLoop, OneStepCallsItsNeighboursInOrderPausedOrNot) {
    const struct {
        bool paused;
        Calls calls;
    } cases[] = {
        {false,
         {"fe_IsInGameMenuOpen", "dlg_Update(1)", "client_CountFrame", "server_IsHolding",
          "fe_IsInGameMenuOpen", "cmd_OfferToHandlers(301,0,0,0,0)", "client_Frame", "sound_TickDelayed",
          "player_StepDisplayCounter", "server_Frame", "obj_SimulationPass(1)", "rescue_StepAll",
          "face_UpdateAll", "weather_Step(1,2,3)", "camera_Smooth", "wpn_StepAllPeople",
          "particle_Update(1)", "polytrn_FrameTick", "sound_UpdateEmitters(1)"}},
        // Input, network, sound delays, faces, weather and messages go on;
        // the frame count, dialogs, the host's frame, weapons, particles
        // and terrain stand still.
        {true,
         {"fe_IsInGameMenuOpen", "client_CountFrame", "fe_IsInGameMenuOpen", "client_Frame",
          "sound_TickDelayed", "player_StepDisplayCounter", "obj_SimulationPass(0)", "rescue_StepAll",
          "face_UpdateAll", "weather_Step(1,2,3)", "camera_Smooth", "sound_UpdateEmitters(0)"}},
    };
    for (const auto& c : cases) {
        // Both rows start from a reset loop, or the frame count and start time of the first would
        // spoil the checks of the second.
        gameloop_Reset();
        game_Paused = c.paused;
        // Set to 1 so that the running step's change to 0 can be told from the paused step, which
        // leaves it alone.
        gameloop_DrawnSinceStep = 1;
        // Three different values, so weather_Step(1,2,3) in the log proves that the camera
        // position is passed with its axes in order.
        camera_Position = FixVec{1, 2, 3};
        world_ViewFollowOn = 1;
        server_Countdown = 5;
        msg_AddChatLine("ages", 0);
        // Read after the line is added and before the step, because the check below is relative:
        // one step takes one off, paused or not.
        const uint32_t timer = msg_Channels[MSG_CHAT_DISPLAY][0].timer;
        // The live command shows where input comes; the class handler takes it.
        input_QueueCommand(301, 0, 0, 0, 0);
        pass_Place(true, true);
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(all(), c.calls) << c.paused;
        EXPECT_EQ(gameloop_FrameCount, c.paused ? 0 : 1);
        EXPECT_EQ(gameloop_DrawnSinceStep, c.paused ? 1 : 0);
        EXPECT_EQ(server_Countdown, c.paused ? 5 : 4);
        EXPECT_EQ(msg_Channels[MSG_CHAT_DISPLAY][0].timer, timer - 1);
        // The start time is taken by a running step; a loop that has been paused since its reset
        // still has 0.
        EXPECT_EQ(gameloop_StartTime != 0, !c.paused);
    }
}

// The countdown drops by one when the game is not held, the server is not holding and the value is
// above zero. So 3 becomes 2, while 0 and -4 stay as they are.
TEST_F(GameLoop, TheHostCountdownWaitsWhileHeldAndNeverGoesBelowZero) {
    const struct {
        int32_t held, holding, countdown, after;
    } cases[] = {{0, 0, 3, 2}, {1, 0, 3, 3}, {0, 1, 3, 3}, {0, 0, 0, 0}, {0, 0, -4, -4}};
    for (const auto& c : cases) {
        game_Held = c.held;
        session_Fake.holding = c.holding;
        server_Countdown = c.countdown;
        step();
        EXPECT_EQ(server_Countdown, c.after) << c.held << c.holding << c.countdown;
    }
    // A client has no countdown of its own to lower.
    mp_IsMultiplayer = 1;
    // Nothing holds the game in this part, so being a client is the one thing left that can keep
    // the countdown at 3.
    mp_IsHost = 0;
    game_Held = 0;
    session_Fake.holding = 0;
    server_Countdown = 3;
    step();
    EXPECT_EQ(server_Countdown, 3);
    // A client's step makes no server call at all, neither server_IsHolding nor server_Frame.
    EXPECT_TRUE(with_Prefix(all(), {"server_"}).empty());
}

TEST_F(GameLoop, AnOpenInGameMenuOwnsTheMouseAndTheInput) {
    fe_Fake.inGameMenuOpen = 1;
    // Not zero beforehand, so the zeros below show that the open menu drops motion kept from an
    // earlier step.
    gameloop_MouseStepX = gameloop_MouseRestX = 7;
    input_QueueCommand(301, 0, 0, 0, 0);
    pass_Place(true, false, 2);
    step();
    EXPECT_EQ(gameloop_MouseStepX, 0);
    EXPECT_EQ(gameloop_MouseRestX, 0);
    EXPECT_TRUE(dispatch_Tail().seen.empty());
    // The command is held back, not thrown away: it is still queued after the step.
    EXPECT_EQ(input_Queue.count, 1);
}

TEST_F(GameLoop, APassOfThreeStepsSpreadsTheMouseMotionOverThem) {
    // Pumps what is already waiting, so that the motion measured by the pass comes from the
    // injected event.
    sys_PumpMessages();
    inject::MouseMotion(325, 240);  // five counts right of the drain point
    std::vector<int32_t> seen;
    pass_Place(true, false, 3);
    step();
    seen.push_back(MouseState.dx);
    // The five counts arrive as 20. The division drops the fraction, giving 6 a step, and the last
    // step of the pass takes the remaining 8 so that no motion is lost.
    EXPECT_EQ(gameloop_MouseStepX, 6);  // 20 / 3
    EXPECT_EQ(gameloop_MouseRestX, 8);  // 20 - 2 x 6
    pass_Place(false, false, 3);
    step();
    seen.push_back(MouseState.dx);
    pass_Place(false, true, 3);
    step();
    seen.push_back(MouseState.dx);
    // Each step's share plus the previous step's.
    EXPECT_EQ(seen, (std::vector<int32_t>{6, 12, 14}));
    EXPECT_EQ(gameloop_MouseStepX, 8);
    EXPECT_EQ(MouseState.dy, 0);
    // Without the focus the stored share goes on.
    SysMgr.active.store(0);
    // This pass gets no new share: the stored 8 serves as both the current and the previous one,
    // hence 8 + 8 = 16 below.
    pass_Place(true, true, 3);
    step();
    EXPECT_EQ(MouseState.dx, 16);
}

TEST_F(GameLoop, ASwitchAskedForDuringTheMessagePumpLeavesBeforeAnySimulation) {
    // Static for two reasons: the lambda below captures nothing, and the runner keeps this pointer
    // until TearDown resets it, after the test body has ended.
    static GameState other = {"Other", nullptr, nullptr, nullptr, nullptr, nullptr, "no menu"};
    ASSERT_EQ(sys_PostMainThreadCall([](void*) { state_Switch(&other); }, nullptr), 1);
    pass_Place(true, false, 2);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(state_Pending(), &other);
    // The step got no further than its first question to the menu. No dialog update, frame count
    // or simulation call followed the switch.
    EXPECT_EQ(all(), (Calls{"fe_IsInGameMenuOpen"}));
    EXPECT_EQ(gameloop_FrameCount, 0);
}

// Directly: what the step returns and asks for, and whether it restarted
// in place. Through the runner: whether the teardown ran, and what came
// next.
TEST_F(GameLoop, TheEndStatusChoosesTheNextState) {
    // result and next belong to the direct step, run to the pass through the runner. Status 4 is
    // the one that depends on the role: single play restarts in place, a client enters again, and
    // a host goes on to Post Menu.
    const struct {
        const char* what;
        int32_t status, multiplayer, host;
        int32_t result;
        const char* next;
        bool inPlace;
        Calls run;
    } cases[] = {
        {"8: enter again",
         8,
         0,
         1,
         1,
         "Game Loop",
         false,
         {"enter", "teardown", "enter", "teardown", "Post Menu"}},
        {"4 in single play: restart in place",
         4,
         0,
         1,
         0,
         "",
         true,
         {"enter", "restart", "teardown", "Post Menu"}},
        {"4 on a client: enter again",
         4,
         1,
         0,
         1,
         "Game Loop",
         false,
         {"enter", "teardown", "enter", "teardown", "Post Menu"}},
        {"4 on a host: the mission ends", 4, 1, 1, 1, "Post Menu", false, {"enter", "teardown", "Post Menu"}},
        {"2: the window was closed", 2, 0, 1, 1, "Post Menu", false, {"enter", "teardown", "Post Menu"}},
        {"0: the mission runs",
         0,
         0,
         1,
         0,
         "",
         false,
         {"enter", "step", "step", "step", "teardown", "Post Menu"}},
    };
    // Static because the observer below is a lambda without captures, which can reach no ordinary
    // local variable.
    static std::vector<std::string> s_run;
    static int32_t s_status, s_entries, s_steps;
    for (const auto& c : cases) {
        gameloop_Reset();
        mp_IsMultiplayer = c.multiplayer;
        mp_IsHost = c.host;
        mission_EndStatus = c.status;
        EXPECT_EQ(step(), c.result) << c.what;
        EXPECT_STREQ(state_Pending() != nullptr ? state_Pending()->name : "", c.next) << c.what;
        // Zeziza_Duzid(1) is the mark of the in-place restart: its call in the log means the
        // mission was reloaded inside the state.
        EXPECT_EQ(with_Prefix(all(), {"Zeziza_Duzid(1)"}).size(), c.inPlace ? 1u : 0u) << c.what;
        // The direct step may have left a pending state, which must be gone before the runner
        // starts.
        state_ResetRunner();

        // The missions code would end a re-entered or reloaded mission; here
        // they end with the window closed, and a running one after three
        // steps.
        s_run.clear();
        // The observer hands this status to the first entry, so mission_EndStatus itself starts
        // the run at 0.
        s_status = c.status;
        s_entries = s_steps = 0;
        mission_EndStatus = 0;
        fake_ResetLog();
        fake_Log.observer = [](const char* call) {
            const std::string name = call;
            if (name == "gameloop_OnEnter") {
                s_run.push_back("enter");
                // Trace for status 8: the first entry gets 8, the loop is torn down and entered
                // again, and the second entry gets the leaving status. That gives enter, teardown,
                // enter, teardown, Post Menu.
                mission_EndStatus = ++s_entries == 1 ? s_status : kEndStatusLeaveGame;
            } else if (name == "Zeziza_Duzid(1)") {
                s_run.push_back("restart");
                mission_EndStatus = kEndStatusLeaveGame;
            } else if (name == "score_ClearTimer") {
                // The first call of the teardown list, and one that the in-place restart does not
                // make, so it marks a real teardown.
                s_run.push_back("teardown");
            } else if (name == "fe_PostMenuEnter") {
                s_run.push_back("Post Menu");
            } else if (name == "client_CountFrame" && s_status == 0) {
                // Steps are noted for status 0 alone; the lists of the other rows name none.
                s_run.push_back("step");
                if (++s_steps == 3) mission_EndStatus = kEndStatusLeaveGame;
            }
        };
        const SysClock* clock = sys_SetClock(&kSteppingClock);
        state_Run(&gameloop_State);
        // Puts back the clock that was there before the run, since the next row's direct step must
        // not read the stepping one.
        sys_SetClock(clock);
        fake_Log.observer = nullptr;
        EXPECT_EQ(s_run, c.run) << c.what;
        state_ResetRunner();
    }
}

TEST_F(GameLoop, StatusEightKeepsThePlayersWeaponsForTheNextEntry) {
    for (int32_t status : {8, 2}) {
        mission_EndStatus = status;
        // Neither of the two expected results, so both the 1 and the 0 below must have been
        // written by the teardown.
        player_KeepWeapons = 7;
        fake_ResetLog();
        // Vavova_Vavar is the teardown of the loop. Called directly, it needs no runner and no
        // step before it.
        Vavova_Vavar();
        EXPECT_EQ(player_KeepWeapons, status == 8 ? 1 : 0);
        EXPECT_EQ(with_Prefix(all(), {"player_KeepWeaponBlock"}).size(), status == 8 ? 1u : 0u);
    }
}

TEST_F(GameLoop, TheInPlaceRestartReloadsWithoutLeavingTheState) {
    mission_EndStatus = kEndStatusRestart;
    // Set beforehand so that the restart can be seen to clear it.
    overlay_RestartClears = 1;
    mission_Result = 1;
    // With mission_Result at 1 in single play these bits are carried over, by the restart just as
    // by the teardown.
    mission_SwitchBits = 0x5A;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(state_Pending(), nullptr);
    EXPECT_EQ(overlay_RestartClears, 0);
    EXPECT_EQ(plr_CarriedSwitches, 0x5Au);
    Calls expected = {"sound_StopAndUnload", "music_Close"};
    // One call for each slot, from 0 up to kDcbPeople - 1, whether or not the test put anyone
    // there.
    for (int i = 0; i < kDcbPeople; ++i) expected.push_back("dcb_Destroy(" + std::to_string(i) + ")");
    for (const char* c :
         {"mission_ResetWorld", "particle_KillAllSystems", "scar_Reset", "mission_RunEndEvents",
          "plrsave_AddMissionStats", "server_ResetClientsForNextMission", "Zeziza_Duzid(1)"})
        expected.push_back(c);
    const Calls got = all();
    // The step's ordinary calls before the restart are skipped. Comparing from here to the end of
    // the log also proves that nothing else is called after the reload.
    const auto first = std::find(got.begin(), got.end(), "sound_StopAndUnload");
    ASSERT_NE(first, got.end());
    EXPECT_EQ(Calls(first, got.end()), expected);
    EXPECT_TRUE(with_Prefix(got, {"score_ClearTimer"}).empty());  // no teardown
}

// 62 steps make one sample. Two frames are added before each step, so a sample is 62 x 2 = 124.
TEST_F(GameLoop, PerSecondSamplesAreTakenEvery62Steps) {
    std::vector<int32_t> samples;
    int takes = 0;
    for (int32_t n = 1; n <= 124; ++n) {
        gameloop_DrawnFrames += 2;  // as two drawn frames between steps would
        session_Fake.bytesReceived = 100;
        step();
        // step() clears the log, so the calls have to be added up step by step. They come at steps
        // 62 and 124, two in all.
        takes += static_cast<int>(with_Prefix(all(), {"client_TakeBytesReceived"}).size());
        if (n == 61 || n == 62 || n == 123 || n == 124) samples.push_back(gameloop_FramesPerSample);
    }
    // Step 61 still shows 0, step 62 the first sample. Step 123 shows that first sample again, and
    // step 124 replaces it with an equal one, which it could not be if the drawn frames were not
    // cleared between samples.
    EXPECT_EQ(samples, (std::vector<int32_t>{0, 124, 124, 124}));
    EXPECT_EQ(takes, 2);
    EXPECT_EQ(gameloop_DrawnFrames, 0);
    EXPECT_EQ(gameloop_SecondCounter, 0);
}

TEST_F(GameLoop, TheFadeLowersByEightAStepDownToZero) {
    gameloop_FadeLevel = 20;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        step();
        seen.push_back(gameloop_FadeLevel);
    }
    // From 20 the level goes to 12 and 4. The third step would give -4 and stops at 0, where the
    // fourth leaves it.
    EXPECT_EQ(seen, (std::vector<int32_t>{12, 4, 0, 0}));
}

TEST_F(GameLoop, TheTickStepsTheWorld) {
    // The tick is called without step(), so the log is cleared by hand.
    fake_ResetLog();
    gameloop_OnTick();
    EXPECT_EQ(all(), (Calls{"org_UpdateAttachments"}));
}

TEST_F(GameLoop, TheTeardownReleasesEverythingInItsOrder) {
    static GameImage image;
    // With a picture set, GImage::Release belongs in the expected log, and the pointer must be
    // null afterwards.
    loadscreen_Image = reinterpret_cast<GImage*>(&image);
    // Post Menu as the successor is what makes the reload picture part of this teardown.
    state_Next = &fe_PostMenuState;
    FfbState.hitTimer = 9;
    // An open recording gives the teardown a file to close; replay_RecordFile is checked to be
    // null at the end.
    replay_OpenRecord();
    ASSERT_NE(replay_RecordFile, nullptr);
    Ghw::SetDeviceCallbacks(device_Lost, device_Lost);
    // The device log has the teardown's line between the score timer and
    // the reload screen.
    static bool s_loggedBefore, s_loggedAfter;
    s_loggedBefore = s_loggedAfter = false;
    // The fonts are freed after the clients are reset, before the models go.
    static int s_fontsBefore, s_fontsAfter;
    // -1 is no possible count, so a value left at -1 would mean that the call being watched for
    // was not made.
    s_fontsBefore = s_fontsAfter = -1;
    fonts_Load();
    fake_ResetLog();
    fake_Log.observer = [](const char* call) {
        // The log file is read again at each call, which places its line in time: absent at
        // score_ClearTimer, present at loading_ShowReloadPicture.
        const bool logged = readWholeFile("ghw.txt").find("Vavova_Vavar()\n") != std::string::npos;
        if (std::string(call) == "score_ClearTimer") s_loggedBefore = logged;
        if (std::string(call) == "loading_ShowReloadPicture") s_loggedAfter = logged;
        if (std::string(call) == "server_ResetClientsForNextMission") s_fontsBefore = fonts_Held();
        if (std::string(call) == "gpm_UnloadAll") s_fontsAfter = fonts_Held();
    };
    Vavova_Vavar();
    fake_Log.observer = nullptr;
    EXPECT_FALSE(s_loggedBefore);
    EXPECT_TRUE(s_loggedAfter);
    EXPECT_EQ(s_fontsBefore, 4);
    EXPECT_EQ(s_fontsAfter, 0);
    EXPECT_EQ(ghw_Object.m_pfnPreReset, nullptr);
    EXPECT_EQ(ghw_Object.m_pfnPostReset, nullptr);
    Calls got = all();
    // The recording opened above adds this call. teardown_Calls does not list it, so it is taken
    // out, and its place in the order goes unchecked.
    got.erase(std::remove(got.begin(), got.end(), "replay_WriteHeader"), got.end());
    EXPECT_EQ(got, teardown_Calls(true, true));
    EXPECT_EQ(loadscreen_Image, nullptr);
    EXPECT_EQ(FfbState.hitTimer, 0);
    EXPECT_EQ(replay_RecordFile, nullptr);
    // The mouse is given back too: no handler is left and the window has no mouse rectangle.
    EXPECT_EQ(MouseState.handlerCount, 0u);
    int rect[4];
    EXPECT_FALSE(inject::WindowMouseRect(rect));
}

TEST_F(GameLoop, ADedicatedHostHasNoDeviceObjectsToRelease) {
    mp_IsMultiplayer = 1;
    mp_IsHost = 1;
    // No local output on a multiplayer host is the dedicated case. The release list then drops out
    // of the expected calls, while the reload picture stays.
    mp_LocalOutput = 0;
    state_Next = &fe_PostMenuState;
    fake_ResetLog();
    Vavova_Vavar();
    Calls expected = teardown_Calls(false, true);
    // This test sets no loading picture, so there is none to release.
    expected.erase(std::remove(expected.begin(), expected.end(), "GImage::Release"), expected.end());
    EXPECT_EQ(all(), expected);
}

TEST_F(GameLoop, TheReloadScreenShowsOnlyOnTheWayToPostMenu) {
    static GameState other = {"Game Loop", nullptr, nullptr, nullptr, nullptr, nullptr, "no menu"};
    // The picture needs Post Menu as successor and loadscreen_NoReload at 0. Session states 1 and
    // 2 suppress it in multiplayer but not in single play, as the last row shows.
    const struct {
        const char* what;
        GameState* next;
        int32_t multiplayer, sessionState, noReload;
        bool shown;
    } cases[] = {
        {"to Post Menu", &fe_PostMenuState, 0, 0, 0, true},
        {"to Game Loop", &other, 0, 0, 0, false},
        {"no successor", nullptr, 0, 0, 0, false},
        {"the mission load asked for none", &fe_PostMenuState, 0, 0, 1, false},
        {"a host in session state 1", &fe_PostMenuState, 1, 1, 0, false},
        {"a host in session state 2", &fe_PostMenuState, 1, 2, 0, false},
        {"a host in session state 3", &fe_PostMenuState, 1, 3, 0, true},
        {"single play in session state 1", &fe_PostMenuState, 0, 1, 0, true},
    };
    for (const auto& c : cases) {
        // Set again for each row, because the teardown is called directly and reads its successor
        // from here.
        state_Next = c.next;
        mp_IsMultiplayer = c.multiplayer;
        mp_SessionState = c.sessionState;
        loadscreen_NoReload = c.noReload;
        fake_ResetLog();
        Vavova_Vavar();
        EXPECT_EQ(with_Prefix(all(), {"loading_ShowReloadPicture"}).size(), c.shown ? 1u : 0u) << c.what;
    }
}

TEST_F(GameLoop, AWonSinglePlayMissionCarriesItsSwitchBits) {
    const struct {
        int32_t multiplayer, result;
        uint32_t carried;
    } cases[] = {{0, 1, 0x81}, {0, 2, 7}, {0, 0, 7}, {1, 1, 7}};
    // The bits are carried when single play ends with result 1. They replace the old value: the
    // first row expects 0x81, where merging with 7 would give 0x87.
    for (const auto& c : cases) {
        mp_IsMultiplayer = c.multiplayer;
        mission_Result = c.result;
        mission_SwitchBits = 0x81;
        plr_CarriedSwitches = 7;
        Vavova_Vavar();
        EXPECT_EQ(plr_CarriedSwitches, c.carried) << c.multiplayer << c.result;
    }
}

TEST_F(GameLoop, ClosingAPlaybackAtTheEndAsksToLeaveTheGame) {
    write_File("played.rcf", journal_Bytes({{301, 1, 0, 0, 0}}));
    // The playback must really be open, or the teardown would have nothing to close and the status
    // would stay as set.
    ASSERT_EQ(replay_OpenPlayback("played.rcf"), 1);
    demo_PlaybackActive = 1;
    // A status that would otherwise enter the mission again, so the change to leaving can be seen.
    mission_EndStatus = kEndStatusReenter;
    Vavova_Vavar();
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveGame);
    EXPECT_EQ(demo_PlaybackActive, 0);
    // Entering again would have kept the weapons; the 0 shows that the end of the playback wins
    // over that.
    EXPECT_EQ(player_KeepWeapons, 0);
    EXPECT_EQ(replay_PlaybackFile, nullptr);
}

TEST_F(GameLoop, TheViewCycleHoldsTheFlagForNineCallsAndDropsItForOne) {
    std::string flags;
    for (int i = 0; i < 20; ++i) {
        gameloop_AdvanceCycle();
        // Makes a digit of the flag, which works as long as it is 0 or 1.
        flags += static_cast<char>('0' + player_ViewFlag);
    }
    // The zeros fall on calls 9 and 19, ten calls apart with nine ones between them. The first run
    // has eight ones because the cycle does not start at its beginning.
    EXPECT_EQ(flags, "11111111011111111101");
    // Through optics the optics counter steps 0..8 instead, and the flag stays.
    render_Fake.opticsActive = 1;
    const int32_t flag = player_ViewFlag;
    std::vector<int32_t> cycle;
    for (int i = 0; i < 10; ++i) {
        gameloop_AdvanceCycle();
        cycle.push_back(gameloop_OpticsCycle);
    }
    // Nine values, 0 to 8: the ninth call goes from 8 back to 0 and the tenth starts over with 1.
    EXPECT_EQ(cycle, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 1}));
    EXPECT_EQ(player_ViewFlag, flag);
    // Command 61 is the cycle.
    dispatch_Tail().takes = 0;
    // The counter stood at 1 after the loop, so a single dispatch of the command must bring it to
    // 2.
    cmd_Dispatch(61, 0, 0, 0, 0);
    EXPECT_EQ(gameloop_OpticsCycle, 2);
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_log.h"
#include "fakes/menulib_fake.h"
#include "fakes/sound_fake.h"
#include "frontend/frontend.h"
#include "mission/demo.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/state_runner.h"
#include "runtime/key_state.h"
#include "runtime/sys_clock.h"
#include "session/session.h"

namespace {

// A clock that stands still unless told: a jump takes effect after the next
// read, so the time of a pass can be set from any callback before it.
struct FakeClock {
    uint32_t now, jump, sleeps, msPerSleep, perRead;
};
FakeClock s_clock;
uint32_t fake_Tick() {
    const uint32_t v = s_clock.now;
    s_clock.now += s_clock.jump + s_clock.perRead;
    s_clock.jump = 0;
    return v;
}
void fake_Sleep(uint32_t) {
    ++s_clock.sleeps;
    s_clock.now += s_clock.msPerSleep;
}
const SysClock kFakeClock{fake_Tick, fake_Sleep};

// One pass as the draw saw it.
struct Pass {
    uint32_t steps, ticks, smoothed, stepsPlanned, sleeps;
};

// The test state: the script gives the length of each pass; the state leaves
// after the last one.
struct Script {
    std::vector<uint32_t> passMs;
    size_t pass;
    uint32_t steps, ticks, draws, enters, exits;
    uint32_t stepsAtPass, ticksAtPass, sleepsAtPass;
    std::vector<Pass> passes;
    int32_t (*onStep)();  // extra work of a step; its result leaves
};
Script s_script;

void script_Enter() {
    ++s_script.enters;
    s_clock.jump = s_script.passMs.empty() ? 0 : s_script.passMs[0];
}

uint32_t s_plannedAtFirstStep;

int32_t script_Frame() {
    if (state_FirstStepOfPass) s_plannedAtFirstStep = state_StepsThisPass;
    ++s_script.steps;
    if (s_script.onStep != nullptr && s_script.onStep() != 0) return 1;
    if (s_script.pass >= s_script.passMs.size()) {
        state_Switch(nullptr);
        return 1;
    }
    return 0;
}

void script_Tick() { ++s_script.ticks; }

void script_Draw() {
    ++s_script.draws;
    s_script.passes.push_back({s_script.steps - s_script.stepsAtPass, s_script.ticks - s_script.ticksAtPass,
                               state_SmoothedTime, s_plannedAtFirstStep,
                               s_clock.sleeps - s_script.sleepsAtPass});
    s_script.stepsAtPass = s_script.steps;
    s_script.ticksAtPass = s_script.ticks;
    s_script.sleepsAtPass = s_clock.sleeps;
    s_plannedAtFirstStep = 0;
    ++s_script.pass;
    // After the script, 16 ms a pass until the state's step leaves.
    s_clock.jump = s_script.pass < s_script.passMs.size() ? s_script.passMs[s_script.pass] : 16;
}

void script_Exit() { ++s_script.exits; }

GameState s_scripted = {"Scripted",  script_Enter, script_Frame, script_Tick,
                        script_Draw, script_Exit,  "no menu"};

class StateRunner : public ::testing::Test {
protected:
    // The process as it starts: single play out of the menus.
    void SetUp() override {
        fake_ResetProcess();
        s_clock = FakeClock{1000, 0, 0, 0, 0};
        s_script = Script{};
        sys_SetClock(&kFakeClock);
        s_plannedAtFirstStep = 0;
    }
    void TearDown() override { fake_ResetProcess(); }
    // Runs the scripted state; a last pass of 16 ms makes the step that leaves.
    void Run(std::vector<uint32_t> passMs) {
        passMs.push_back(16);
        s_script.passMs = passMs;
        state_Run(&s_scripted);
    }
};

}  // namespace

TEST_F(StateRunner, PassLengthsGiveStepsAndTicks) {
    const struct {
        const char* what;
        std::vector<uint32_t> passMs;
        Pass first;  // steps, ticks, smoothed, planned steps
    } cases[] = {
        // The first pass starts from 16 units: 16 + 16 x ms.
        {"2 s is cut to 500 ms", {2000}, {32, 125, 8000, 32, 0}},
        {"500 ms", {499}, {32, 125, 8000, 32, 0}},
        {"48 units: no tick", {2}, {0, 0, 48, 0, 0}},
        {"64 units: one tick, a step", {3}, {1, 1, 64, 1, 0}},
        {"256 units: four ticks, one step", {15}, {1, 4, 256, 1, 0}},
        {"32 ms", {31}, {2, 8, 512, 2, 0}},
    };
    for (const auto& c : cases) {
        SetUp();
        Run(c.passMs);
        ASSERT_GE(s_script.passes.size(), 1u) << c.what;
        const Pass& p = s_script.passes[0];
        EXPECT_EQ(p.steps, c.first.steps) << c.what;
        EXPECT_EQ(p.ticks, c.first.ticks) << c.what;
        EXPECT_EQ(p.smoothed, c.first.smoothed) << c.what;
        EXPECT_EQ(p.stepsPlanned, c.first.stepsPlanned) << c.what;
        EXPECT_EQ(state_GameMs, 4 * s_script.ticks) << c.what;
    }
}

TEST_F(StateRunner, SmoothingMovesAnEighthOfTheWay) {
    // 256 units, then a pass of 512: (7 x 256 + 512 + 4) >> 3 = 288.
    Run({15, 32});
    ASSERT_GE(s_script.passes.size(), 2u);
    EXPECT_EQ(s_script.passes[0].smoothed, 256u);
    EXPECT_EQ(s_script.passes[1].smoothed, 288u);
    EXPECT_EQ(s_script.passes[1].ticks, 4u);  // 288 runs four ticks; 32 units carry over
}

TEST_F(StateRunner, StepsPlannedCountFromTheTickCount) {
    // After one tick (count 1), a long pass smooths to 1056 units: ticks 1..16
    // hold steps at 4, 8, 12 and 16.
    Run({3, 2000});
    ASSERT_GE(s_script.passes.size(), 2u);
    EXPECT_EQ(s_script.passes[1].ticks, 16u);
    EXPECT_EQ(s_script.passes[1].stepsPlanned, 4u);
    EXPECT_EQ(s_script.passes[1].steps, 4u);
}

TEST_F(StateRunner, DemoPlaybackWithTheFixedStepCountsEveryPassAs32Ms) {
    demo_PlaybackActive = 1;
    game_DebugOptions = 2;
    Run({1, 300, 2000, 0});
    for (size_t i = 0; i + 1 < s_script.passes.size(); ++i) {
        EXPECT_EQ(s_script.passes[i].ticks, 8u) << i;
        EXPECT_EQ(s_script.passes[i].steps, 2u) << i;
        EXPECT_EQ(s_script.passes[i].smoothed, 512u) << i;
    }
    // Without the debug bit, playback runs in real time.
    SetUp();
    demo_PlaybackActive = 1;
    Run({2000});
    EXPECT_EQ(s_script.passes[0].ticks, 125u);
}

namespace {
int32_t step_FastForwardForTenSteps() {
    if (s_script.steps == 1) state_FastForward = 1;
    if (s_script.steps == 11) state_FastForward = 0;
    return 0;
}
}  // namespace

TEST_F(StateRunner, FastForwardDrawsNothingUntilItIsCleared) {
    s_script.onStep = step_FastForwardForTenSteps;
    Run({15, 15});
    ASSERT_GE(s_script.passes.size(), 1u);
    // The steps of the fast-forward ran back to back in the first pass, with
    // one draw at its end.
    EXPECT_GE(s_script.passes[0].steps, 11u);
    EXPECT_EQ(state_FastForward, 0);
}

namespace {
GameState s_second = {"Second", nullptr, nullptr, nullptr, nullptr, nullptr, "second menu"};
uint32_t s_drawsAtSwitch;
int32_t step_SwitchThenLeaveLater() {
    if (s_script.steps == 3) {
        s_drawsAtSwitch = s_script.draws;
        state_Switch(&s_second);
    }
    return s_script.steps == 9 ? 1 : 0;
}
}  // namespace

TEST_F(StateRunner, APendingSwitchSkipsTheDrawAndTheMusic) {
    fe_MenuMusicPlaying = 1;
    s_clock.perRead = 4;  // time goes on without the draws
    s_script.onStep = step_SwitchThenLeaveLater;
    Run({15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15});
    // Passes drew before the request, none from the request's pass on.
    EXPECT_GE(s_drawsAtSwitch, 1u);
    EXPECT_EQ(s_script.draws, s_drawsAtSwitch);
    EXPECT_EQ(sound_FakeCalls.musicUpdate, static_cast<int>(s_drawsAtSwitch));
    EXPECT_EQ(s_script.exits, 1u);
    EXPECT_EQ(s_script.steps, 9u);
    EXPECT_EQ(state_Current, nullptr);  // "Second" has no step: it ended at once
    EXPECT_EQ(state_HistoryIndex, 1);
    EXPECT_STREQ(state_History[1].name, "Second");
}

TEST_F(StateRunner, TheFrameCapSleepsUntilSixteenMillisecondsOrGivesUpAfter500) {
    const struct {
        const char* what;
        int32_t menus, multiplayer, host, fastForward;
        uint32_t msPerSleep, sleeps;
    } cases[] = {
        {"menus, frozen clock", 1, 0, 1, 0, 0, 500},
        {"menus, 1 ms a sleep", 1, 0, 1, 0, 1, 15},  // 16 units to 256: fifteen 1 ms sleeps
        {"multiplayer host", 0, 1, 1, 0, 1, 15},
        {"multiplayer client", 0, 1, 0, 0, 1, 0},
        {"single play", 0, 0, 1, 0, 1, 0},
        {"fast-forward", 1, 0, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        fe_MenusActive = c.menus;
        mp_IsMultiplayer = c.multiplayer;
        mp_IsHost = c.host;
        state_FastForward = c.fastForward;
        if (c.fastForward) s_script.onStep = [] { return state_FastForward = 0; };
        s_clock.msPerSleep = c.msPerSleep;
        Run({0});
        ASSERT_GE(s_script.passes.size(), 1u) << c.what;
        EXPECT_EQ(s_script.passes[0].sleeps, c.sleeps) << c.what;
        state_FastForward = 0;
    }
}

namespace {
int s_enters, s_exits;
void count_Enter() { ++s_enters; }
void count_Exit() { ++s_exits; }
GameState s_noStep = {"No Step", count_Enter, nullptr, nullptr, nullptr, count_Exit, "no menu"};
int32_t step_LeaveAlone() { return 1; }
int32_t step_LeaveToNothing() {
    state_Switch(nullptr);
    return 1;
}
GameState s_leaveAlone = {"Alone", count_Enter, step_LeaveAlone, nullptr, nullptr, count_Exit, "no menu"};
GameState s_leaveToNothing = {"Nothing",  count_Enter, step_LeaveToNothing, nullptr, nullptr,
                              count_Exit, "no menu"};
int32_t step_GoOn() {
    state_Switch(&s_noStep);
    return 1;
}
GameState s_goOn = {"Go On", count_Enter, step_GoOn, nullptr, nullptr, count_Exit, "no menu"};
}  // namespace

TEST_F(StateRunner, StatesEnterAndLeave) {
    const struct {
        GameState* first;
        int enters, exits;
    } cases[] = {
        {&s_noStep, 1, 1},          // no step: entered and left at once
        {&s_leaveAlone, 1, 1},      // nonzero without a switch ends the runner
        {&s_leaveToNothing, 1, 1},  // a switch to none ends it too
        {&s_goOn, 2, 2},            // into the next state, which ends
    };
    for (const auto& c : cases) {
        SetUp();
        s_clock.perRead = 1;
        s_enters = s_exits = 0;
        state_Run(c.first);
        EXPECT_EQ(s_enters, c.enters) << c.first->name;
        EXPECT_EQ(s_exits, c.exits) << c.first->name;
        EXPECT_EQ(state_Current, nullptr);
        EXPECT_EQ(state_Next, nullptr);
    }
}

TEST_F(StateRunner, ASwitchClearsTheKeyRing) {
    key_Down('A', 0);
    state_Switch(&s_second);
    EXPECT_EQ(key_GetNext(), 0u);
    EXPECT_EQ(state_Pending(), &s_second);
}

namespace {
GameState state_Named(const char* menu) {
    GameState s{};
    std::snprintf(s.name, sizeof(s.name), "%s", menu);
    std::snprintf(s.menuName, sizeof(s.menuName), "%s", menu);
    return s;
}
// Entry 0 is "s0"; then entries "s1".."sN" are switched to.
std::vector<GameState> s_states;
void history_Fill(int n) {
    s_states.clear();
    s_states.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) s_states.push_back(state_Named(("s" + std::to_string(i)).c_str()));
    state_Current = &s_states[0];
    state_History[0] = s_states[0];
    for (int i = 1; i <= n; ++i) state_Switch(&s_states[static_cast<size_t>(i)]);
    state_Next = nullptr;
}
}  // namespace

TEST_F(StateRunner, HistoryKeepsFiftyEntries) {
    history_Fill(50);  // the 51st entry
    EXPECT_EQ(state_HistoryIndex, 49);
    EXPECT_STREQ(state_History[49].menuName, "s50");
    EXPECT_STREQ(state_History[48].menuName, "s48");
    EXPECT_STREQ(state_History[0].menuName, "s0");
    EXPECT_EQ(state_History[49].onTick, nullptr);
}

TEST_F(StateRunner, BackGoesToTheEntryBeforeTheNamedScreen) {
    const struct {
        int fill;
        const char* name;
        int32_t index;
    } cases[] = {
        {5, "s3", 2},    {5, "S3", 2},    {5, "nothing", 4}, {5, "s0", 0},
        {5, nullptr, 4}, {0, nullptr, 0}, {0, "x", 0},
    };
    for (const auto& c : cases) {
        SetUp();
        history_Fill(c.fill);
        state_Next = &s_second;
        state_Back(c.name);
        EXPECT_EQ(state_HistoryIndex, c.index) << (c.name ? c.name : "none");
        // Every move back cancels a pending switch; at entry 0 with no name nothing happens.
        const bool untouched = c.name == nullptr && c.fill == 0;
        EXPECT_EQ(state_Next, untouched ? &s_second : nullptr) << (c.name ? c.name : "none");
    }
}

TEST_F(StateRunner, ScreensPushAndPopThroughTheMenuLibrary) {
    history_Fill(1);
    state_Current = &s_states[1];
    state_GotoScreen("options");
    EXPECT_EQ(state_HistoryIndex, 2);
    EXPECT_STREQ(state_History[2].menuName, "options");
    EXPECT_STREQ(state_History[2].name, "s1");
    EXPECT_EQ(state_Next, nullptr);  // the running state stays
    state_BackScreenArg = 7;
    state_BackScreen("options");
    EXPECT_EQ(state_HistoryIndex, 1);
    const MenuFakeCalls& calls = mnu_FakeCalls;
    ASSERT_EQ(calls.count, 6);
    const std::string ops = {calls.call[0].op, calls.call[1].op, calls.call[2].op,
                             calls.call[3].op, calls.call[4].op, calls.call[5].op};
    EXPECT_EQ(ops, "DASDAS");
    EXPECT_STREQ(calls.call[0].screen, "s1");
    EXPECT_STREQ(calls.call[1].screen, "options");
    EXPECT_EQ(calls.call[1].value, 0);
    EXPECT_STREQ(calls.call[3].screen, "options");
    EXPECT_STREQ(calls.call[4].screen, "s1");
    EXPECT_EQ(calls.call[4].value, 7);
}

TEST_F(StateRunner, NamesAreCutToTheirFields) {
    history_Fill(0);
    state_Current = &s_states[0];
    const std::string longName(100, 'm');
    state_GotoScreen(longName.c_str());
    EXPECT_EQ(std::string(state_History[1].menuName), std::string(31, 'm'));
}

TEST_F(StateRunner, FrameTimeScalingAndElapsedTime) {
    state_SmoothedTime = 300;
    game_ScaleFrameTime(1.66f);
    EXPECT_EQ(state_SmoothedTime, 498u);
    state_SmoothedTime = 1000;
    game_ScaleFrameTime(0.6024f);
    EXPECT_EQ(state_SmoothedTime, 602u);
    game_ScaleFrameTime(1e10f);
    EXPECT_EQ(state_SmoothedTime, 0xFFFFFFFFu);
    game_ScaleFrameTime(-2.0f);
    EXPECT_EQ(state_SmoothedTime, 0u);
    state_ElapsedMs = 40;
    EXPECT_EQ(state_TakeElapsed(), 40u);
    EXPECT_EQ(state_TakeElapsed(), 0u);
}

namespace {
// A pass whose accumulator is set through the smoothed time, as the
// cinematics' scaling can leave it: (7 x smoothed + 0 + 4) >> 3.
struct Forced {
    uint32_t smoothed, draws, ticks, ticksAtFirstDraw, ticksInSecondPass;
    bool leave;
};
Forced s_forced;
void forced_Enter() { s_clock.jump = 15; }  // 256 units: four ticks, nothing left over
int32_t forced_Frame() {
    if (!s_forced.leave) return 0;
    state_Switch(nullptr);
    return 1;
}
void forced_Tick() { ++s_forced.ticks; }
void forced_Draw() {
    if (++s_forced.draws == 1) {
        state_SmoothedTime = s_forced.smoothed;
        s_forced.ticksAtFirstDraw = s_forced.ticks;
    } else if (s_forced.draws == 2) {
        s_forced.ticksInSecondPass = s_forced.ticks - s_forced.ticksAtFirstDraw;
        s_forced.leave = true;
    }
    if (s_forced.draws >= 2) s_clock.jump = 16;
}
GameState s_forcedState = {"Forced",    forced_Enter, forced_Frame, forced_Tick,
                           forced_Draw, nullptr,      "no menu"};
}  // namespace

TEST_F(StateRunner, AnAccumulatorOf63RunsNoTickAnd64RunsOne) {
    const struct {
        uint32_t smoothed, acc, ticks;
    } cases[] = {{72, 63, 0}, {73, 64, 1}, {81, 71, 1}, {82, 72, 1}};
    for (const auto& c : cases) {
        SetUp();
        s_forced = Forced{c.smoothed, 0, 0, 0, 0, false};
        ASSERT_EQ((7 * c.smoothed + 4) >> 3, c.acc);
        state_Run(&s_forcedState);
        EXPECT_EQ(s_forced.ticksAtFirstDraw, 4u);
        EXPECT_EQ(s_forced.ticksInSecondPass, c.ticks) << c.acc;
    }
}

namespace {
// A draw that takes 400 ms, with or without asking that it not count.
struct SlowDraw {
    int32_t reset;
    uint32_t draws, ticks, ticksAtFirstDraw, ticksInSecondPass;
};
SlowDraw s_slow;
void slow_Enter() { s_clock.jump = 15; }
int32_t slow_Frame() {
    if (s_slow.draws < 2) return 0;
    state_Switch(nullptr);
    return 1;
}
void slow_Tick() { ++s_slow.ticks; }
void slow_Draw() {
    if (++s_slow.draws == 1) {
        s_clock.now += 400;
        state_ResetClockAfterDraw = s_slow.reset;
        s_slow.ticksAtFirstDraw = s_slow.ticks;
        s_clock.jump = 15;
    } else if (s_slow.draws == 2) {
        s_slow.ticksInSecondPass = s_slow.ticks - s_slow.ticksAtFirstDraw;
    }
}
GameState s_slowState = {"Slow Draw", slow_Enter, slow_Frame, slow_Tick, slow_Draw, nullptr, "no menu"};
}  // namespace

TEST_F(StateRunner, ADrawThatResetsTheClockDoesNotCount) {
    const struct {
        int32_t reset;
        uint32_t ticks;
    } cases[] = {
        {1, 3},   // only the next 15 ms: (7 x 256 + 240 + 4) >> 3 = 254 units
        {0, 16},  // 415 ms: (7 x 256 + 6640 + 4) >> 3 = 1054 units
    };
    for (const auto& c : cases) {
        SetUp();
        s_slow = SlowDraw{c.reset, 0, 0, 0, 0};
        state_Run(&s_slowState);
        EXPECT_EQ(s_slow.ticksAtFirstDraw, 4u);
        EXPECT_EQ(s_slow.ticksInSecondPass, c.ticks) << c.reset;
    }
}

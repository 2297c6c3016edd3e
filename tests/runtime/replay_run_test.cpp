// A recorded session played back: the "Game Loop" state runs in the state
// runner while scripted SDL key events reach the dispatcher and the journal
// records them; the record file is then played back under the fixed step,
// with no keys at all, and the dispatcher sees the same commands at the
// same frames. Both runs are held to the golden list in replaydata/.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "input_support.h"
#include "runtime/sys_clock.h"
#include "testkit/golden.h"
#include "testkit/sdl_inject.h"

namespace {

constexpr int32_t kLastFrame = 24;

struct ScriptStep {
    int32_t frame;
    void (*events)();
};
const ScriptStep kScript[] = {
    {3, [] { inject::Press(sc::Num1); }},   // Knife
    {5, [] { inject::Key(sc::W, true); }},  // forward, held for three frames
    {8, [] { inject::Key(sc::W, false); }},
    {10, [] { inject::Press(sc::RightBracket); }},  // the next weapon
    {12,
     [] {
         inject::Key(sc::LShift, true);
         inject::Press(sc::RightBracket);  // the previous one
     }},
    {13, [] { inject::Key(sc::LShift, false); }},  // use item, on the release
    {18, [] { inject::Press(sc::Escape); }},
};

// Test lifetime: the run's script, and what reached the dispatcher, one
// "frame command arg1 arg2 arg3 reverse" line each.
struct RunSeen {
    bool scripted;
    std::vector<std::string> dispatched;
    std::vector<uint32_t> stepsPerPass;  // as each step saw it
};
RunSeen s_run;

void run_Observe(const char* call) {
    if (std::string(call) != "client_CountFrame") return;
    s_run.stepsPerPass.push_back(state_StepsThisPass);
    if (s_run.scripted) {
        for (const ScriptStep& s : kScript) {
            if (s.frame == gameloop_FrameCount) s.events();
        }
    }
    if (gameloop_FrameCount == kLastFrame) mission_EndStatus = kEndStatusLeaveMission;
}

void run_Dispatched(const Dispatched& d) {
    std::ostringstream line;
    line << gameloop_FrameCount << " " << d.command << " " << d.arg1 << " " << d.arg2 << " " << d.arg3 << " "
         << d.reverse;
    s_run.dispatched.push_back(line.str());
}

// The share of the mission start that the journal and the input rely on.
void mission_Start() {
    gameloop_FrameCount = 0;
    msg_ClearAll();
    input_InitForMission();
    input_ClearQueues();
}

void record_Enter() {
    mission_Start();
    replay_OpenRecord();
}

void play_Enter() {
    gameloop_FrameCount = 0;
    ASSERT_EQ(replay_OpenPlayback("kuvrc000.rcf"), 1);
    demo_PlaybackActive = 1;
    game_DebugOptions |= kDebugFixedStep;
    mission_Start();
}

uint32_t s_clockNow = 0;
constexpr SysClock kSteppingClock{[] { return s_clockNow += 20; }, [](uint32_t) {}};

const std::string kGolden = std::string(KESTREL_TEST_REPLAYDATA) + "/scripted_keys.golden";

PlayerCommand golden_Record(const std::string& line) {
    std::istringstream in(line);
    uint32_t frame = 0, command = 0, reverse = 0;
    int32_t a1 = 0, a2 = 0, a3 = 0;
    in >> frame >> command >> a1 >> a2 >> a3 >> reverse;
    return PlayerCommand{command | reverse << 31, frame, a1, a2, a3};
}

}  // namespace

class RecordedSession : public InputTest {
protected:
    std::vector<std::string> run(void (*enter)(), bool scripted) {
        state_ResetRunner();
        gameloop_Reset();
        s_run = RunSeen{scripted, {}, {}};
        dispatch_Tail() = DispatchTail{};
        dispatch_Tail().onCommand = run_Dispatched;
        player_LocalObject = &player;
        GameState mission = gameloop_State;
        mission.onEnter = enter;
        fake_ResetLog();
        fake_Log.observer = run_Observe;
        const SysClock* clock = sys_SetClock(&kSteppingClock);
        state_Run(&mission);
        sys_SetClock(clock);
        fake_Log.observer = nullptr;
        return s_run.dispatched;
    }
};

TEST_F(RecordedSession, PlayedBackUnderTheFixedStepItDispatchesWhatTheKeysDid) {
    const std::vector<std::string> recorded = run(record_Enter, true);
    EXPECT_TRUE(golden_Matches(kGolden, recorded));
    const std::vector<std::string> golden = golden_Lines(kGolden);
    ASSERT_FALSE(golden.empty());
    const JournalFile journal = journal_Read("kuvrc000.rcf");
    ASSERT_TRUE(journal.complete);
    std::vector<PlayerCommand> expected;
    for (const std::string& line : golden) expected.push_back(golden_Record(line));
    EXPECT_EQ(journal.records, expected);

    const std::vector<std::string> played = run(play_Enter, false);
    EXPECT_EQ(played, golden);
    // The pass time was fixed: two steps a pass, whatever the clock said.
    EXPECT_EQ(s_run.stepsPerPass, std::vector<uint32_t>(kLastFrame, 2));
    // Closing the playback at the end asks to leave the game.
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveGame);
    EXPECT_EQ(demo_PlaybackActive, 0);
}

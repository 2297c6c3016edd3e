// The whole entry: window, timer, a test state in 4 ms ticks, and the way out
// through WM_CLOSE, WM_DESTROY and WM_QUIT. Run offscreen and, from a ctest
// entry of its own, in a real window under Xvfb.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "runtime/game/state_runner.h"
#include "runtime/game/sys_main.h"
#include "runtime/key_state.h"
#include "runtime/sys.h"
#include "runtime/sys_timer.h"
#include "testkit/scratch.h"
#include "testkit/sdl_inject.h"

namespace {

// Test lifetime: what the test state saw.
struct ShellRun {
    void (*leaveBy)();  // what the state does after 40 ticks
    uint32_t steps, ticks;
    bool leftByKey, sawDestroyed;
    std::vector<uint32_t> messages;
};
ShellRun s_run;

int32_t run_Hook(PlatWindow*, uint32_t m, PlatWParam, PlatLParam) {
    if (m == WM_CLOSE || m == WM_DESTROY) s_run.messages.push_back(m);
    return 0;
}

void test_Enter() {}

int32_t test_Frame() {
    ++s_run.steps;
    int leave = sys_PumpMessages();
    for (uint32_t e = key_GetNext(); e != 0; e = key_GetNext()) {
        if ((e & 0xFF) == VK_ESCAPE) s_run.leftByKey = true, leave = 1;
    }
    if (SysMgr.windowDestroyed) s_run.sawDestroyed = true, leave = 1;
    if (leave == 0) return 0;
    state_Switch(nullptr);
    return 1;
}

void test_Tick() {
    if (++s_run.ticks == 40) s_run.leaveBy();
}

GameState s_testState = {"Shell Test", test_Enter, test_Frame, test_Tick, nullptr, nullptr, "no menu"};

void test_GameMain(int, char**) {
    sys_SetMessageHook(run_Hook);
    key_InitState();
    state_ResetRunner();
    state_Run(&s_testState);
}

// The entry runs only in a game folder: one with its early-error texts.
int run_Shell(void (*leaveBy)()) {
    s_run = ShellRun{};
    s_run.leaveBy = leaveBy;
    const ScratchFolder folder("shell");
    std::ofstream("earlyerr.txt") << "early error 0\n";
    char name[] = "kestrel";
    char* argv[] = {name, nullptr};
    return sys_Main(1, argv, test_GameMain);
}

}  // namespace

TEST(Shell, RunsATestStateInFourMillisecondTicksUntilEscape) {
    EXPECT_EQ(run_Shell([] { inject::Press(sc::Escape); }), 0);
    EXPECT_TRUE(s_run.leftByKey);
    EXPECT_GE(s_run.ticks, 40u);
    EXPECT_EQ(s_run.steps, (s_run.ticks + 3) / 4);  // a step on every fourth tick
    // After the game main: WM_CLOSE, which destroys the window, then WM_QUIT.
    EXPECT_EQ(s_run.messages, (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(SysMgr.windowDestroyed, 1);
    EXPECT_EQ(SysMgr.hWnd, nullptr);
    EXPECT_EQ(sys_Timer.running, 0);
}

TEST(Shell, RunsATestStateUntilTheWindowIsClosed) {
    EXPECT_EQ(run_Shell([] { inject::CloseWindow(); }), 0);
    EXPECT_FALSE(s_run.leftByKey);
    EXPECT_TRUE(s_run.sawDestroyed);
    EXPECT_GE(s_run.ticks, 40u);
    EXPECT_EQ(s_run.messages, (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(SysMgr.hWnd, nullptr);
    EXPECT_EQ(sys_Timer.running, 0);
}

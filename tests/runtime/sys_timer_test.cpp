// The timer thread against the main thread; also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include "fakes/sound_fake.h"
#include "platform/window/plat_time.h"
#include "runtime/game/game.h"
#include "runtime/game/process_reset.h"
#include "runtime/sys.h"
#include "runtime/sys_timer.h"
#include "sound/audio.h"

namespace {

// Waits (up to two seconds) until pred holds.
template <typename Pred>
bool wait_For(Pred pred) {
    for (int i = 0; i < 2000; ++i) {
        if (pred()) return true;
        plat_Sleep(1);
    }
    return pred();
}

class SysTimerThread : public ::testing::Test {
protected:
    void SetUp() override {
        sys_ResetManager();
        sys_ResetTimer();
        game_InstallCoreHooks();
        sound_ResetFakeCalls();
        SysMgr.timerPeriodMs = 1;
        sys_Timer.increment = 1;
        SysMgr.active.store(1);
        audio_Init();
    }
    void TearDown() override {
        sys_TimerStop();
        sound_ResetFakeCalls();
    }
};

}  // namespace

TEST_F(SysTimerThread, TicksAndFillsOnlyWhileTheWindowHasTheFocus) {
    ASSERT_EQ(sys_TimerStart(), 0);
    EXPECT_EQ(sys_Timer.running, 1);
    ASSERT_TRUE(wait_For([] { return sys_TimerTicks.load() >= 3; }));
    EXPECT_GE(sound_FakeCalls.fills.load(), 1u);

    SysMgr.active.store(0);
    plat_Sleep(3);  // a callback already past its test may still finish
    const uint32_t ticks = sys_TimerTicks.load();
    const uint32_t fills = sound_FakeCalls.fills.load();
    plat_Sleep(20);
    EXPECT_EQ(sys_TimerTicks.load(), ticks);
    EXPECT_EQ(sound_FakeCalls.fills.load(), fills);

    SysMgr.active.store(1);
    ASSERT_TRUE(wait_For([ticks] { return sys_TimerTicks.load() >= ticks + 2; }));
    EXPECT_GT(sound_FakeCalls.fills.load(), fills);
}

TEST_F(SysTimerThread, NothingRunsOnceTheTimerIsStopped) {
    ASSERT_EQ(sys_TimerStart(), 0);
    ASSERT_TRUE(wait_For([] { return sys_TimerTicks.load() >= 2; }));
    sys_TimerStop();
    EXPECT_EQ(sys_Timer.running, 0);
    const uint32_t ticks = sys_TimerTicks.load();
    const uint32_t fills = sound_FakeCalls.fills.load();
    audio_Shutdown();  // what WM_DESTROY does next
    plat_Sleep(10);
    EXPECT_EQ(sys_TimerTicks.load(), ticks);
    EXPECT_EQ(sound_FakeCalls.fills.load(), fills);
}

TEST_F(SysTimerThread, StartAndStopRepeatedly) {
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(sys_TimerStart(), 0);
        EXPECT_EQ(sys_TimerStart(), 0);  // already running: nothing more
        SysMgr.active.store(i & 1);
        sys_TimerStop();
    }
    EXPECT_EQ(sys_Timer.running, 0);
}

// The process reset leaves a running timer running: its thread goes on,
// ticking again once the window has the focus back, and the stop still
// joins it.
TEST_F(SysTimerThread, TheProcessResetLeavesARunningTimerRunning) {
    ASSERT_EQ(sys_TimerStart(), 0);
    ASSERT_TRUE(wait_For([] { return sys_TimerTicks.load() >= 1; }));
    process_Reset();
    EXPECT_EQ(sys_Timer.running, 1);
    SysMgr.active.store(1);  // the manager went back to no focus
    const uint32_t ticks = sys_TimerTicks.load();
    ASSERT_TRUE(wait_For([ticks] { return sys_TimerTicks.load() >= ticks + 2; }));
    sys_TimerStop();
    EXPECT_EQ(sys_Timer.running, 0);
}

/*
 * Checks the window procedure, the message pump and the fatal exits against a live window and fake
 * sound and joystick back ends. Messages are sent straight to sys_WindowProc, posted to the queue,
 * or injected as SDL input that sys_PumpMessages turns into messages. The fixture's recording hook
 * notes what passes, and hooked() and Hooked() look it up afterwards. Destroying the window is the
 * central path: it stops the timer, shuts down audio, drops the mouse handlers and posts WM_QUIT,
 * which makes a later pump return 1. The fatal exits end the process, so they run in a child.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "fakes/sound_fake.h"
#include "fakes/joystick_fake.h"
#include "runtime/ffb.h"
#include "runtime/joy.h"
#include "shell_support.h"
#include "sound/audio.h"
#include "testkit/scratch.h"
#include "testkit/sdl_inject.h"

using SysWindow = ShellTest;

// The quit message keeps its place in the queue: the first pump handles WM_USER + 1, meets the
// quit and returns 1 with WM_USER + 2 still waiting. The second pump delivers that one and returns
// 0.
TEST_F(SysWindow, PumpStopsAtTheQuitMessageWithoutDispatchingIt) {
    plat_PostMessage(SysMgr.hWnd, WM_USER + 1, 0, 0);
    plat_PostQuitMessage(0);
    plat_PostMessage(SysMgr.hWnd, WM_USER + 2, 0, 0);
    EXPECT_EQ(sys_PumpMessages(), 1);
    ASSERT_EQ(hooked().size(), 1u);
    EXPECT_EQ(hooked()[0].message, WM_USER + 1);
    EXPECT_EQ(sys_PumpMessages(), 0);
    ASSERT_EQ(hooked().size(), 2u);
    EXPECT_EQ(hooked()[1].message, WM_USER + 2);
    EXPECT_EQ(sys_PumpMessages(), 0);  // an empty queue
}

namespace {
std::atomic<int> s_ran{0};
std::thread::id s_ranOn;
// The thread id is written before the atomic store, so whoever reads the new s_ran also sees the
// id that belongs to it.
void call_Note(void* arg) {
    s_ranOn = std::this_thread::get_id();
    s_ran.store(*static_cast<int*>(arg));
}
}  // namespace

TEST_F(SysWindow, AFunctionPostedFromAnotherThreadRunsOnTheMainThreadAtTheNextPump) {
    s_ran = 0;
    int value = 42;
    std::thread other([&] { EXPECT_EQ(sys_PostMainThreadCall(call_Note, &value), 1); });
    other.join();
    // The other thread has ended by now, so a 0 here shows that posting only queued the call.
    // value lives on this stack, which is fine because the pump below runs before the test
    // returns.
    EXPECT_EQ(s_ran.load(), 0);
    EXPECT_EQ(sys_PumpMessages(), 0);
    EXPECT_EQ(s_ran.load(), 42);
    EXPECT_EQ(s_ranOn, std::this_thread::get_id());
}

TEST_F(SysWindow, AWordInAUserMessageIsNeverRun) {
    // Neither sent nor posted: a WM_USER word is only a number.
    EXPECT_EQ(sys_WindowProc(SysMgr.hWnd, WM_USER, 0x12345678, 0), 0);
    plat_PostMessage(SysMgr.hWnd, WM_USER, 0x1000, 5);
    EXPECT_EQ(sys_PumpMessages(), 0);
    EXPECT_TRUE(Hooked(WM_USER, 0x1000));
}

// Calls the timer callback by hand, with no timer thread started, so the counts are exact: one
// tick and one fill with the focus, none for the two calls without it, then one more of each.
TEST_F(SysWindow, AFocusLossStopsTheTicks) {
    sound_ResetFakeCalls();
    audio_Init();
    sys_TimerCallback(0, 0, 0, 0, 0);
    EXPECT_EQ(sys_TimerTicks.load(), 1u);
    EXPECT_EQ(sound_FakeCalls.fills.load(), 1u);
    inject::FocusLost();
    // The injected event changes SysMgr.active only once the pump has handled it.
    sys_PumpMessages();
    EXPECT_EQ(SysMgr.active.load(), 0);
    sys_TimerCallback(0, 0, 0, 0, 0);
    sys_TimerCallback(0, 0, 0, 0, 0);
    EXPECT_EQ(sys_TimerTicks.load(), 1u);
    EXPECT_EQ(sound_FakeCalls.fills.load(), 1u);
    inject::FocusGained();
    sys_PumpMessages();
    EXPECT_EQ(SysMgr.active.load(), 1);
    sys_TimerCallback(0, 0, 0, 0, 0);
    EXPECT_EQ(sys_TimerTicks.load(), 2u);
    EXPECT_EQ(sound_FakeCalls.fills.load(), 2u);
    sound_ResetFakeCalls();
}

namespace {
// Shared by several tests here, so a test that counts with it sets it to 0 first.
int s_destroyHooks = 0;
void destroy_Count() { ++s_destroyHooks; }
// Called by the sound fake from inside its shutdown; the result is kept in shutdownProbe, which
// records whether the timer was still running at that moment.
int timer_Running() { return sys_Timer.running; }
void handler_Nothing(uint32_t, uint32_t) {}
}  // namespace

TEST_F(SysWindow, DestroyStopsTheTimerBeforeReleasingAudio) {
    sound_ResetFakeCalls();
    audio_Init();
    sound_FakeCalls.onShutdown = timer_Running;
    // Neither 0 nor 1, so a shutdown that never asked the probe cannot pass for a stopped timer.
    sound_FakeCalls.shutdownProbe = -1;
    SysMgr.timerPeriodMs = 1;
    ASSERT_EQ(sys_TimerStart(), 0);
    sys_SetMouseHandlerList(handler_Nothing);
    s_destroyHooks = 0;
    sys_SetDestroyHook(destroy_Count);
    plat_DestroyWindow(SysMgr.hWnd);
    EXPECT_EQ(sound_FakeCalls.shutdown, 1);
    EXPECT_EQ(sound_FakeCalls.shutdownProbe, 0);  // the timer had stopped
    EXPECT_EQ(sys_Timer.running, 0);
    EXPECT_EQ(s_destroyHooks, 1);
    EXPECT_EQ(SysMgr.windowDestroyed, 1);
    EXPECT_EQ(SysMgr.hWnd, nullptr);
    EXPECT_EQ(MouseState.handlers, nullptr);
    EXPECT_EQ(MouseState.handlerCount, 0u);
    // With a period of 1 ms a surviving timer thread would have several chances to add a fill
    // during the sleep below.
    const uint32_t fills = sound_FakeCalls.fills.load();
    plat_Sleep(5);
    EXPECT_EQ(sound_FakeCalls.fills.load(), fills);
    EXPECT_EQ(sys_PumpMessages(), 1);  // WM_QUIT was posted
    sound_ResetFakeCalls();
}

TEST_F(SysWindow, ActivationDrivesForceFeedbackPause) {
    // A fake stick with force feedback: deactivation gives it up, any other
    // activation takes it back and restarts the push and the rumble.
    joyfake_Reset();
    JoyFakeDevice* stick = joyfake_AddDevice("Force Stick");
    stick->caps.forceFeedback = 1;
    joy_SetBackend(joyfake_Backend());
    ASSERT_EQ(joy_Init(nullptr, SysMgr.hWnd), 0);
    ASSERT_EQ(ffb_Probe(), 0);
    const int push = joyfake_EffectSlot(ffb_Globals.currentCopy.push);
    const int rumble = joyfake_EffectSlot(ffb_Globals.currentCopy.rumble);
    const struct {
        PlatWParam wParam;
        int32_t pause;
    } cases[] = {{WA_INACTIVE, 1}, {WA_ACTIVE, 0}, {2, 0}, {0x00010000 | WA_INACTIVE, 1}};
    // Only the low word of wParam decides: 0x00010000 | WA_INACTIVE still pauses although the
    // whole value is not 0. The third case activates a stick that is already acquired, and the
    // full sequence of three calls is expected again.
    for (const auto& c : cases) {
        joyfake_ClearCalls();
        EXPECT_EQ(sys_WindowProc(SysMgr.hWnd, WM_ACTIVATE, c.wParam, 0), 0);
        const JoyFakeState& fake = joyfake_State;
        EXPECT_EQ(stick->acquired, c.pause ? 0 : 1);
        if (c.pause) {
            ASSERT_EQ(fake.callCount, 1);
            EXPECT_EQ(fake.calls[0].op, JoyFakeOp::Unacquire);
        } else {
            // The order matters as well as the count: the stick is acquired first, then the push
            // starts, then the rumble.
            ASSERT_EQ(fake.callCount, 3);
            EXPECT_EQ(fake.calls[0].op, JoyFakeOp::Acquire);
            EXPECT_EQ(fake.calls[1].op, JoyFakeOp::StartEffect);
            EXPECT_EQ(fake.calls[1].effect, push);
            EXPECT_EQ(fake.calls[2].op, JoyFakeOp::StartEffect);
            EXPECT_EQ(fake.calls[2].effect, rumble);
            for (int i = 1; i < 3; ++i) {
                EXPECT_EQ(fake.calls[i].value, 1u);  // one iteration
                EXPECT_EQ(fake.calls[i].flags, PLATJOY_START_NODOWNLOAD);
            }
        }
    }
    // Undone in the reverse order of the set-up, with the fake back end taken out last.
    ffb_Release();
    joy_Release();
    joy_SetBackend(nullptr);
}

TEST_F(SysWindow, DeactivationMinimisesUntilTheWindowWasClosed) {
    sound_ResetFakeCalls();
    sys_WindowProc(SysMgr.hWnd, WM_ACTIVATEAPP, 0, 0);
    EXPECT_TRUE(Hooked(WM_SYSCOMMAND, SC_MINIMIZE));
    EXPECT_EQ(sys_AppActive, 0);
    EXPECT_EQ(sound_FakeCalls.suspendOutput, 1);
    sys_WindowProc(SysMgr.hWnd, WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(Hooked(WM_SYSCOMMAND, SC_RESTORE));
    EXPECT_EQ(sys_AppActive, 1);
    EXPECT_EQ(sound_FakeCalls.restoreOutput, 1);
    // After WM_CLOSE no deactivation minimises again.
    sys_WindowProc(SysMgr.hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(SysMgr.hWnd, nullptr);
    ASSERT_EQ(sys_CreateWindow(nullptr, 1), 1);
    // Takes the WM_QUIT that closing the first window left in the queue.
    sys_PumpMessages();
    // Drops the SC_MINIMIZE recorded at the top of this test, which would otherwise make the check
    // below fail.
    hooked().clear();
    sys_WindowProc(SysMgr.hWnd, WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(Hooked(WM_SYSCOMMAND, SC_MINIMIZE));
    // The active flag still follows the message; just the minimising is held back.
    EXPECT_EQ(sys_AppActive, 0);
    sound_ResetFakeCalls();
}

TEST_F(SysWindow, AltAloneOpensNoMenuAndAltF4Closes) {
    inject::Key(sc::LAlt, true);
    inject::Key(sc::LAlt, false);
    EXPECT_EQ(sys_PumpMessages(), 0);
    EXPECT_TRUE(Hooked(WM_SYSCOMMAND, SC_KEYMENU));  // offered, and swallowed
    EXPECT_NE(SysMgr.hWnd, nullptr);
    // Alt is still down when F4 arrives. That one pump carries the whole chain: SC_CLOSE, then
    // WM_CLOSE, then the destruction of the window.
    inject::Key(sc::LAlt, true);
    inject::Key(sc::F4, true);
    EXPECT_EQ(sys_PumpMessages(), 1);  // the pump meets the quit message that WM_DESTROY posted
    EXPECT_TRUE(Hooked(WM_SYSCOMMAND, SC_CLOSE));
    EXPECT_TRUE(Hooked(WM_CLOSE, 0));
    EXPECT_EQ(SysMgr.hWnd, nullptr);
    EXPECT_EQ(SysMgr.windowDestroyed, 1);
}

namespace {
// A nonzero result ends the handling of the message and becomes the window procedure's own result;
// 0 lets it go on.
int32_t hook_EatKeys(PlatWindow*, uint32_t m, PlatWParam, PlatLParam) { return m == WM_KEYDOWN ? 7 : 0; }
}  // namespace

TEST_F(SysWindow, TheMessageHookComesFirst) {
    // Setting a hook hands back the one it replaces, here the recorder that the fixture installed.
    EXPECT_EQ(sys_SetMessageHook(hook_EatKeys), &ShellTest::RecordHook);
    EXPECT_EQ(sys_WindowProc(SysMgr.hWnd, WM_KEYDOWN, 'K', 0), 7);
    // The eaten key press never reached the key queue.
    EXPECT_EQ(key_GetNext(), 0u);
    EXPECT_EQ(sys_WindowProc(SysMgr.hWnd, WM_KEYUP, 'K', 0), 0);
    EXPECT_EQ(sys_WindowProc(SysMgr.hWnd, WM_ERASEBKGND, 0, 0), 1);
    SysMgr.blockScreenSaver = 1;
    EXPECT_EQ(sys_WindowProc(SysMgr.hWnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(sys_SetMessageHook(nullptr), &hook_EatKeys);
}

TEST_F(SysWindow, TheWindowTitleAndHooksAreStored) {
    sys_SetDumpFile("SYSDUMP.TXT");
    sys_EnableDump(1);
    EXPECT_STREQ(SysMgr.dumpFileName, "SYSDUMP.TXT");
    EXPECT_EQ(SysMgr.dumpEnabled, 1);
    // destroy_Count merely serves as an address to recognise; nothing in this test sets off either
    // hook.
    sys_SetExitHook(destroy_Count);
    sys_SetAfterDumpHook(destroy_Count);
    EXPECT_EQ(SysMgr.onExit, &destroy_Count);
    EXPECT_EQ(SysMgr.onAfterDump, &destroy_Count);
    EXPECT_EQ(SysMgr.windowClass.proc, &sys_WindowProc);
    EXPECT_STREQ(SysMgr.windowClass.className, "QMGAMECLASS");
    EXPECT_EQ(SysMgr.windowStyle, 0x16CA0000u);
}

// Both calls return 0, but the hook that runs after the dump is counted once: the second call
// skips the work.
TEST(SysFilter, RunsItsWorkOncePerProcess) {
    sys_ResetManager();
    s_destroyHooks = 0;
    sys_SetAfterDumpHook(destroy_Count);
    EXPECT_EQ(sys_ExceptionFilter(nullptr), 0);
    EXPECT_EQ(sys_ExceptionFilter(nullptr), 0);
    EXPECT_EQ(s_destroyHooks, 1);
    sys_SetAfterDumpHook(nullptr);
}

TEST(SysFatal, FatalExitWritesTheHeapStatisticsAndEndsWithMinusOne) {
    // A forked child, so it writes into this test's own folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    ScratchFolder dir("fatal");  // tests run side by side write apart
    // An exit status keeps just its low 8 bits, so -1 arrives as 255. The heaps are built inside
    // the statement and so exist in the child alone; the parent reads the file the child left
    // behind.
    EXPECT_EXIT(
        {
            sys_ResetManager();
            GlobalHeaps heaps;
            sys_FatalExit();
        },
        ::testing::ExitedWithCode(255), "");
    const std::string stats = readWholeFile("_audovr.txt");
    EXPECT_NE(stats.find("MemMgr Base"), std::string::npos) << stats;
}

TEST(SysFatal, SoftwareErrorShowsItsBoxThenExits) {
    GTEST_FLAG_SET(death_test_style, "fast");
    ScratchFolder dir("fatal");  // tests run side by side write apart
    // The last argument is matched against what the child wrote to stderr, so the message box has
    // to put its text there, with the "Software Error" heading in front of the string passed in.
    EXPECT_EXIT(
        {
            sys_ResetManager();
            GlobalHeaps heaps;
            sys_SetMessageBoxHook(sys_PlatformMessageBox);
            sys_SoftwareError("The sound buffer is lost");
        },
        ::testing::ExitedWithCode(255), "Software Error: The sound buffer is lost");
}

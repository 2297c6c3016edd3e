/*
 * Pushes made-up SDL events through the inject functions and checks the messages that come out of
 * the platform's queue, along with posted calls, keyboard state, the cursor counter, message
 * boxes, sizes, a timer and the clock. An injected event waits in SDL until a peek turns it into a
 * PlatMsg. Queued takes messages off without dispatching them, so a queued message reaches the
 * recording window procedure only where a test dispatches it. Held keys carry over from one event
 * to the next, so the order of injection matters. The box printing, timer and clock tests open no
 * window.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <thread>

#include "plat_test_support.h"
#include "platform/window/plat_time.h"
#include "testkit/sdl_inject.h"

namespace {

// One row of the key table. The script may inject several keys, but only the last key message it
// causes is compared, so the key under test has to come last.
struct KeyMsgCase {
    const char* what;
    void (*script)();
    uint32_t message;
    PlatWParam vk;
    // The two masks are checked apart, so a bit named in neither may have either value.
    uint32_t lParamBits;   // bits that must be set
    uint32_t lParamClear;  // bits that must be clear
};

// Left and right shift both arrive as VK_SHIFT without the extended bit, while right ctrl and the
// arrow set it. "repeat" gets its was-down bit from SDL's repeat flag, "second down" from the key
// already being held. Alt turns a key into a system key, but ctrl and alt together give a plain
// WM_KEYDOWN with the alt bit clear.
const KeyMsgCase kKeyCases[] = {
    {"left shift", [] { inject::Key(sc::LShift, true); }, WM_KEYDOWN, VK_SHIFT, 0, KEY_LPARAM_EXTENDED},
    {"right shift", [] { inject::Key(sc::RShift, true); }, WM_KEYDOWN, VK_SHIFT, 0, KEY_LPARAM_EXTENDED},
    {"right ctrl", [] { inject::Key(sc::RCtrl, true); }, WM_KEYDOWN, VK_CONTROL, KEY_LPARAM_EXTENDED, 0},
    {"arrow", [] { inject::Key(sc::Right, true); }, WM_KEYDOWN, VK_RIGHT, KEY_LPARAM_EXTENDED, 0},
    {"repeat", [] { inject::Key(sc::A, true, true); }, WM_KEYDOWN, 'A', KEY_LPARAM_WASDOWN, 0},
    {"second down", [] { inject::Key(sc::A, true), inject::Key(sc::A, true); }, WM_KEYDOWN, 'A',
     KEY_LPARAM_WASDOWN, 0},
    {"release", [] { inject::Key(sc::A, false); }, WM_KEYUP, 'A', KEY_LPARAM_WASDOWN | KEY_LPARAM_RELEASED,
     0},
    {"alt", [] { inject::Key(sc::LAlt, true); }, WM_SYSKEYDOWN, VK_MENU, KEY_LPARAM_ALTDOWN, 0},
    {"alt+A", [] { inject::Key(sc::LAlt, true), inject::Key(sc::A, true); }, WM_SYSKEYDOWN, 'A',
     KEY_LPARAM_ALTDOWN, 0},
    {"ctrl+alt+A",
     [] { inject::Key(sc::LCtrl, true), inject::Key(sc::LAlt, true), inject::Key(sc::A, true); }, WM_KEYDOWN,
     'A', 0, KEY_LPARAM_ALTDOWN},
};

}  // namespace

TEST_F(PlatWindowTest, KeyEventsBecomeKeyMessages) {
    for (const KeyMsgCase& c : kKeyCases) {
        c.script();
        // QueuedIn empties the whole queue and keeps only this range, so messages outside it are
        // gone as well.
        const std::vector<PlatMsg> keys = QueuedIn(WM_KEYDOWN, WM_SYSKEYUP);
        ASSERT_FALSE(keys.empty()) << c.what;
        const PlatMsg& last = keys.back();
        EXPECT_EQ(last.message, c.message) << c.what;
        EXPECT_EQ(last.wParam, c.vk) << c.what;
        // The flag bits sit in the low 32 bits, so the cast drops whatever sign extension a wider
        // lParam has.
        const auto lp = static_cast<uint32_t>(last.lParam);
        EXPECT_EQ(lp & c.lParamBits, c.lParamBits) << c.what;
        EXPECT_EQ(lp & c.lParamClear, 0u) << c.what;
        EXPECT_EQ(last.window, window) << c.what;
        // Let go of everything before the next case.
        for (int s : {sc::LShift, sc::RShift, sc::RCtrl, sc::LCtrl, sc::LAlt, sc::A, sc::Right}) {
            inject::Key(s, false);
        }
        // The releases above queue key-up messages of their own. Left in place, they would be read
        // as part of the next case.
        Queued();
    }
}

// No text event is injected here, so the WM_CHAR has to be made from the key press itself, and it
// has to stand between the key's down and up.
TEST_F(PlatWindowTest, MadeUpCharactersFollowTheirKeys) {
    const struct {
        int scancode;
        uint8_t vk, ch;
    } cases[] = {{sc::Backspace, VK_BACK, 8},
                 {sc::Tab, VK_TAB, 9},
                 {sc::Return, VK_RETURN, 13},
                 {sc::KpEnter, VK_RETURN, 13},
                 {sc::Escape, VK_ESCAPE, 27}};
    for (const auto& c : cases) {
        inject::Press(c.scancode);
        const std::vector<PlatMsg> q = Queued();
        // Exactly three messages: a second character, or none, would fail here before the entries
        // are indexed.
        ASSERT_EQ(q.size(), 3u);
        EXPECT_EQ(q[0].message, WM_KEYDOWN);
        EXPECT_EQ(q[0].wParam, c.vk);
        EXPECT_EQ(q[1].message, WM_CHAR);
        EXPECT_EQ(q[1].wParam, c.ch);
        EXPECT_EQ(q[2].message, WM_KEYUP);
    }
}

// Characters come from SDL's text events and not from the key: the A press gives only a
// WM_KEYDOWN, and the two texts give the three characters, four messages in all.
TEST_F(PlatWindowTest, TextInputBecomesCharacters) {
    inject::Key(sc::A, true);
    inject::Text("a");
    // One text event with two characters: the bytes E2 82 AC are the euro sign in UTF-8 and C3 A9
    // is e with an acute accent. They arrive as one message each, holding the single-byte codes
    // 0x80 and 0xE9 of code page 1252.
    inject::Text("\xE2\x82\xAC\xC3\xA9");
    const std::vector<PlatMsg> q = Queued();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].message, WM_KEYDOWN);
    EXPECT_EQ(q[1].message, WM_CHAR);
    EXPECT_EQ(q[1].wParam, PlatWParam{'a'});
    EXPECT_EQ(q[2].wParam, PlatWParam{0x80});
    EXPECT_EQ(q[3].wParam, PlatWParam{0xE9});
    // With Alt alone held, typed text is a system character.
    inject::Key(sc::LAlt, true);
    inject::Text("x");
    // The first of the two is the message of the Alt press, the second the character.
    const std::vector<PlatMsg> alt = Queued();
    ASSERT_EQ(alt.size(), 2u);
    EXPECT_EQ(alt[1].message, WM_SYSCHAR);
}

// SDL numbers the buttons 1 left, 2 middle, 3 right. The word of a button message already counts a
// button going down and no longer counts one going up, so after the left release only right and
// shift remain.
TEST_F(PlatWindowTest, MouseMessagesCarryButtonWordsAndPositions) {
    inject::Key(sc::LShift, true);
    inject::MouseButton(1, true, 10, 20);
    inject::MouseMotion(-5, 30);
    inject::MouseButton(3, true, 11, 21);
    inject::MouseButton(1, false, 12, 22);
    inject::MouseButton(2, true, 0, 0);
    // The range leaves out the message of the shift press, which shows only as MK_SHIFT in the
    // words.
    const std::vector<PlatMsg> q = QueuedIn(WM_MOUSEMOVE, WM_MBUTTONDBLCLK);
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(q[0].wParam, MK_LBUTTON | MK_SHIFT);
    // y is in the high 16 bits and x in the low 16, so (10, 20) is 0x0014000A.
    EXPECT_EQ(static_cast<uint32_t>(q[0].lParam), (20u << 16) | 10u);
    EXPECT_EQ(q[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(static_cast<uint32_t>(q[1].lParam), (30u << 16) | 0xFFFBu);  // x = -5 in 16 bits
    EXPECT_EQ(q[2].message, WM_RBUTTONDOWN);
    EXPECT_EQ(q[2].wParam, MK_LBUTTON | MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(q[3].message, WM_LBUTTONUP);
    EXPECT_EQ(q[3].wParam, MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(q[4].message, WM_MBUTTONDOWN);
    EXPECT_EQ(q[4].wParam, MK_RBUTTON | MK_MBUTTON | MK_SHIFT);
}

// The precise value decides when it is not zero, so 0 notches with 0.5 give 60. With a precise
// value of 0 the whole notches count, so 3 give 360.
TEST_F(PlatWindowTest, WheelGivesOneHundredTwentyPerNotch) {
    const struct {
        int notches;
        float precise;
        int16_t delta;
    } cases[] = {{1, 1.0f, 120}, {2, 2.0f, 240}, {-1, -1.0f, -120}, {0, 0.5f, 60}, {3, 0.0f, 360}};
    for (const auto& c : cases) {
        inject::Wheel(c.notches, c.precise);
        const std::vector<PlatMsg> q = QueuedIn(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
        ASSERT_EQ(q.size(), 1u);
        // The delta is the signed high word of wParam. Without the 16-bit cast, -120 would read as
        // 65416.
        EXPECT_EQ(static_cast<int16_t>(q[0].wParam >> 16), c.delta);
    }
}

// Losing focus tells the window first and the application second; gaining it goes the other way
// round. The focus message comes last in both.
TEST_F(PlatWindowTest, FocusAndActivationMessagesComeInOrder) {
    inject::FocusLost();
    inject::FocusGained();
    const std::vector<PlatMsg> q = QueuedIn(WM_ACTIVATE, WM_ACTIVATEAPP);
    const std::vector<std::pair<uint32_t, PlatWParam>> expected = {
        {WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, 0},      {WM_KILLFOCUS, 0},
        {WM_ACTIVATEAPP, 1},        {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS, 0},
    };
    std::vector<std::pair<uint32_t, PlatWParam>> got;
    for (const PlatMsg& m : q) {
        // Other messages can have numbers between WM_ACTIVATE and WM_ACTIVATEAPP, so the range
        // alone is not enough.
        if (m.message == WM_ACTIVATE || m.message == WM_ACTIVATEAPP || m.message == WM_SETFOCUS ||
            m.message == WM_KILLFOCUS) {
            got.emplace_back(m.message, m.wParam);
        }
    }
    EXPECT_EQ(got, expected);
}

// A close request from the window and a termination signal both end up as one WM_CLOSE in the
// queue, so a program needs only one way to shut down.
TEST_F(PlatWindowTest, ClosingTheWindowOrASignalPostsClose) {
    inject::CloseWindow();
    std::vector<PlatMsg> q = QueuedIn(WM_CLOSE, WM_CLOSE);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].window, window);
    for (int sig : {SIGTERM, SIGINT}) {
        // raise returns after the signal has been handled, so the next peek can already find the
        // message. Each QueuedIn takes its WM_CLOSE away, so the count starts from none for the
        // next signal.
        raise(sig);
        q = QueuedIn(WM_CLOSE, WM_CLOSE);
        ASSERT_EQ(q.size(), 1u) << sig;
    }
}

// The press queues two messages, the motion one and the wheel one. WM_MOUSEWHEEL lies just past
// WM_MBUTTONDBLCLK, so the filter takes the motion alone and the other three keep their order.
TEST_F(PlatWindowTest, FilteredPeekLeavesOtherMessagesQueued) {
    inject::Press(sc::A);
    inject::MouseMotion(1, 2);
    inject::Wheel(1, 1.0f);
    PlatMsg m;
    ASSERT_TRUE(plat_PeekMessage(&m, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, 1));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    // The failed peek still must not remove anything, which the count of three below confirms.
    EXPECT_FALSE(plat_PeekMessage(&m, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, 1));
    const std::vector<PlatMsg> rest = Queued();
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].message, WM_KEYDOWN);
    EXPECT_EQ(rest[1].message, WM_KEYUP);
    EXPECT_EQ(rest[2].message, WM_MOUSEWHEEL);
}

// Dispatching is what drives this test: the window procedure records each message and passes it to
// plat_DefWindowProc, which turns Alt+F4 into a system command, that into a close, and the close
// into the window's destruction.
TEST_F(PlatWindowTest, AltF4ClosesThroughTheDefaultHandling) {
    inject::Key(sc::LAlt, true);
    inject::Key(sc::F4, true);
    PlatMsg m;
    while (plat_PeekMessage(&m, 0, 0, 1)) plat_DispatchMessage(m);
    EXPECT_FALSE(plat_IsWindow(window));
    std::vector<uint32_t> ids;
    for (const SeenMsg& s : seen()) ids.push_back(s.message);
    // Only the last three are compared, since the key messages dispatched before them are recorded
    // too.
    const std::vector<uint32_t> tail(ids.end() - 3, ids.end());
    EXPECT_EQ(tail, (std::vector<uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
}

// The key messages and the posted WM_USER + 5 belong to the window and go with it. The quit
// message names no window and stays, with its exit code 3.
TEST_F(PlatWindowTest, DestroyingTheWindowDropsItsQueuedMessages) {
    inject::Press(sc::A);
    plat_PostMessage(window, WM_USER + 5, 1, 2);
    plat_PostQuitMessage(3);
    PlatMsg m;
    // The last argument 0 leaves the message in the queue.
    ASSERT_TRUE(plat_PeekMessage(&m, 0, 0, 0));  // moves SDL's events into the queue
    plat_DestroyWindow(window);
    ASSERT_FALSE(seen().empty());
    EXPECT_EQ(seen().back().message, WM_DESTROY);
    const std::vector<PlatMsg> q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].message, WM_QUIT);
    EXPECT_EQ(q[0].wParam, 3u);
    EXPECT_EQ(q[0].window, nullptr);
}

// The values are chosen to show damage: 0xDEADBEEF has its top bit set and -7 is negative, so a
// wrong widening or a lost sign would change them.
TEST_F(PlatWindowTest, PostedMessagesKeepTheirWords) {
    plat_PostMessage(window, WM_USER, 0xDEADBEEF, -7);
    const std::vector<PlatMsg> q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].message, WM_USER);
    EXPECT_EQ(q[0].wParam, 0xDEADBEEFu);
    EXPECT_EQ(q[0].lParam, -7);
    EXPECT_EQ(q[0].call, nullptr);  // a word is never a function
}

namespace {
// Atomic because another thread takes part: a call run on the posting thread by mistake would then
// still be counted correctly.
std::atomic<int> s_calls{0};
std::thread::id s_callThread;
// Adds the number behind arg instead of 1, so a total of 5 shows that the argument arrived as well
// as that the call ran once.
void call_Record(void* arg) {
    s_callThread = std::this_thread::get_id();
    s_calls.fetch_add(*static_cast<int*>(arg));
}
}  // namespace

// A call travels through the same queue as messages: the peek hands it over in m.call and only the
// dispatch runs it.
TEST_F(PlatWindowTest, CallsPostedFromAnotherThreadRunOnTheDispatchingThread) {
    s_calls = 0;
    // Only its address is posted, so it has to live until the call has been dispatched.
    int weight = 5;
    std::thread poster([&] { EXPECT_EQ(plat_PostCall(call_Record, &weight), 1); });
    // Once the poster is joined the call is surely queued, so the 0 below means it has not run,
    // not that it was not yet posted.
    poster.join();
    EXPECT_EQ(s_calls.load(), 0);
    PlatMsg m;
    ASSERT_TRUE(plat_PeekMessage(&m, 0, 0, 1));
    EXPECT_EQ(m.call, &call_Record);
    plat_DispatchMessage(m);
    EXPECT_EQ(s_calls.load(), 5);
    EXPECT_EQ(s_callThread, std::this_thread::get_id());
}

// The result is 1 for an ordinary message and 0 for the quit message, which is still written to m
// so that the exit code can be read. Both are posted beforehand, so neither call has to wait.
TEST_F(PlatWindowTest, GetMessageReportsQuit) {
    plat_PostMessage(window, WM_USER + 1, 0, 0);
    plat_PostQuitMessage(9);
    PlatMsg m;
    EXPECT_EQ(plat_GetMessage(&m), 1);
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_EQ(plat_GetMessage(&m), 0);
    EXPECT_EQ(m.wParam, 9u);
}

// Bit 0 of a key's state byte is its toggle and bit 7 tells whether it is down. A full press flips
// the first and leaves the second clear.
TEST_F(PlatWindowTest, LockKeysAreKeptInsideTheProgram) {
    uint8_t before[256];
    ASSERT_TRUE(plat_GetKeyboardState(before));
    const uint8_t numLock = before[VK_NUMLOCK] & 1;
    inject::Press(sc::NumLock);
    // Takes away the messages of the injected press, so that the two counted later come from the
    // synthetic pair alone.
    Queued();
    uint8_t after[256];
    plat_GetKeyboardState(after);
    // Compared with the state found at the start, so the test works whether the lock was on or
    // off.
    EXPECT_EQ(after[VK_NUMLOCK] & 1, numLock ^ 1);
    EXPECT_EQ(after[VK_NUMLOCK] & 0x80, 0);
    // A synthetic press and release toggles it back and queues both messages.
    const PlatKeyInput inputs[2] = {{VK_NUMLOCK, VK_NUMLOCK, 0, 0},
                                    {VK_NUMLOCK, VK_NUMLOCK, PLAT_KEYINPUT_KEYUP, 10}};
    EXPECT_EQ(plat_SendKeyInputs(inputs, 2), 2);
    plat_GetKeyboardState(after);
    EXPECT_EQ(after[VK_NUMLOCK] & 1, numLock);
    const std::vector<PlatMsg> q = Queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].message, WM_KEYDOWN);
    EXPECT_EQ(q[1].message, WM_KEYUP);
    EXPECT_EQ(q[0].wParam, VK_NUMLOCK);
    // Bits 16 to 23 of lParam are the scan code, here the VK_NUMLOCK given in the input.
    EXPECT_EQ((static_cast<uint32_t>(q[0].lParam) >> 16) & 0xFF, VK_NUMLOCK);
}

// The keys are injected before the queue is read, so each Kp7 has to be translated with the lock
// as it stood at its own place in the order.
TEST_F(PlatWindowTest, KeypadFollowsTheKeptNumLock) {
    uint8_t state[256];
    plat_GetKeyboardState(state);
    if (state[VK_NUMLOCK] & 1) inject::Press(sc::NumLock);  // off
    inject::Press(sc::Kp7);
    inject::Press(sc::NumLock);  // on
    inject::Press(sc::Kp7);
    std::vector<PlatWParam> downs;
    for (const PlatMsg& m : QueuedIn(WM_KEYDOWN, WM_KEYDOWN)) downs.push_back(m.wParam);
    ASSERT_GE(downs.size(), 3u);
    // Counted from the end because the press that turns the lock off may or may not lead the list.
    // The last three are always VK_HOME, VK_NUMLOCK and VK_NUMPAD0 + 7.
    EXPECT_EQ(downs[downs.size() - 3], VK_HOME);
    EXPECT_EQ(downs.back(), PlatWParam{VK_NUMPAD0 + 7});
}

// Each call returns the new count, which starts at 0. Two hides need two shows: at -1 the cursor
// is still hidden.
TEST_F(PlatWindowTest, CursorCounterShowsAtZeroOrMore) {
    EXPECT_EQ(plat_ShowCursor(0), -1);
    EXPECT_EQ(plat_ShowCursor(0), -2);
    EXPECT_EQ(plat_ShowCursor(1), -1);
    EXPECT_EQ(plat_ShowCursor(1), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(plat_ShowCursor(0), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // Brings the count back from -1 to the 0 it started from.
    plat_ShowCursor(1);
}

namespace {
std::string s_boxes;
// The sink gets no context argument, so the boxes are gathered in a string outside the test. The
// separators show the order of the boxes and where caption and text meet.
void box_Record(const char* caption, const char* text) { s_boxes += std::string(caption) + "|" + text + ";"; }
}  // namespace

// Without a screen a box must not wait for an answer: it goes to the sink and returns its first
// button, OK for MB_OK and MB_OKCANCEL and Yes for MB_YESNO. It needs no owner window either.
TEST_F(PlatWindowTest, HeadlessBoxesAnswerAtOnceWithTheFirstButton) {
    ASSERT_TRUE(plat_IsHeadless());
    s_boxes.clear();
    plat_SetHeadlessBoxSink(box_Record);
    EXPECT_EQ(plat_MessageBox(window, "text one", "Caption", MB_OK), IDOK);
    EXPECT_EQ(plat_MessageBox(window, "two", "Ask", MB_YESNO), IDYES);
    EXPECT_EQ(plat_MessageBox(nullptr, "three", "Sure", MB_OKCANCEL), IDOK);
    plat_SetHeadlessBoxSink(nullptr);
    EXPECT_EQ(s_boxes, "Caption|text one;Ask|two;Sure|three;");
}

// A text without a line end follows the caption on the same line; one with a line end, even only
// at its close, starts below it. \r\n and a lone \r both become \n, and the output ends in exactly
// one line end.
TEST(PlatBox, StderrShowsTheCaptionAndEachLineOfTheText) {
    struct Case {
        const char* caption;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"", "no caption", "no caption\n"},
        {"Caption", "one line", "Caption: one line\n"},
        {"Caption", "first\nsecond", "Caption:\nfirst\nsecond\n"},
        {"Warning", "first\r\nsecond\rthird", "Warning:\nfirst\nsecond\nthird\n"},
        {"Caption", "ends with its line end\n", "Caption:\nends with its line end\n"},
        {"", "", "\n"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        plat_PrintBox(c.caption, c.text);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.shown) << c.caption << "|" << c.text;
    }
}

TEST_F(PlatWindowTest, ClientSizeAndDesktop) {
    int w = 0, h = 0;
    plat_GetClientSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The desktop depends on the machine, so its size is only required to be positive.
    plat_GetDesktopSize(&w, &h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    const PlatRect clip{0, 0, 640, 480};
    // Nothing is checked after these two calls: they only have to get through a rectangle and a
    // null one.
    plat_ClipCursor(window, &clip);
    plat_ClipCursor(window, nullptr);
}

namespace {
// Atomic because the timer counts while the test is reading.
std::atomic<int> s_fires{0};
void timer_Count(void*) { s_fires.fetch_add(1); }
}  // namespace

TEST(PlatTimer, FiresPeriodicallyAndStopsWhenJoined) {
    s_fires = 0;
    PlatTimer timer;
    ASSERT_EQ(plat_TimerStart(&timer, 2, timer_Count, nullptr), 0);
    EXPECT_EQ(plat_TimerStart(&timer, 2, timer_Count, nullptr), -1);  // already running
    // Waits for three fires but gives up after 2000 sleeps, so a timer that never fires fails the
    // test instead of hanging it.
    for (int i = 0; i < 2000 && s_fires.load() < 3; ++i) plat_Sleep(1);
    plat_TimerStop(&timer);
    // Read after the stop. Read before it, a last fire in between would make the later comparison
    // fail.
    const int fired = s_fires.load();
    EXPECT_GE(fired, 3);
    plat_Sleep(10);
    EXPECT_EQ(s_fires.load(), fired);  // nothing runs after the stop
    // A stopped timer starts again.
    ASSERT_EQ(plat_TimerStart(&timer, 1000, timer_Count, nullptr), 0);
    plat_TimerStop(&timer);
}

// The unsigned difference stays right when the counter wraps: from 0xFFFFFFFA to 0x0000000E is 20.
// One tick less than the sleep is allowed for rounding.
TEST(PlatClock, TickCountAdvancesWithSleep) {
    const uint32_t start = plat_TickCount();
    plat_Sleep(20);
    const uint32_t elapsed = plat_TickCount() - start;
    EXPECT_GE(elapsed, 19u);
}

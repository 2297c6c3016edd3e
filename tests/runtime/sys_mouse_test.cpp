/*
 * Exercises the mouse side of the shell: the handler list, the translation of window messages into
 * event codes, the button mask, drained motion and the cursor counter. Numbered recording handlers
 * append to one shared list, which a test then compares with the calls it expects. Input arrives
 * by three routes: straight into sys_DispatchMouse, through sys_WindowProc, or as injected SDL
 * events that sys_DrainMouse takes. The list and MouseState outlive a single case, so a loop has
 * to clear what its next round would otherwise inherit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell_support.h"
#include "testkit/sdl_inject.h"

namespace {

// One recorded call. The handler number shows who was called, and the defaulted == lets a test
// compare whole vectors, order included.
struct MouseCall {
    int handler;
    uint32_t event;
    uint32_t buttons;
    bool operator==(const MouseCall&) const = default;
};
std::vector<MouseCall> s_calls;
void handler_1(uint32_t e, uint32_t b) { s_calls.push_back({1, e, b}); }
void handler_2(uint32_t e, uint32_t b) { s_calls.push_back({2, e, b}); }
void handler_3(uint32_t e, uint32_t b) { s_calls.push_back({3, e, b}); }
void handler_4(uint32_t e, uint32_t b) { s_calls.push_back({4, e, b}); }

// Puts the signed turn in the high 16 bits, where WM_MOUSEWHEEL carries it: -120 is 0xFF88 and
// becomes 0xFF880000.
uint32_t wheel_Word(int16_t delta) { return static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16; }

}  // namespace

class MouseTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        s_calls.clear();
    }
};

// Turns add up until they reach 120 either way; 256 reports a positive notch and 512 a negative
// one. So -240 then 120 gives 512, 512, 256, while 100 then -30 just leaves 70 in the accumulator.
TEST_F(MouseTest, WheelTurnsBecomeNotchEventsForTheFirstHandlerOnly) {
    const struct {
        std::vector<int16_t> turns;
        std::vector<uint32_t> events;
        int32_t left;
    } cases[] = {
        {{240}, {256, 256}, 0},
        {{60}, {}, 60},
        {{60, 60}, {256}, 0},
        {{-120}, {512}, 0},
        {{-240, 120}, {512, 512, 256}, 0},
        {{100, -30}, {}, 70},
        {{119, 1, -1}, {256}, -1},
    };
    for (const auto& c : cases) {
        sys_FreeMouseHandlers();
        // Without this the 60 left by the second case would carry over: the third case would still
        // give one 256, but leave 60 instead of 0.
        MouseState.wheelAccumulator = 0;
        uint32_t slot = 0;
        sys_RegisterMouseHandler(handler_1, &slot);
        sys_RegisterMouseHandler(handler_2, &slot);
        // A null handler empties the slot its second argument names, so slot is set back to 0
        // first. For a new handler the incoming value does not choose the slot.
        sys_RegisterMouseHandler(nullptr, &(slot = 0));  // the first slot is empty now
        s_calls.clear();
        for (int16_t turn : c.turns) sys_WindowProc(SysMgr.hWnd, WM_MOUSEWHEEL, wheel_Word(turn), 0);
        std::vector<uint32_t> events;
        for (const MouseCall& call : s_calls) {
            EXPECT_EQ(call.handler, 2);  // the first non-empty slot
            events.push_back(call.event);
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(MouseState.wheelAccumulator, c.left);
    }
}

TEST_F(MouseTest, ANewHandlerTakesTheLowestEmptySlot) {
    uint32_t slot1 = 99, slot2 = 99, slot3 = 99, slot4 = 99;
    EXPECT_EQ(sys_RegisterMouseHandler(handler_1, &slot1), 0);
    EXPECT_EQ(sys_RegisterMouseHandler(handler_2, &slot2), 1);
    EXPECT_EQ(sys_RegisterMouseHandler(handler_3, &slot3), 2);
    EXPECT_EQ(slot1, 0u);
    EXPECT_EQ(slot3, 2u);
    EXPECT_EQ(sys_RegisterMouseHandler(nullptr, &slot2), 1);
    EXPECT_EQ(sys_RegisterMouseHandler(nullptr, &slot1), 0);
    EXPECT_EQ(sys_RegisterMouseHandler(handler_4, &slot4), 0);
    EXPECT_EQ(slot4, 0u);
    // The count is the length of the list, gaps included: slot 1 is empty here, yet it stays 3,
    // and the dispatch steps over the gap.
    EXPECT_EQ(MouseState.handlerCount, 3u);
    sys_DispatchMouse(MK_LBUTTON, 0, WM_LBUTTONDOWN, 1);
    EXPECT_EQ(s_calls,
              (std::vector<MouseCall>{{4, MOUSE_LEFT_DOWN, MK_LBUTTON}, {3, MOUSE_LEFT_DOWN, MK_LBUTTON}}));
    // One list replaces them all.
    sys_SetMouseHandlerList(handler_2);
    EXPECT_EQ(MouseState.handlerCount, 1u);
    s_calls.clear();
    sys_DispatchMouse(0, 0, WM_RBUTTONUP, 1);
    EXPECT_EQ(s_calls, (std::vector<MouseCall>{{2, MOUSE_RIGHT_UP, 0}}));
    sys_SetMouseHandlerList(nullptr);
    EXPECT_EQ(MouseState.handlers, nullptr);
}

// A non-client press shares the code of its client twin, and the double click is passed on under
// its own message number.
TEST_F(MouseTest, MessagesGiveTheirEventCodes) {
    sys_SetMouseHandlerList(handler_1);
    const struct {
        uint32_t message;
        uint32_t event;
    } cases[] = {
        {WM_MOUSEMOVE, MOUSE_MOVE},           {WM_LBUTTONDOWN, MOUSE_LEFT_DOWN},
        {WM_LBUTTONUP, MOUSE_LEFT_UP},        {WM_RBUTTONDOWN, MOUSE_RIGHT_DOWN},
        {WM_RBUTTONUP, MOUSE_RIGHT_UP},       {WM_MBUTTONDOWN, MOUSE_MIDDLE_DOWN},
        {WM_MBUTTONUP, MOUSE_MIDDLE_UP},      {WM_NCRBUTTONDOWN, MOUSE_RIGHT_DOWN},
        {WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK},
    };
    for (const auto& c : cases) {
        s_calls.clear();
        sys_DispatchMouse(0, 0, c.message, 0);
        ASSERT_EQ(s_calls.size(), 1u);
        EXPECT_EQ(s_calls[0].event, c.event) << c.message;
    }
    // Positions are the two signed 16-bit halves of lParam.
    sys_DispatchMouse(0, static_cast<PlatLParam>(0x0010FFFBu), WM_MOUSEMOVE, 1);
    // The low half 0xFFFB is -5 as a signed 16-bit number; the high half 0x0010 is 16.
    EXPECT_EQ(MouseState.x, -5);
    EXPECT_EQ(MouseState.y, 16);
    // With 0 as the last argument the position in lParam (32, 32) is ignored.
    sys_DispatchMouse(0, static_cast<PlatLParam>(0x00200020u), WM_MOUSEMOVE, 0);
    EXPECT_EQ(MouseState.x, -5);
}

TEST_F(MouseTest, NonClientButtonsSetAndClearOneBit) {
    sys_SetMouseHandlerList(handler_1);
    // Control starts out set so that a step which rebuilt the mask, instead of changing one bit,
    // would show.
    MouseState.buttons = MK_CONTROL;
    const struct {
        uint32_t message;
        uint32_t buttons;
    } steps[] = {
        {WM_NCLBUTTONDOWN, MK_CONTROL | 0x01}, {WM_NCRBUTTONDOWN, MK_CONTROL | 0x03},
        {WM_NCMBUTTONDOWN, MK_CONTROL | 0x13}, {WM_NCLBUTTONUP, MK_CONTROL | 0x12},
        {WM_NCMBUTTONUP, MK_CONTROL | 0x02},   {WM_NCRBUTTONUP, MK_CONTROL},
    };
    for (const auto& s : steps) {
        s_calls.clear();
        sys_WindowProc(SysMgr.hWnd, s.message, 0, 0x00050005);
        EXPECT_EQ(MouseState.buttons, s.buttons) << s.message;
        ASSERT_EQ(s_calls.size(), 1u);
        EXPECT_EQ(s_calls[0].buttons, s.buttons);
    }
    EXPECT_EQ(MouseState.x, 0);  // non-client messages carry no client position
}

// The last position counts, not the sum of the moves: 330 - 320 is 10 and 235 - 240 is -5, and
// (100, 100) leaves no trace.
TEST_F(MouseTest, DrainMeasuresMotionFromTheFixedCentre) {
    inject::MouseMotion(100, 100);
    inject::MouseMotion(330, 235);
    inject::Wheel(1, 1.0f);
    sys_DrainMouse();
    EXPECT_EQ(MouseState.dx, 10);
    EXPECT_EQ(MouseState.dy, -5);
    EXPECT_EQ(MouseState.x, 320);
    EXPECT_EQ(MouseState.y, 240);
    PlatMsg m;
    ASSERT_TRUE(plat_PeekMessage(&m, WM_MOUSEWHEEL, WM_MOUSEWHEEL, 0));  // the wheel stays queued
    // The cursor was put back at (320, 240): the next drain sees no motion.
    sys_DrainMouse();
    EXPECT_EQ(MouseState.dx, 0);
    EXPECT_EQ(MouseState.dy, 0);
}

TEST_F(MouseTest, CenteringUsesTheClientArea) {
    sys_CenterCursor();
    EXPECT_EQ(MouseState.x, 320);
    EXPECT_EQ(MouseState.y, 240);
}

TEST_F(MouseTest, AListThatCannotGrowStaysAsItWas) {
    // Assigning alone would build the new heaps before the old ones were destroyed.
    heaps.reset();
    heaps = std::make_unique<GlobalHeaps>(0x400);
    ASSERT_TRUE(heaps->ok);
    uint32_t slot = 7;
    ASSERT_EQ(sys_RegisterMouseHandler(handler_1, &slot), 0);
    MouseHandler* const list = MouseState.handlers;
    // Fill the main heap.
    for (uint32_t size = 0x400; size > 0; size /= 2) {
        // Takes blocks of one size until none is left, then halves it, from 0x400 down to 1, so
        // that at the end even a request for 1 fails.
        while (mem_GetMem(size, 1, 0) != nullptr) {
        }
    }
    slot = 7;
    EXPECT_EQ(sys_RegisterMouseHandler(handler_2, &slot), MOUSE_NO_SLOT);
    EXPECT_EQ(slot, 7u);
    EXPECT_EQ(MouseState.handlers, list);
    EXPECT_EQ(MouseState.handlerCount, 1u);
    sys_DispatchMouse(0, 0, WM_MOUSEMOVE, 0);
    EXPECT_EQ(s_calls, (std::vector<MouseCall>{{1, MOUSE_MOVE, 0}}));
    sys_FreeMouseHandlers();
}

// plat_ShowCursor returns the counter after its own change, so each check reads one step off: a
// show that returns 0 proves it stood at -1. Near the end two shows raise -1 to 1, and the hide
// returns 0.
TEST_F(MouseTest, CursorVisibilityFollowsTheCounter) {
    sys_HideCursor();
    EXPECT_EQ(plat_ShowCursor(1), 0);  // hidden at -1
    plat_ShowCursor(0);
    sys_HideCursor();  // already hidden: one lower
    sys_ShowCursorAlways();
    EXPECT_EQ(plat_ShowCursor(0), -1);  // shown at 0
    sys_ShowCursor();
    sys_ShowCursor();
    EXPECT_EQ(plat_ShowCursor(0), 0);
    plat_ShowCursor(0);
}

/*
 * Turns mouse messages into event codes for a growable list of handlers, and keeps position,
 * buttons and wheel remainder in the shared MouseState. Window messages and sys_DrainMouse both go
 * through sys_DispatchMouse, which updates the state before it calls handlers. Button and move
 * events reach every filled slot, wheel notches just the first. For relative motion,
 * sys_DrainMouse empties the queue and then measures from a fixed point.
 */
#include "runtime/sys_mouse.h"

#include <cstring>

#include "runtime/mem.h"
#include "runtime/sys.h"

SysMouse MouseState;

// Clears the record without freeing the list, so a list still held must go through
// sys_FreeMouseHandlers first.
void sys_ResetMouseHandlers() { std::memset(&MouseState, 0, sizeof(MouseState)); }

void sys_FreeMouseHandlers() {
    if (MouseState.handlers != nullptr) mem_FreeMem(MouseState.handlers);
    MouseState.handlers = nullptr;
    MouseState.handlerCount = 0;
}

static MouseHandler* handlers_Allocate(uint32_t slots) {
    return static_cast<MouseHandler*>(mem_GetMem(slots * sizeof(MouseHandler), alignof(MouseHandler), 0));
}

// Replaces the whole list by one handler. The old list goes first, so a null handler or a failed
// allocation leaves it empty.
void sys_SetMouseHandlerList(MouseHandler handler) {
    sys_FreeMouseHandlers();
    if (handler == nullptr) return;
    MouseHandler* list = handlers_Allocate(1);
    if (list == nullptr) return;
    list[0] = handler;
    MouseState.handlers = list;
    MouseState.handlerCount = 1;
}

int32_t sys_RegisterMouseHandler(MouseHandler handler, uint32_t* slot) {
    SysMouse& m = MouseState;
    if (handler == nullptr && slot != nullptr && *slot < m.handlerCount) {
        // The slot is emptied but the list does not shrink, so the other handlers keep their slot
        // numbers.
        m.handlers[*slot] = nullptr;
        return static_cast<int32_t>(*slot);
    }
    uint32_t index = 0;
    while (index < m.handlerCount && m.handlers[index] != nullptr) ++index;
    if (index == m.handlerCount) {
        // On failure the list stays where it was: the resize keeps the old
        // block when it finds no place.
        MouseHandler* grown =
            m.handlers != nullptr
                ? static_cast<MouseHandler*>(mem_Resize(
                      m.handlers, (m.handlerCount + 1) * sizeof(MouseHandler), alignof(MouseHandler)))
                : handlers_Allocate(1);
        if (grown == nullptr) return MOUSE_NO_SLOT;
        m.handlers = grown;
        ++m.handlerCount;
    }
    m.handlers[index] = handler;
    if (slot != nullptr) *slot = index;
    return static_cast<int32_t>(index);
}

static uint32_t mouse_EventCode(uint32_t message) {
    switch (message) {
        case WM_MOUSEMOVE:
            return MOUSE_MOVE;
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
            return MOUSE_LEFT_DOWN;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            return MOUSE_LEFT_UP;
        case WM_RBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
            return MOUSE_RIGHT_DOWN;
        case WM_RBUTTONUP:
        case WM_NCRBUTTONUP:
            return MOUSE_RIGHT_UP;
        case WM_MBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            return MOUSE_MIDDLE_DOWN;
        case WM_MBUTTONUP:
        case WM_NCMBUTTONUP:
            return MOUSE_MIDDLE_UP;
        default:
            // A message without a code of its own reaches the handlers as its raw number.
            return message;
    }
}

void sys_DispatchMouse(uint32_t buttons, PlatLParam lParam, uint32_t message, int updatePosition) {
    SysMouse& m = MouseState;
    if (updatePosition == 1) {
        const auto word = static_cast<uint32_t>(lParam);
        // The 16-bit casts keep the sign, since a position can lie left of or above the client
        // area: 0x0010FFFE gives x -2 and y 16.
        m.x = static_cast<int16_t>(word & 0xFFFF);
        m.y = static_cast<int16_t>(word >> 16);
    }
    m.buttons = buttons;
    if (message == WM_MOUSEWHEEL) {
        uint32_t first = 0;
        while (first < m.handlerCount && m.handlers[first] == nullptr) ++first;
        if (first == m.handlerCount) return;
        m.wheelAccumulator += static_cast<int16_t>(buttons >> 16);
        // Partial turns add up: with a WHEEL_DELTA of 120, two turns of 80 make one forward call
        // and leave 40. The notch is taken off before the call, so a nested dispatch does not
        // count it again.
        while (m.wheelAccumulator >= WHEEL_DELTA) {
            m.wheelAccumulator -= WHEEL_DELTA;
            m.handlers[first](MOUSE_WHEEL_FORWARD, buttons);
        }
        while (m.wheelAccumulator <= -WHEEL_DELTA) {
            m.wheelAccumulator += WHEEL_DELTA;
            m.handlers[first](MOUSE_WHEEL_BACK, buttons);
        }
        return;
    }
    const uint32_t event = mouse_EventCode(message);
    // List and count are read anew on each pass, so a handler may register another one even if
    // that moves the block.
    for (uint32_t i = 0; i < m.handlerCount; ++i) {
        if (m.handlers[i] != nullptr) m.handlers[i](event, buttons);
    }
}

void sys_CenterCursor() {
    int width = 0, height = 0;
    plat_GetClientSize(SysMgr.hWnd, &width, &height);
    MouseState.x = width >> 1;
    MouseState.y = height >> 1;
    plat_SetCursorClientPos(SysMgr.hWnd, MouseState.x, MouseState.y);
}

void sys_DrainMouse() {
    PlatMsg msg;
    // The wheel message lies outside this range and stays queued for the pump.
    while (plat_PeekMessage(&msg, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, 1)) {
        sys_DispatchMouse(static_cast<uint32_t>(msg.wParam), msg.lParam, msg.message, 1);
    }
    plat_SetCursorClientPos(SysMgr.hWnd, MOUSE_DRAIN_X, MOUSE_DRAIN_Y);
    // A last position of (330, 236) gives dx 10 and dy -4. Position and cursor return to the drain
    // point, so a drain without messages measures 0.
    MouseState.dx = MouseState.x - MOUSE_DRAIN_X;
    MouseState.dy = MouseState.y - MOUSE_DRAIN_Y;
    MouseState.x = MOUSE_DRAIN_X;
    MouseState.y = MOUSE_DRAIN_Y;
}

void sys_ShowCursor() { plat_ShowCursor(1); }

void sys_HideCursor() {
    // Showing and hiding are counted, so one call may not be enough; the loop runs until the
    // counter is negative.
    while (plat_ShowCursor(0) >= 0) {
    }
}

void sys_ShowCursorAlways() {
    while (plat_ShowCursor(1) < 0) {
    }
}

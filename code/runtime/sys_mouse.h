// The mouse side of the window: position and buttons from the window's
// messages, the handler list that menus and the game register with, the
// wheel's notches, centring, the per-frame drain for mouse look, and the
// cursor's show counter.
#pragma once

#include <cstdint>

#include "platform/window/plat_window.h"

// A handler gets an event code and the button word; its result is ignored.
using MouseHandler = void (*)(uint32_t event, uint32_t buttons);

constexpr uint32_t MOUSE_MOVE = 1;
constexpr uint32_t MOUSE_LEFT_DOWN = 2;
constexpr uint32_t MOUSE_LEFT_UP = 4;
constexpr uint32_t MOUSE_RIGHT_DOWN = 8;
constexpr uint32_t MOUSE_RIGHT_UP = 16;
constexpr uint32_t MOUSE_MIDDLE_DOWN = 32;
constexpr uint32_t MOUSE_MIDDLE_UP = 64;
constexpr uint32_t MOUSE_WHEEL_FORWARD = 256;
constexpr uint32_t MOUSE_WHEEL_BACK = 512;

// The drain measures motion from this point, whatever the display size.
constexpr int32_t MOUSE_DRAIN_X = 320;
constexpr int32_t MOUSE_DRAIN_Y = 240;

// Process lifetime: the mouse block, zeroed by sys_ResetMouseHandlers.
struct SysMouse {
    int32_t x, y;  // client position from the last message that carries one
    uint32_t buttons;
    int32_t dx, dy;  // motion measured by the last sys_DrainMouse
    int32_t wheelAccumulator;
    MouseHandler* handlers;  // a block of the main heap; empty slots hold none
    uint32_t handlerCount;
};
extern SysMouse MouseState;

constexpr int32_t MOUSE_NO_SLOT = -1;

void sys_ResetMouseHandlers();
void sys_FreeMouseHandlers();
void sys_SetMouseHandlerList(MouseHandler handler);
// Registers handler in the lowest empty slot (growing the list when there is
// none) and returns the slot, also stored through slot; (none, slot) empties
// that slot. MOUSE_NO_SLOT when the list cannot grow: nothing is registered
// and the list stays as it was.
int32_t sys_RegisterMouseHandler(MouseHandler handler, uint32_t* slot);
void sys_DispatchMouse(uint32_t buttons, PlatLParam lParam, uint32_t message, int updatePosition);
void sys_CenterCursor();
void sys_DrainMouse();

void sys_ShowCursor();
void sys_HideCursor();
void sys_ShowCursorAlways();

// Input sampling: once a game frame the input step has the key ring, the
// held keys, the mouse and the joystick looked at, and every binding that
// the input matches queues its command for the frame. Key presses go to the
// chat line while it is open and to the on-screen prompts before any
// binding sees them. Held commands carry how long their input has been
// down. Main thread only; the held, mouse and joystick samplers walk only
// the scan lists that the mission start built.
#pragma once

#include <cstdint>

#include "runtime/game/input_bind.h"
#include "runtime/joy.h"

// Process lifetime: per key code, the key's press was read and no release
// binding has fired for it since (only 0..255 are ever set); per joystick
// button bit, how long it has been down in thirds of a game frame (at most
// 511); the game frame of the last counter update. The keys' hold counters
// are the keyboard block's input_KeyHold.
constexpr uint32_t kInputKeyCodes = 512;
constexpr uint32_t kInputJoyHoldMax = 511;
constexpr uint32_t kInputKeyHoldMax = 255;
extern uint8_t input_KeySeen[kInputKeyCodes];
extern uint32_t input_JoyHold[JOY_STATE_BITS];
extern uint32_t input_LastHoldFrame;
// Back to the values at program start.
void input_ResetSampling();

// Hold counters, release bindings, then every press waiting in the key ring.
// The result is not used.
int32_t input_ReadKeyRing(uint32_t frame);
// Every held binding whose key is down.
void input_PollKeys(uint32_t frame);
// Mouse motion for the axis bindings, and held mouse buttons.
void input_PollMouse(uint32_t frame);
// Polls the joystick and walks the joystick list.
void input_PollJoystick(uint32_t frame);
// The binding in slot with the value of its first nonzero axis; 1 when it
// queued.
int32_t input_JoyAxisCommand(uint32_t slot, uint32_t frame);
// The binding in slot when its joystick button is down: held bindings every
// frame, press bindings once per press; 1 when it queued.
int32_t input_JoyButtonCommand(uint32_t slot, uint32_t frame);
// One mouse event (MOUSE_* codes) as the command of the binding in slot when
// they match; 1 when it queued.
int32_t input_MouseEventToCommand(uint32_t event, uint32_t slot, uint32_t frame, int32_t arg1, int32_t arg2,
                                  int32_t arg3, int32_t heldMode);
// What the local player's mouse handler does with a button or wheel event:
// the mouse list, modifier-bound bindings first, each whose modifier is held
// offered the event until one queues; 1 when one did.
int32_t input_MouseEventToBindings(uint32_t event);
// 1 while an input of the binding in slot command is down.
int32_t input_IsCommandHeld(uint32_t command);

// Player commands: everything the player does in a mission becomes a
// numbered command queued for a game frame, and once a frame the input step
// has the devices sampled, moves the weapon code's commands over from the
// second queue and hands every due command to the one dispatcher, which
// checks the binding's conditions and offers the command to the game's
// handlers and then to the system commands. Main thread only; fixed-size
// and allocation-free.
#pragma once

#include <cstdint>

#include "runtime/game/input_bind.h"

// One queued command. The same five words, in this order, little-endian,
// are a 20-byte record of the demo journal.
struct PlayerCommand {
    uint32_t command;  // code in bits 0..30, bit 31 the reverse flag
    uint32_t frame;    // the game frame it is due in
    int32_t arg1;
    int32_t arg2;
    int32_t arg3;
};
constexpr uint32_t kPlayerCommandReverse = 0x80000000u;
constexpr uint32_t kPlayerCommandRecordSize = 20;

void input_PackCommand(const PlayerCommand* command, uint8_t out[kPlayerCommandRecordSize]);
void input_UnpackCommand(const uint8_t in[kPlayerCommandRecordSize], PlayerCommand* command);

constexpr int32_t kInputQueueSize = 32;
// arg3 of a command moved over from the second queue.
constexpr int32_t kInputInjectedArg3 = static_cast<int32_t>(0xFFFFEEEEu);
// arg3 of a command that the game itself injects while the mission is over
// (the end-of-mission sequence); living-only commands still pass with it in
// single play.
constexpr int32_t kInputInjectionTag = 0x4B494E4A;

struct InputQueue {
    PlayerCommand slot[kInputQueueSize];
    int32_t count;
};

// Slot numbers of the binding table that a sampler walks.
struct InputScanList {
    uint16_t slot[kKeyBindingSlots];
    int32_t count;
};

// Words the person and helicopter controllers fill from commands and read;
// the input step zeroes all but half[4] at the start of every frame.
struct InputControlWords {
    uint32_t word[2];
    uint16_t half[8];
};

// Mission lifetime, cleared by input_InitForMission: the command queue
// (filled by input_QueueCommand, emptied by input_ProcessFrame), the weapon
// code's second queue, and the scan lists of the samplers.
extern InputQueue input_Queue;
extern InputQueue input_InjectQueue;
extern InputScanList input_HeldList;   // held bindings, those with a modifier first
extern InputScanList input_MouseList;  // mouse buttons and axes, those with a modifier first
extern InputScanList input_JoyList;    // joystick buttons and enabled axes, those with a modifier first
// Mission lifetime: the joystick axis flags that may drive commands, set at
// every mission start; while nonzero only bindings of that category are
// active (the rearm screen sets 8, the squad command menu 0); camera
// request bits of the camera commands (the input step clears 0x10 and 0x40
// at the start of every frame).
extern uint32_t input_AxisMask;
// Process lifetime: the input devices read, 3 from start-up; the mission
// load widens it to every device when the player's option asks.
constexpr uint32_t kInputDevicesStart = 3;
constexpr uint32_t kInputDevicesAll = 63;
extern uint32_t input_DeviceMask;
extern uint8_t input_CategoryFilter;
extern uint32_t input_CameraFlags;
// Frame lifetime: the controllers' words above.
extern InputControlWords input_ControlWords;
// Mission lifetime: the lock word; bit 1 locks the local player's turning
// keys.
constexpr uint32_t kInputLockTurning = 0x2;
extern uint32_t input_LockWord;
// Back to the values at program start.
void input_ResetCommands();

// Appends a command; frame 0 is the current game frame. Every command word
// but CMD_COMMAND and CMD_FIXED_STEP goes to the demo journal too. Returns
// the new count; a full queue returns kInputQueueSize and the command is
// lost.
int32_t input_QueueCommand(uint32_t command, uint32_t frame, int32_t arg1, int32_t arg2, int32_t arg3);
// The weapon code's queue, never journaled; a full queue drops the command.
void input_QueueCommand2(uint32_t command, uint32_t frame, int32_t arg1, int32_t arg2, int32_t arg3);

// The whole input step of one game frame.
void input_ProcessFrame(uint32_t frame);
// After the game frame counter was reset at mission start.
void input_InitForMission();
// Empties the key ring, the key-down bytes, both queues and the seen-flags,
// and recentres the mouse while the window and the application are active.
void input_ClearQueues();
// Confines the cursor to (0, 0)-(639, 479).
void input_ClipCursor640();

// Carries out one command: the binding's conditions, then the game's
// handlers, then the system commands. Codes outside the table are ignored,
// and while a played record is carried out so are the codes a shared record
// file may not run.
void cmd_Dispatch(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse);

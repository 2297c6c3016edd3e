/*
 * Carries player commands from the input devices to the code that acts on them, once per game
 * frame. input_ProcessFrame has the samplers fill input_Queue, moves the second queue over, then
 * takes due commands off the front and passes them to cmd_Dispatch. That checks the binding's
 * flags and offers the command to the game's handlers, the player object's own handler and last
 * the system commands. Dispatch uses the command code as an index into key_Bindings, so the
 * start-up sort must have run. The scan lists hold slot numbers, so input_InitForMission rebuilds
 * them after the table or the axis options change.
 */
#include "runtime/game/input_cmd.h"

#include <cstring>

#include "combat/combat.h"
#include "frontend/frontend.h"
#include "mission/demo.h"
#include "runtime/game/chat.h"
#include "runtime/game/chat_send.h"
#include "runtime/game/cmd_codes.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_local.h"
#include "runtime/game/input_sample.h"
#include "runtime/game/msgline.h"
#include "runtime/game/replay.h"
#include "runtime/game/syscmd.h"
#include "runtime/key_state.h"
#include "runtime/le32.h"
#include "runtime/sys.h"
#include "runtime/sys_mouse.h"
#include "session/session.h"
#include "world/world.h"

InputQueue input_Queue;
InputQueue input_InjectQueue;
InputScanList input_HeldList;
InputScanList input_MouseList;
InputScanList input_JoyList;
uint32_t input_AxisMask = KEYB_JOY_AXES;
uint32_t input_DeviceMask = kInputDevicesStart;
uint8_t input_CategoryFilter = 0;
uint32_t input_CameraFlags = 0;
InputControlWords input_ControlWords;
uint32_t input_LockWord = 0;

namespace {

// Command words the journal never holds: the command prompt and the
// fixed-step switch.
constexpr uint32_t kUnjournaledPrompt = CMD_COMMAND;
constexpr uint32_t kUnjournaledFixedStep = CMD_FIXED_STEP;
constexpr uint32_t kCameraLeftRight = 0x10 | 0x40;
constexpr uint8_t kFirstHatButton = 129;
constexpr uint8_t kLastHatButton = 132;

// A full queue keeps its 32 commands and refuses the new one, so the latest command is lost and
// not the oldest.
bool queue_Append(InputQueue* q, const PlayerCommand& c) {
    if (q->count >= kInputQueueSize) return false;
    q->slot[q->count++] = c;
    return true;
}

// Modifier-bound bindings first, then the rest, each in slot order.
template <typename Takes, typename Bound>
void list_Build(InputScanList* list, Takes takes, Bound bound) {
    // A slot is bound or not bound, so it enters the list in one pass at most and count cannot
    // pass kKeyBindingSlots. The order matters to samplers that stop at the first match: a binding
    // with a modifier must be tried before a plain one on the same input.
    list->count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < kKeyBindingSlots; ++i) {
            const KeyBinding& b = key_Bindings[i];
            if (key_CommandOf(b) == 0 || !takes(b) || bound(b) != (pass == 0)) continue;
            list->slot[list->count++] = static_cast<uint16_t>(i);
        }
    }
}

// Each list counts as modifiers what its sampler can test: the mouse list leaves out modifierJoy
// and the joystick list leaves out modifierMouse. input_AxisMask is read here, so it must be final
// before the call.
void lists_Build() {
    list_Build(
        &input_HeldList, [](const KeyBinding& b) { return (b.flags & KEYB_HELD) != 0; },
        [](const KeyBinding& b) { return b.modifierKey != 0 || b.modifierMouse != 0 || b.modifierJoy != 0; });
    list_Build(
        &input_MouseList,
        [](const KeyBinding& b) {
            return b.mouseButtons != 0 || (b.flags & (KEYB_MOUSE_X | KEYB_MOUSE_Y)) != 0;
        },
        [](const KeyBinding& b) { return b.modifierKey != 0 || b.modifierMouse != 0; });
    list_Build(
        &input_JoyList,
        [](const KeyBinding& b) {
            // With the hat not used as buttons, a binding on buttons 129..132 stays out of the
            // list even if it also has an axis flag.
            if (!game_HatAsButtons && b.joyButton >= kFirstHatButton && b.joyButton <= kLastHatButton)
                return false;
            return (b.flags & input_AxisMask) != 0 || b.joyButton != 0;
        },
        [](const KeyBinding& b) { return b.modifierKey != 0 || b.modifierJoy != 0; });
}

ItemDef* localPlayer_Def() { return player_LocalObject != nullptr ? player_LocalObject->def : nullptr; }

}  // namespace

bool input_LocalPlayerDead() {
    return player_LocalObject != nullptr && (player_LocalObject->flags & DCB_DEAD) != 0;
}

// The scan lists come back empty, so the samplers that walk them find no bindings until
// input_InitForMission builds them again.
void input_ResetCommands() {
    input_Queue = InputQueue{};
    input_InjectQueue = InputQueue{};
    input_HeldList = InputScanList{};
    input_MouseList = InputScanList{};
    input_JoyList = InputScanList{};
    input_AxisMask = KEYB_JOY_AXES;
    input_DeviceMask = kInputDevicesStart;
    input_CategoryFilter = 0;
    input_CameraFlags = 0;
    input_ControlWords = InputControlWords{};
    input_LockWord = 0;
}

void input_PackCommand(const PlayerCommand* c, uint8_t out[kPlayerCommandRecordSize]) {
    le32_Write(out, c->command);
    le32_Write(out + 4, c->frame);
    le32_Write(out + 8, static_cast<uint32_t>(c->arg1));
    le32_Write(out + 12, static_cast<uint32_t>(c->arg2));
    le32_Write(out + 16, static_cast<uint32_t>(c->arg3));
}

void input_UnpackCommand(const uint8_t in[kPlayerCommandRecordSize], PlayerCommand* c) {
    c->command = le32_Read(in);
    c->frame = le32_Read(in + 4);
    c->arg1 = static_cast<int32_t>(le32_Read(in + 8));
    c->arg2 = static_cast<int32_t>(le32_Read(in + 12));
    c->arg3 = static_cast<int32_t>(le32_Read(in + 16));
}

int32_t input_QueueCommand(uint32_t command, uint32_t frame, int32_t arg1, int32_t arg2, int32_t arg3) {
    // The frame is filled in before the journal sees the command, so the record holds a real frame
    // number and not 0.
    if (frame == 0) frame = static_cast<uint32_t>(gameloop_FrameCount);
    const PlayerCommand c{command, frame, arg1, arg2, arg3};
    // A lost command is not journaled: a played record must never do what
    // the live game did not.
    if (!queue_Append(&input_Queue, c)) return kInputQueueSize;
    if (command != kUnjournaledPrompt && command != kUnjournaledFixedStep) replay_AppendCommand(&c);
    return input_Queue.count;
}

void input_QueueCommand2(uint32_t command, uint32_t frame, int32_t arg1, int32_t arg2, int32_t arg3) {
    queue_Append(&input_InjectQueue, PlayerCommand{command, frame, arg1, arg2, arg3});
}

void input_ClipCursor640() {
    const PlatRect screen{0, 0, 639, 479};
    plat_ClipCursor(SysMgr.hWnd, &screen);
}

void input_ClearQueues() {
    key_ClearRing();
    key_ClearState();
    // Resetting the counts is enough: the old slots stay in memory but are not read past count.
    input_Queue.count = 0;
    input_InjectQueue.count = 0;
    std::memset(input_KeySeen, 0, sizeof input_KeySeen);
    if (SysMgr.active.load() != 0 && sys_AppActive != 0) sys_DrainMouse();
}

void input_InitForMission() {
    sys_SetMouseHandlerList(player_OnMouse);
    // Without this, the first hold update would subtract a frame number from before the counter
    // reset; the unsigned difference would wrap and drive the holds of keys that are down to their
    // maximum.
    input_LastHoldFrame = static_cast<uint32_t>(gameloop_FrameCount);
    input_AxisMask = KEYB_JOY_AXES;
    // 0xFB000 is KEYB_JOY_AXES without 0x4000, the flag of axis 2; 0x8000 below is axis 3. With
    // both options off the mask is 0xF3000.
    if (!game_ThrottleAxis) input_AxisMask = 0xFB000;
    if (!game_RudderAxis) input_AxisMask &= ~0x8000u;
    input_ClipCursor640();
    msg_ClearAll();
    input_ClearQueues();
    chat_LastSendTime = client_FrameCount;
    lists_Build();
    chat_ClearRecentLines();
    input_SetPromptLetters();
}

void input_ProcessFrame(uint32_t frame) {
    input_CameraFlags &= ~kCameraLeftRight;
    const uint16_t kept = input_ControlWords.half[4];
    input_ControlWords = InputControlWords{};
    input_ControlWords.half[4] = kept;
    // Comes before the other samplers because it also updates the hold times that the joystick
    // buttons and held keys send. Keys are still read during demo playback, while mouse and
    // joystick are not.
    input_ReadKeyRing(frame);
    if (!demo_PlaybackActive) {
        input_PollMouse(frame);
        input_PollJoystick(frame);
    }
    if (key_GetScrollLock()) input_QueueCommand(CMD_MOVE_FORWARD, frame, 0, 0, 1);
    // While chat is in use, held keys must not also act as commands.
    if (chat_GetMode() == 0) input_PollKeys(frame);
    for (int32_t i = 0; i < input_InjectQueue.count; ++i) {
        const PlayerCommand& c = input_InjectQueue.slot[i];
        // The stored frame and arg3 are replaced, and the command enters the journal here.
        // kInputInjectedArg3 differs from kInputInjectionTag, so a living-only command from this
        // queue is refused once the mission is over.
        input_QueueCommand(c.command, frame, c.arg1, c.arg2, kInputInjectedArg3);
    }
    input_InjectQueue.count = 0;
    // Commands queued by a handler during the loop are seen by it too.
    while (input_Queue.count > 0 &&
           (frame == 0 || static_cast<int32_t>(input_Queue.slot[0].frame) <= static_cast<int32_t>(frame))) {
        // Copied out first, because the move overwrites slot 0 and a handler may append while the
        // command runs. Only the front is tested, so a command dated later holds back those behind
        // it; frame 0 empties the whole queue.
        const PlayerCommand c = input_Queue.slot[0];
        --input_Queue.count;
        std::memmove(&input_Queue.slot[0], &input_Queue.slot[1], sizeof(PlayerCommand) * input_Queue.count);
        // A word of 0x80000005 is dispatched as command 5 with reverse 1.
        cmd_Dispatch(static_cast<int32_t>(c.command & ~kPlayerCommandReverse), c.arg1, c.arg2, c.arg3,
                     c.command >> 31);
    }
    if (demo_PlaybackActive) replay_PlaybackStep(frame);
    const ItemDef* def = localPlayer_Def();
    if (def != nullptr && def->inputHook != nullptr) def->inputHook();
}

void cmd_Dispatch(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse) {
    if (command < 0 || command >= kKeyBindingSlots) return;
    // A played record, and whatever it sets off, is held to the codes a
    // shared record file may run.
    if (replay_Dispatching && replay_IsRefused(static_cast<uint32_t>(command))) return;
    // A reference and not a copy, since the start-delay flag may be cleared in the table itself.
    KeyBinding& b = key_Bindings[command];
    const bool dead = input_LocalPlayerDead();
    // Tested again at dispatch because the held-key, mouse and joystick polls do not look at it,
    // and the player may have died since the command was queued. With no player object the player
    // counts as alive, so dead-only commands are refused.
    if ((b.flags & KEYB_LIVING) && dead) return;
    if ((b.flags & KEYB_DEAD) && !dead) return;
    // Must come before the start-delay test, so that this same command already passes. The flag
    // stays cleared in the table for later calls.
    if (command == CMD_CLEARS_START_DELAY || key_CategoryOf(b) == KEYB_CATEGORY_REARM)
        b.flags &= ~KEYB_START_DELAY;
    if ((b.flags & KEYB_START_DELAY) && client_GetStartDelayLeft() != 0) return;
    if ((b.flags & KEYB_LIVING) && game_Paused) return;
    if (mp_MissionOver && (b.flags & KEYB_LIVING)) {
        if (mp_IsMultiplayer || arg3 != kInputInjectionTag) return;
    }
    if ((b.flags & KEYB_SINGLE) && mp_IsMultiplayer) return;
    // A nonzero result means the command was taken, and nothing further down the chain sees it.
    if (cmd_OfferToHandlers(command, arg1, arg2, arg3, reverse) != 0) return;
    const ItemDef* def = localPlayer_Def();
    if (def != nullptr && def->commandHandler != nullptr &&
        def->commandHandler(command, arg1, arg2, arg3, reverse) != 0)
        return;
    cmd_SystemCommand(command, arg1, arg2, arg3, reverse);
}

/*
 * Reads keyboard, mouse and joystick and queues commands for the bindings that match.
 * input_ReadKeyRing runs first in a frame: it updates the hold times, fires release bindings and
 * then handles new presses. The polls for mouse, joystick and held keys follow, walking the scan
 * lists built at mission start. Single mouse events take a separate way through
 * input_MouseEventToBindings, which leaves held bindings to the poll. Most conditions on the
 * player's state are left to the dispatcher.
 */
#include "runtime/game/input_sample.h"

#include <cstring>

#include "combat/combat.h"
#include "frontend/frontend.h"
#include "hud/hud.h"
#include "render/render.h"
#include "runtime/game/chat.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/input_local.h"
#include "runtime/game/syscmd.h"
#include "runtime/key_state.h"
#include "runtime/sys.h"
#include "runtime/sys_mouse.h"
#include "world/world.h"

// Set when a press is taken from the ring, so that releases_Fire can tell a key that went up from
// one that was never pressed.
uint8_t input_KeySeen[kInputKeyCodes];
// Indexed by button number minus 1, in thirds of a frame.
uint32_t input_JoyHold[JOY_STATE_BITS];
uint32_t input_LastHoldFrame = 0;

namespace {

constexpr uint32_t kHoldStep = 3;  // a game frame, in thirds
// An event word carries the key code in its low byte and its flags from bit 16 up, hence the
// shift.
constexpr uint32_t kEventCtrl = static_cast<uint32_t>(KEYEVENT_CTRL) << 16;
constexpr uint32_t kEventRepeat = static_cast<uint32_t>(KEYEVENT_REPEAT) << 16;
constexpr int32_t kMouseScaleUnit = 2048;

// A key code of a binding is down; codes outside the key-down bytes, and 0,
// never are.
bool key_Held(int32_t vk) {
    return vk > 0 && vk < static_cast<int32_t>(kInputKeyCodes) && key_Keyboard.keyDown[vk] == 1;
}

// Joystick button n counted from 1; buttons past the polled state never are.
bool joy_Held(uint32_t n) {
    // Refusing 0 first keeps n - 1 from wrapping. Button 33 is bit 0 of word 1.
    if (n == 0 || n > JOY_STATE_BITS) return false;
    return (JoyState.buttons[(n - 1) / 32] >> ((n - 1) % 32) & 1) != 0;
}

uint32_t binding_Word(const KeyBinding& b) { return static_cast<uint32_t>(key_CommandOf(b)); }

// Shift and KEYB_REVERSE do not cancel out: either one, or both, sets the bit.
uint32_t binding_Reverse(const KeyBinding& b) {
    return key_Held(VK_SHIFT) || (b.flags & KEYB_REVERSE) ? kPlayerCommandReverse : 0;
}

// With filter 0, every category passes but rearm and the node editor, which need the filter set to
// their own number. With filter 8, only category 8 passes.
bool category_Passes(const KeyBinding& b) {
    const uint32_t c = key_CategoryOf(b);
    if (input_CategoryFilter != 0 && input_CategoryFilter != c) return false;
    if ((c == KEYB_CATEGORY_REARM || c == KEYB_CATEGORY_NODE_EDITOR) && input_CategoryFilter != c)
        return false;
    return true;
}

bool usable_Now(const KeyBinding& b) {
    if (!category_Passes(b)) return false;
    const bool dead = input_LocalPlayerDead();
    if ((b.flags & KEYB_LIVING) && dead) return false;
    if ((b.flags & KEYB_DEAD) && !dead) return false;
    return true;
}

// Either modifier is enough when a binding names both, and a binding that names neither passes.
// The cast through uint16_t stops a negative mask from spreading its sign into the upper button
// bits.
bool mouse_ModifierHeld(const KeyBinding& b) {
    if (b.modifierKey != 0 && key_Held(b.modifierKey)) return true;
    if (b.modifierMouse != 0 &&
        (static_cast<uint32_t>(static_cast<uint16_t>(b.modifierMouse)) & MouseState.buttons))
        return true;
    return b.modifierKey == 0 && b.modifierMouse == 0;
}

bool joy_ModifierHeld(const KeyBinding& b) {
    if (b.modifierKey != 0 && key_Held(b.modifierKey)) return true;
    if (b.modifierJoy != 0 && joy_Held(b.modifierJoy)) return true;
    return b.modifierKey == 0 && b.modifierJoy == 0;
}

// The sum is made in 64 bits so that it cannot wrap below the limit before it is compared.
uint32_t hold_Add(uint32_t hold, uint32_t elapsed, uint32_t most) {
    const uint64_t sum = static_cast<uint64_t>(hold) + elapsed;
    return sum > most ? most : static_cast<uint32_t>(sum);
}

void holds_Update() {
    const uint32_t now = static_cast<uint32_t>(gameloop_FrameCount);
    // A second call in the same frame adds nothing, so no hold is counted twice.
    if (now == input_LastHoldFrame) return;
    // A counter that jumped far only saturates the holds.
    const uint64_t thirds = static_cast<uint64_t>(now - input_LastHoldFrame) * kHoldStep;
    const uint32_t elapsed = thirds > kInputJoyHoldMax ? kInputJoyHoldMax : static_cast<uint32_t>(thirds);
    uint8_t* keyHold = key_Keyboard.input_KeyHold;
    for (uint32_t k = 0; k < 255; ++k) {
        keyHold[k] = key_Keyboard.keyDown[k] == 1
                         ? static_cast<uint8_t>(hold_Add(keyHold[k], elapsed, kInputKeyHoldMax))
                         : 0;
    }
    for (uint32_t bit = 0; bit < JOY_STATE_BITS; ++bit) {
        input_JoyHold[bit] = joy_Held(bit + 1) ? hold_Add(input_JoyHold[bit], elapsed, kInputJoyHoldMax) : 0;
    }
    input_LastHoldFrame = now;
}

void releases_Fire(uint32_t frame) {
    for (uint32_t k = 0; k < kInputKeyCodes; ++k) {
        if (!input_KeySeen[k] || key_Keyboard.keyDown[k] == 1) continue;
        for (const KeyBinding& b : key_Bindings) {
            if (b.key != static_cast<int32_t>(k) || !(b.flags & KEYB_RELEASE)) continue;
            input_QueueCommand(binding_Word(b) | binding_Reverse(b), frame, 0, key_Keyboard.input_KeyHold[k],
                               0);
            // Forgetting the press makes the release fire once; the first matching slot takes it.
            input_KeySeen[k] = 0;
            break;
        }
    }
}

// A binding a key press may fire: not held-only, not a release binding.
bool press_Candidate(const KeyBinding& b, uint32_t vk) {
    return b.key == static_cast<int32_t>(vk) && !(b.flags & (KEYB_RELEASE | KEYB_HELD)) && usable_Now(b);
}

void press_Handle(uint32_t event, uint32_t frame) {
    const uint32_t k = event & 0xFF;
    uint8_t& hold = key_Keyboard.input_KeyHold[k];
    input_KeySeen[k] = 1;
    // A new press starts again at one frame, 3 thirds, while a repeat keeps the time already run
    // up. hold is a reference, so the commands queued below send the new value.
    if (!(event & kEventRepeat)) hold = kHoldStep;
    // Chat, and after it the prompt, take the key before any binding is searched, so typed text
    // does not set off commands.
    if (chat_GetMode() != 0) {
        chat_EditKey(event >> 8, event);
        return;
    }
    if (input_PromptKey(k) == 1) return;
    // Bindings whose modifier is held go first, or a plain binding on the same key could take the
    // press. No reverse bit is added here, so Shift used as a modifier does not reverse the
    // command.
    for (const KeyBinding& b : key_Bindings) {
        if (b.modifierKey == 0 || !key_Held(b.modifierKey) || !press_Candidate(b, k)) continue;
        input_QueueCommand(binding_Word(b), frame, 0, hold, 0);
        return;
    }
    for (const KeyBinding& b : key_Bindings) {
        if (b.modifierKey != 0 || !press_Candidate(b, k)) continue;
        // Ctrl is read from the event and not from the key-down bytes. Without it the search goes
        // on to later slots; with it, a plain binding in an earlier slot still wins.
        if ((b.flags & KEYB_CTRL) && !(event & kEventCtrl)) continue;
        input_QueueCommand(binding_Word(b) | binding_Reverse(b), frame, 0, hold, 0);
        return;
    }
}

// The first binding of the held list with this axis flag whose modifier
// is held.
const KeyBinding* axis_Binding(uint32_t flag) {
    // Walks the held list, so a mouse axis binding needs KEYB_HELD as well as its axis flag to be
    // found.
    for (int32_t i = 0; i < input_HeldList.count; ++i) {
        const KeyBinding& b = key_Bindings[input_HeldList.slot[i]];
        if (category_Passes(b) && (b.flags & flag) && mouse_ModifierHeld(b)) return &b;
    }
    return nullptr;
}

const KeyBinding* slot_Binding(uint32_t slot) {
    return slot < static_cast<uint32_t>(kKeyBindingSlots) ? &key_Bindings[slot] : nullptr;
}

}  // namespace

void input_ResetSampling() {
    std::memset(input_KeySeen, 0, sizeof input_KeySeen);
    std::memset(input_JoyHold, 0, sizeof input_JoyHold);
    input_LastHoldFrame = 0;
}

int32_t input_ReadKeyRing(uint32_t frame) {
    holds_Update();
    releases_Fire(frame);
    // A zero event means the ring is empty.
    for (uint32_t event = key_GetNext(); event != 0; event = key_GetNext()) press_Handle(event, frame);
    return 0;
}

void input_PollKeys(uint32_t frame) {
    for (int32_t i = 0; i < input_HeldList.count; ++i) {
        const KeyBinding& b = key_Bindings[input_HeldList.slot[i]];
        // key_Held also guards the index below: a binding with no key, or a code out of range, is
        // dropped before input_KeyHold is read.
        if (!key_Held(b.key) || ((b.flags & KEYB_ALT) && !key_Held(VK_MENU)) || !category_Passes(b)) continue;
        // A hold of one frame, 3 thirds, is sent as 12. There is no stop at the first match, so
        // several bindings on one key each queue a command.
        input_QueueCommand(binding_Word(b), frame, 0, 4 * key_Keyboard.input_KeyHold[b.key], 0);
    }
}

void input_PollMouse(uint32_t frame) {
    if (cmap_Open || SysMgr.active.load() == 0 || sys_AppActive == 0 || !game_MouseOn) return;
    const int32_t dx = MouseState.dx;
    const int32_t dy = game_MouseFlip ? MouseState.dy : -MouseState.dy;
    // Held in 64 bits so that scale times motion does not overflow. A game_MouseScale of 32 gives
    // 65536, which the shift by 16 undoes: one count of motion is one unit. At zoom 4 the scale is
    // 16384, so a dx of 10 gives 2 and a dx of -10 gives -3.
    int64_t scale = static_cast<int64_t>(game_MouseScale) * kMouseScaleUnit;
    if (optics_IsActive() && player_IsScoped() && !player_BinocularsView) {
        // The zoom level is at least 2; a zero would only stop the division.
        const int32_t zoom = player_ClampZoom();
        if (zoom != 0) scale /= zoom;
    }
    // Arithmetic shifts: a negative product rounds towards minus infinity.
    const auto x = static_cast<int32_t>((scale * dx) >> 16);
    const auto y = static_cast<int32_t>((scale * dy) >> 16);
    // Motion on one axis is enough to send both bindings a command, so one of them may carry 0.
    if (x != 0 || y != 0) {
        if (const KeyBinding* b = axis_Binding(KEYB_MOUSE_Y))
            input_QueueCommand(binding_Word(*b), frame, (b->flags & KEYB_MOUSE_X) ? x : y, 0, 0);
        if (const KeyBinding* b = axis_Binding(KEYB_MOUSE_X))
            input_QueueCommand(binding_Word(*b), frame, x, 0, 0);
    }
    // Fires each frame while the button is down. Mouse events skip these bindings by passing
    // heldMode 0, so a press is not queued twice.
    for (int32_t i = 0; i < input_HeldList.count; ++i) {
        const KeyBinding& b = key_Bindings[input_HeldList.slot[i]];
        const uint32_t mask = static_cast<uint16_t>(b.mouseButtons);
        if (!category_Passes(b) || !(mask & MouseState.buttons) || !mouse_ModifierHeld(b)) continue;
        input_QueueCommand(binding_Word(b), frame, 0, 0, 0);
    }
}

void input_PollJoystick(uint32_t frame) {
    if (!game_UseJoystick) return;
    joy_Poll();
    for (int32_t i = 0; i < input_JoyList.count; ++i) {
        const uint32_t slot = input_JoyList.slot[i];
        const KeyBinding& b = key_Bindings[slot];
        if (!joy_ModifierHeld(b)) continue;
        // A binding may have both an axis and a button; the button is tried when the axis rests at
        // 0 and so queued nothing.
        if ((b.flags & input_AxisMask) && input_JoyAxisCommand(slot, frame)) continue;
        input_JoyButtonCommand(slot, frame);
    }
}

int32_t input_JoyAxisCommand(uint32_t slot, uint32_t frame) {
    const KeyBinding* b = slot_Binding(slot);
    if (b == nullptr) return 0;
    for (uint32_t axis = 0; axis < 8; ++axis) {
        if (!(b->flags & (KEYB_JOY_AXIS0 << axis)) || JoyState.axis[axis] == 0) continue;
        uint32_t value = static_cast<uint32_t>(JoyState.axis[axis]);
        // game_JoyInvert has its entries for axes 1..3 at 0..2, so axis 2 reads entry 1 and axis 0
        // is never inverted. Negating as unsigned avoids overflow at the lowest value.
        if (axis >= 1 && axis <= 3 && game_JoyInvert[axis - 1]) value = 0u - value;
        input_QueueCommand(binding_Word(*b), frame, static_cast<int32_t>(value), 0, 0);
        return 1;
    }
    return 0;
}

int32_t input_JoyButtonCommand(uint32_t slot, uint32_t frame) {
    const KeyBinding* b = slot_Binding(slot);
    if (b == nullptr || !joy_Held(b->joyButton)) return 0;
    // joy_Held has already refused button 0, so this cannot wrap.
    const uint32_t bit = b->joyButton - 1u;
    if (b->flags & KEYB_HELD) {
        input_QueueCommand(binding_Word(*b), frame, 0, static_cast<int32_t>(input_JoyHold[bit]), 0);
        return 1;
    }
    uint32_t& latch = JoyState.latch[bit / 32];
    // A set latch bit means this press has fired. The latch belongs to the button and not the
    // binding, so the first binding in the list that gets here takes the press; modifier-bound
    // ones come first for that reason.
    if (latch >> (bit % 32) & 1) return 0;
    latch |= 1u << (bit % 32);
    input_QueueCommand(binding_Word(*b), frame, 0, 0, 0);
    return 1;
}

int32_t input_MouseEventToCommand(uint32_t event, uint32_t slot, uint32_t frame, int32_t arg1, int32_t arg2,
                                  int32_t arg3, int32_t heldMode) {
    const KeyBinding* b = slot_Binding(slot);
    if (b == nullptr) return 0;
    // Held bindings answer only with heldMode set, the others only without it. This governs the
    // button-down events; right-button release and the wheel fire in both modes.
    const bool qualifies = (heldMode != 0) == ((b->flags & KEYB_HELD) != 0);
    const int16_t mask = b->mouseButtons;
    bool fires = false;
    if (qualifies) {
        // The mask must equal one button exactly: a binding with left and right together, mask 3,
        // fires on neither.
        fires = (event == MOUSE_LEFT_DOWN && mask == KEYB_MOUSE_LEFT) ||
                (event == MOUSE_RIGHT_DOWN && mask == KEYB_MOUSE_RIGHT) ||
                (event == MOUSE_MIDDLE_DOWN && mask == KEYB_MOUSE_MIDDLE);
    }
    fires = fires || (event == MOUSE_RIGHT_UP && mask == KEYB_MOUSE_RIGHT && (b->flags & KEYB_RIGHT_UP)) ||
            (event == MOUSE_WHEEL_FORWARD && mask == KEYB_WHEEL_FORWARD) ||
            (event == MOUSE_WHEEL_BACK && mask == KEYB_WHEEL_BACK);
    if (!fires) return 0;
    input_QueueCommand(binding_Word(*b) | binding_Reverse(*b), frame, arg1, arg2, arg3);
    return 1;
}

int32_t input_MouseEventToBindings(uint32_t event) {
    for (int32_t i = 0; i < input_MouseList.count; ++i) {
        const uint32_t slot = input_MouseList.slot[i];
        if (!mouse_ModifierHeld(key_Bindings[slot])) continue;
        // The first binding that fires ends the search. Frame 0 lets input_QueueCommand fill in
        // the current frame, as no frame is known here.
        if (input_MouseEventToCommand(event, slot, 0, 0, 0, 0, 0) == 1) return 1;
    }
    return 0;
}

// Takes the bare command code as the slot, which holds once the table is sorted; a word with the
// reverse bit is out of range and gives 0. Modifiers, category and the player's state are not
// looked at.
int32_t input_IsCommandHeld(uint32_t command) {
    const KeyBinding* b = slot_Binding(command);
    if (b == nullptr) return 0;
    if (b->key != 0 && key_Held(b->key)) return 1;
    if (static_cast<uint16_t>(b->mouseButtons) & MouseState.buttons) return 1;
    return b->joyButton != 0 && joy_Held(b->joyButton) ? 1 : 0;
}

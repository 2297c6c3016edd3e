// The binding table: 768 records that tie each player command to its keys,
// mouse buttons and axes, joystick buttons and axes, with the conditions
// under which it may fire and the texts the help pages show. Slots 0..128
// hold the default bindings as built; the start-up sort puts every command's
// binding into the slot of its code, and the player's key map is written
// over them before each game. Main thread only.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t kKeyBindingSlots = 768;
constexpr int32_t kKeyDefaultBindings = 129;
constexpr int32_t kKeyDisplaySize = 40;
constexpr int32_t kKeyNameSize = 33;

// Binding flags.
constexpr uint32_t KEYB_LIVING = 0x1;         // needs a living local player, no pause, no mission over
constexpr uint32_t KEYB_HELD = 0x4;           // fires every frame while its input is down
constexpr uint32_t KEYB_SINGLE = 0x10;        // single play only
constexpr uint32_t KEYB_ANALOGUE = 0x20;      // an axis row
constexpr uint32_t KEYB_DEAD = 0x40;          // only while the local player is dead
constexpr uint32_t KEYB_ALT = 0x80;           // a held key that needs Alt as well
constexpr uint32_t KEYB_CTRL = 0x100;         // a pressed key that needs Ctrl
constexpr uint32_t KEYB_REVERSE = 0x200;      // queued with the reverse bit
constexpr uint32_t KEYB_START_DELAY = 0x400;  // refused while the host's start delay runs
constexpr uint32_t KEYB_REMAPPABLE = 0x800;   // in the player's key map
constexpr uint32_t KEYB_JOY_AXIS0 = 0x1000;   // axis n: KEYB_JOY_AXIS0 << n, n = 0..7
constexpr uint32_t KEYB_JOY_AXES = 0xFF000;
constexpr uint32_t KEYB_MOUSE_X = 0x100000;   // the horizontal mouse motion
constexpr uint32_t KEYB_MOUSE_Y = 0x200000;   // the vertical one (with KEYB_MOUSE_X: the horizontal)
constexpr uint32_t KEYB_RIGHT_UP = 0x400000;  // a right-button binding that also fires on release
constexpr uint32_t KEYB_RELEASE = 0x800000;   // fires when its key is released

// Mouse button masks of mouseButtons and modifierMouse.
constexpr int16_t KEYB_MOUSE_LEFT = 1;
constexpr int16_t KEYB_MOUSE_RIGHT = 2;
constexpr int16_t KEYB_MOUSE_MIDDLE = 16;
constexpr int16_t KEYB_WHEEL_FORWARD = 1024;
constexpr int16_t KEYB_WHEEL_BACK = 2048;

// Help categories that the dispatcher and the samplers single out.
constexpr uint32_t KEYB_CATEGORY_REARM = 8;
constexpr uint32_t KEYB_CATEGORY_DEBUG = 11;
constexpr uint32_t KEYB_CATEGORY_NODE_EDITOR = 12;

struct KeyBinding {
    int32_t command;     // the command code, read as a signed 16-bit value; 0 in an unused slot
    uint32_t flags;      // KEYB_*
    uint32_t category;   // help category, read as its low byte
    uint32_t helpOrder;  // sort key on the help pages; 0 sorts last
    int16_t key;         // virtual key 1..255; 0 none
    int16_t mouseButtons;
    uint8_t joyButton;      // counted from 1: 1..128 buttons, 129..132 the first hat's directions; 0 none
    int16_t modifierKey;    // a key that must be held as well; 0 none
    int16_t modifierMouse;  // mouse buttons that may be held instead
    uint8_t modifierJoy;    // a joystick button that may be held instead
    char display[kKeyDisplaySize];  // the default description on the help pages
    char name[kKeyNameSize];        // the name typed on the command line; empty: cannot be typed
};

// Process lifetime: the table, initialised with the defaults as built.
extern std::array<KeyBinding, kKeyBindingSlots> key_Bindings;

// Back to the defaults as built, before the start-up sort.
void key_ResetBindings();
// Moves every command's binding into the slot of its code; start-up runs it
// once, before the key map is applied.
void key_SortBindings();

inline int32_t key_CommandOf(const KeyBinding& b) { return static_cast<int16_t>(b.command); }
inline uint32_t key_CategoryOf(const KeyBinding& b) { return b.category & 0xFF; }

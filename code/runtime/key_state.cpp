/*
 * Keeps a table of held keys and a ring of typed key events in one shared block. A press marks its
 * key held and appends an event, the character message after it fills in that event's character
 * through lastEvent, and the reader takes events out in order, each packed into one word. The
 * lock-key functions work from the platform layer's key state instead.
 */
#include "runtime/key_state.h"

#include <cstring>

#include "platform/window/plat_window.h"
#include "runtime/sys.h"

KeyboardBlock key_Keyboard;

int key_InitState() {
    std::memset(&key_Keyboard, 0, sizeof(key_Keyboard));
    return 0;
}

void key_Down(uint32_t vk, uint32_t lParam) {
    KeyboardBlock& k = key_Keyboard;
    k.keyDown[vk & 255] = 1;
    // One slot stays free, so equal indexes can only mean an empty ring; from writeIndex 127 the
    // mask wraps next to 0.
    const uint32_t next = (k.writeIndex + 1) & (KEY_RING_SIZE - 1);
    if (next == k.readIndex) {
        // 127 events are unread: this one is dropped rather than overwriting
        // them all, and its character has no entry to land in.
        k.lastEvent = nullptr;
        return;
    }
    KeyEvent* e = &k.ring[k.writeIndex];
    k.writeIndex = next;
    k.lastEvent = e;
    e->vk = static_cast<uint8_t>(vk);
    e->ch = 0;
    e->flags = 0;
    // The table already holds this press, so pressing Shift or Control itself gives an event with
    // its own flag set.
    if (k.keyDown[VK_CONTROL]) e->flags = KEYEVENT_CTRL;
    if (k.keyDown[VK_SHIFT]) e->flags |= KEYEVENT_SHIFT;
    if (lParam & KEY_LPARAM_EXTENDED) e->flags |= KEYEVENT_EXTENDED;
    if (lParam & KEY_LPARAM_WASDOWN) e->flags |= KEYEVENT_REPEAT;
}

void key_Up(uint32_t vk, uint32_t) { key_Keyboard.keyDown[vk & 255] = 0; }

void key_Char(uint8_t ch) {
    if (key_Keyboard.lastEvent != nullptr) key_Keyboard.lastEvent->ch = ch;
}

uint32_t key_GetNext() {
    KeyboardBlock& k = key_Keyboard;
    if (k.readIndex == k.writeIndex) return 0;
    const KeyEvent& e = k.ring[k.readIndex];
    k.readIndex = (k.readIndex + 1) & (KEY_RING_SIZE - 1);
    // For example vk 0x41, ch 0x61 and KEYEVENT_SHIFT give 0x02006141.
    return static_cast<uint32_t>(e.vk) | static_cast<uint32_t>(e.ch) << 8 |
           static_cast<uint32_t>(e.flags) << 16;
}

int key_ClearState() {
    std::memset(key_Keyboard.keyDown, 0, sizeof(key_Keyboard.keyDown));
    return 0;
}

int key_ClearRing() {
    key_Keyboard.readIndex = 0;
    key_Keyboard.writeIndex = 0;
    return 0;
}

static int key_LockByte(uint8_t vk) {
    uint8_t state[256];
    if (!plat_GetKeyboardState(state)) return 0;
    return state[vk] != 0 ? 1 : 0;
}

int key_GetScrollLock() { return key_LockByte(VK_SCROLL); }
int key_GetCapsLock() { return key_LockByte(VK_CAPITAL); }
int key_GetNumLock() { return key_LockByte(VK_NUMLOCK); }

int key_SetLockState(uint8_t vk, int32_t on) {
    uint8_t state[256];
    if (!plat_GetKeyboardState(state)) return 0;
    const bool cur = state[vk] != 0;
    // A press toggles a lock key, so sending one when the state already matches would switch it
    // the wrong way.
    if (cur == (on != 0)) return 0;
    const PlatKeyInput inputs[2] = {
        {vk, vk, 0, 0},
        {vk, vk, PLAT_KEYINPUT_KEYUP, 10},
    };
    plat_SendKeyInputs(inputs, 2);
    return sys_PumpMessages();
}

int key_SetScrollLockOff() { return key_SetLockState(VK_SCROLL, 0); }
int key_SetCapsLockOff() { return key_SetLockState(VK_CAPITAL, 0); }
int key_SetNumLock(int32_t on) { return key_SetLockState(VK_NUMLOCK, on); }

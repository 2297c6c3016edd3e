// The keyboard as the game sees it: which virtual keys are held, and a ring
// of 128 key events for typed input, filled by the window procedure.
#pragma once

#include <cstdint>

// Read from the ring as one word: vk | ch << 8 | flags << 16; 0 is no event.
struct KeyEvent {
    uint8_t vk;
    uint8_t ch;  // filled in by the WM_CHAR that follows the key's WM_KEYDOWN
    uint16_t flags;
};

constexpr uint16_t KEYEVENT_CTRL = 0x0800;
constexpr uint16_t KEYEVENT_SHIFT = 0x0200;
constexpr uint16_t KEYEVENT_EXTENDED = 0x0100;
constexpr uint16_t KEYEVENT_REPEAT = 0x0080;

constexpr uint32_t KEY_RING_SIZE = 128;

// Process lifetime: the keyboard block, cleared by key_InitState.
struct KeyboardBlock {
    uint32_t readIndex;
    uint32_t writeIndex;  // equal to readIndex: the ring is empty
    uint8_t keyDown[512];
    uint8_t input_KeyHold[512];  // kept by the input sampling; cleared here
    KeyEvent* lastEvent;         // none until the first press, and after a press the ring had no room for
    KeyEvent ring[KEY_RING_SIZE];
};
extern KeyboardBlock key_Keyboard;

int key_InitState();
void key_Down(uint32_t vk, uint32_t lParam);
void key_Up(uint32_t vk, uint32_t lParam);
void key_Char(uint8_t ch);
uint32_t key_GetNext();
int key_ClearState();
int key_ClearRing();

// Lock keys: the state kept by the platform layer, never the system's lights.
int key_GetScrollLock();
int key_GetCapsLock();
int key_GetNumLock();
// Sends a press and release of the lock key through our own window procedure
// when its state differs from on; returns what the pump returned (1 when it
// met the quit message), 0 when nothing was sent.
int key_SetLockState(uint8_t vk, int32_t on);
int key_SetScrollLockOff();
int key_SetCapsLockOff();
int key_SetNumLock(int32_t on);

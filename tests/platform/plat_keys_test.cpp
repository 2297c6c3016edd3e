/*
 * Checks two independent translations from SDL input to Windows conventions, each driven by a
 * table. Key scancodes, together with the Num Lock state, must give a virtual-key code and the
 * extended flag. UTF-8 text must give Windows-1252 bytes, with characters that have no such byte
 * left out and the output never exceeding the size given.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "platform/window/plat_keys.h"
#include "platform/window/plat_msg.h"

// The scancode and Num Lock state are the input; vk and extended are the expected result.
struct KeyCase {
    SDL_Scancode scancode;
    bool numLock;
    uint8_t vk;
    bool extended;
};

TEST(PlatKeys, ScancodesGiveVirtualKeys) {
    // The extended flag separates keys that share a virtual key: Insert on its own key is
    // extended, while keypad 0 without Num Lock gives VK_INSERT unextended. Right Ctrl and right
    // Alt are extended but right Shift is not, so the two Shifts give the same result. A key with
    // no translation gives 0.
    const KeyCase cases[] = {
        {SDL_SCANCODE_A, true, 'A', false},
        {SDL_SCANCODE_Z, true, 'Z', false},
        {SDL_SCANCODE_0, true, '0', false},
        {SDL_SCANCODE_9, true, '9', false},
        {SDL_SCANCODE_F1, true, VK_F1, false},
        {SDL_SCANCODE_F12, true, 0x7B, false},
        {SDL_SCANCODE_F24, true, VK_F24, false},
        {SDL_SCANCODE_LSHIFT, true, VK_SHIFT, false},
        {SDL_SCANCODE_RSHIFT, true, VK_SHIFT, false},
        {SDL_SCANCODE_LCTRL, true, VK_CONTROL, false},
        {SDL_SCANCODE_RCTRL, true, VK_CONTROL, true},
        {SDL_SCANCODE_LALT, true, VK_MENU, false},
        {SDL_SCANCODE_RALT, true, VK_MENU, true},
        {SDL_SCANCODE_RETURN, true, VK_RETURN, false},
        {SDL_SCANCODE_KP_ENTER, true, VK_RETURN, true},
        {SDL_SCANCODE_ESCAPE, true, VK_ESCAPE, false},
        {SDL_SCANCODE_BACKSPACE, true, VK_BACK, false},
        {SDL_SCANCODE_TAB, true, VK_TAB, false},
        {SDL_SCANCODE_SPACE, true, VK_SPACE, false},
        {SDL_SCANCODE_LEFT, true, VK_LEFT, true},
        {SDL_SCANCODE_UP, true, VK_UP, true},
        {SDL_SCANCODE_INSERT, true, VK_INSERT, true},
        {SDL_SCANCODE_DELETE, true, VK_DELETE, true},
        {SDL_SCANCODE_PAGEUP, true, VK_PRIOR, true},
        {SDL_SCANCODE_NUMLOCKCLEAR, true, VK_NUMLOCK, true},
        {SDL_SCANCODE_KP_DIVIDE, true, VK_DIVIDE, true},
        {SDL_SCANCODE_KP_MULTIPLY, true, VK_MULTIPLY, false},
        {SDL_SCANCODE_KP_7, true, VK_NUMPAD0 + 7, false},
        {SDL_SCANCODE_KP_0, true, VK_NUMPAD0, false},
        {SDL_SCANCODE_KP_PERIOD, true, VK_DECIMAL, false},
        {SDL_SCANCODE_KP_7, false, VK_HOME, false},
        {SDL_SCANCODE_KP_0, false, VK_INSERT, false},
        {SDL_SCANCODE_KP_5, false, VK_CLEAR, false},
        {SDL_SCANCODE_KP_PERIOD, false, VK_DELETE, false},
        {SDL_SCANCODE_CAPSLOCK, true, VK_CAPITAL, false},
        {SDL_SCANCODE_SCROLLLOCK, true, VK_SCROLL, false},
        {SDL_SCANCODE_SEMICOLON, true, VK_OEM_1, false},
        {SDL_SCANCODE_GRAVE, true, VK_OEM_3, false},
        {SDL_SCANCODE_BACKSLASH, true, VK_OEM_5, false},
        {SDL_SCANCODE_PRINTSCREEN, true, VK_SNAPSHOT, true},
        {SDL_SCANCODE_MUTE, true, 0, false},
    };
    for (const KeyCase& c : cases) {
        const PlatKeyCode code = plat_KeyFromScancode(c.scancode, c.numLock);
        EXPECT_EQ(code.vk, c.vk) << SDL_GetScancodeName(c.scancode) << " numlock " << c.numLock;
        EXPECT_EQ(code.extended, c.extended) << SDL_GetScancodeName(c.scancode);
    }
}

TEST(PlatKeys, TextBecomesEightBitCodes) {
    struct TextCase {
        const char* utf8;
        std::string codes;
    };
    // The last case matters because 0x85 is an ellipsis in Windows-1252: passing U+0085 through by
    // its value would print a character nobody typed.
    const TextCase cases[] = {
        {"a", "a"},
        {"Hello", "Hello"},
        {"\xC3\xA9", "\xE9"},        // e acute: Latin-1
        {"\xE2\x82\xAC", "\x80"},    // the euro sign: Windows-1252
        {"\xE2\x80\x99", "\x92"},    // right single quote
        {"\xE4\xB8\xAD", ""},        // no 8-bit code: dropped
        {"\xF0\x9F\x98\x80x", "x"},  // four-byte sequence dropped, the rest kept
        {"\xC3", ""},                // truncated sequence
        {"\x80z", "z"},              // stray continuation byte
        {"\xC2\x85", ""},            // a C1 control has no code
    };
    for (const TextCase& c : cases) {
        uint8_t out[32];
        const int n = plat_TextTo8Bit(c.utf8, out, 32);
        // The returned count sets the string's length, so the output needs no terminator, and an
        // empty result is a count of 0.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), c.codes) << c.utf8;
    }
}

TEST(PlatKeys, TextStopsAtTheOutputSize) {
    // The third byte lies outside the size passed below; it must stay 0, so no byte of the text
    // may spill into it.
    uint8_t out[3] = {0, 0, 0};
    // The result counts the bytes written, not the six the whole text would need.
    EXPECT_EQ(plat_TextTo8Bit("abcdef", out, 2), 2);
    EXPECT_EQ(out[2], 0);
}

/*
 * Translates keyboard input in two independent ways: physical key positions become virtual-key
 * codes, and typed UTF-8 text becomes single-byte characters. Key lookup handles the regular runs
 * (letters, digits, function keys, keypad) by arithmetic and leaves the rest to a table scan. Text
 * conversion decodes one code point at a time and asks text_CodeFor for its byte, dropping what
 * has none. Both work from constant tables and keep no state between calls.
 */
#include "platform/window/plat_keys.h"

#include <SDL.h>

#include "platform/window/plat_msg.h"

namespace {

// One key outside the arithmetic runs. The extended flag tells apart keys that share a code:
// Return and keypad Enter both give VK_RETURN, but only Enter is extended.
struct KeyRow {
    SDL_Scancode scancode;
    uint8_t vk;
    bool extended;
};

// Positional mapping: the US layout's virtual-key codes. Either Shift, Ctrl
// or Alt gives the generic code; the right-hand Ctrl and Alt are extended.
constexpr KeyRow kKeyTable[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, false},
    {SDL_SCANCODE_TAB, VK_TAB, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, true},
    {SDL_SCANCODE_HOME, VK_HOME, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, true},
    {SDL_SCANCODE_END, VK_END, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, true},
    {SDL_SCANCODE_UP, VK_UP, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, false},
    {SDL_SCANCODE_LALT, VK_MENU, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, true},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, false},
    {SDL_SCANCODE_RALT, VK_MENU, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, true},
};

// Keypad 1..9, 0 and the point: with Num Lock on the number codes, with it
// off the cursor codes (not extended, unlike the separate cursor block).
constexpr uint8_t kKeypadCursor[11] = {VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT,   VK_CLEAR, VK_RIGHT,
                                       VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};

// Windows-1252 codes 0x80..0x9F and the characters they stand for (0: none).
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Code points that equal their Latin-1 byte pass straight through. U+0080..U+009F don't, because
// those bytes belong to the Windows-1252 extras; they match no table entry and give -1. U+2122
// sits at index 25, so it gives 0x80 + 25 = 0x99.
int text_CodeFor(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == cp) return 0x80 + i;
    }
    return -1;
}

}  // namespace

PlatKeyCode plat_KeyFromScancode(int scancode, bool numLockOn) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return {static_cast<uint8_t>('A' + (scancode - SDL_SCANCODE_A)), false};
    }
    // SDL numbers the digit row 1..9 and then 0, whereas the character codes start at '0', so zero
    // needs its own case.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return {static_cast<uint8_t>('1' + (scancode - SDL_SCANCODE_1)), false};
    }
    if (scancode == SDL_SCANCODE_0) return {'0', false};
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return {static_cast<uint8_t>(VK_F1 + (scancode - SDL_SCANCODE_F1)), false};
    }
    // SDL's F13..F24 don't follow on from F12, hence a second range. F24 gives 0x70 + 12 + 11 =
    // 0x87, which is VK_F24.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        return {static_cast<uint8_t>(VK_F1 + 12 + (scancode - SDL_SCANCODE_F13)), false};
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
        const int index = scancode - SDL_SCANCODE_KP_1;  // 1..9, then 0, then the point
        // Keypad 7 has index 6: VK_HOME with Num Lock off, VK_NUMPAD0 + 7 with it on. This range
        // must match the eleven entries of kKeypadCursor.
        if (!numLockOn) return {kKeypadCursor[index], false};
        if (index < 9) return {static_cast<uint8_t>(VK_NUMPAD0 + 1 + index), false};
        return {index == 9 ? VK_NUMPAD0 : VK_DECIMAL, false};
    }
    for (const KeyRow& row : kKeyTable) {
        if (row.scancode == scancode) return {row.vk, row.extended};
    }
    return {0, false};
}

// The output gets no terminating NUL; use the returned count. The input must be NUL-terminated.
int plat_TextTo8Bit(const char* utf8, uint8_t* out, int max) {
    int n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s != 0 && n < max) {
        uint32_t cp;
        int extra;
        if (*s < 0x80) {
            cp = *s;
            extra = 0;
        } else if ((*s & 0xE0) == 0xC0) {
            cp = *s & 0x1F;
            extra = 1;
        } else if ((*s & 0xF0) == 0xE0) {
            cp = *s & 0x0F;
            extra = 2;
        } else if ((*s & 0xF8) == 0xF0) {
            cp = *s & 0x07;
            extra = 3;
        } else {
            // A continuation byte with no lead, or a byte from 0xF8 up, can't start a character;
            // skip just that one.
            ++s;
            continue;
        }
        ++s;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The terminating NUL fails this test too, so a sequence cut short at the end of the
            // text never reads beyond it. The byte that broke the sequence isn't consumed and is
            // tried as a new start: C3 41 loses the C3 but keeps the 'A'.
            if ((*s & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits. E2 82 AC goes 0x02, 0x82, 0x20AC, the euro
            // sign, which is stored as 0x80.
            cp = (cp << 6) | (*s & 0x3F);
            ++s;
        }
        // Zero can arise here from the overlong form C0 80; it is dropped so that no NUL lands
        // inside the output.
        if (!ok || cp == 0) continue;
        const int code = text_CodeFor(cp);
        if (code > 0) out[n++] = static_cast<uint8_t>(code);
    }
    return n;
}

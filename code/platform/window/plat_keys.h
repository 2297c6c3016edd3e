// Key translation: SDL scancodes to the game's virtual-key codes, and SDL's
// UTF-8 text to the game's 8-bit characters.
#pragma once

#include <cstdint>

struct PlatKeyCode {
    uint8_t vk;     // 0: the key has no virtual-key code and is ignored
    bool extended;  // the key message carries the extended-key bit
};

// numLockOn picks the number codes or the cursor codes of the keypad.
PlatKeyCode plat_KeyFromScancode(int scancode, bool numLockOn);

// Converts a UTF-8 text to 8-bit codes (ASCII, Latin-1 and the Windows-1252
// extras in 0x80..0x9F); characters with no 8-bit code and malformed
// sequences are dropped. Writes at most max codes and returns how many.
int plat_TextTo8Bit(const char* utf8, uint8_t* out, int max);

// Key names and binding texts: the name of a virtual key and the text of a
// whole binding, from the section "Keys" of keyhelp.bin, with the program's
// own defaults (marked "XX") for what the table lacks.
#pragma once

#include <cstdint>

#include "runtime/game/input_bind.h"

constexpr int32_t kKeyNameTextSize = 32;
constexpr int32_t kKeyBindingTextSize = 128;
// Keys with an entry of their own in the key-name table.
constexpr int32_t kKeyNamedKeys = 107;

// The key's id (its name in the string table and the key map) and its
// default text; both outputs hold kKeyNameTextSize characters.
void key_InitKeyName(char* idOut, char* textOut, int32_t virtualKey);
// The binding's keys as the player reads them: modifiers, the key, "or" and
// the mouse input, and " *" for a reversed binding. out holds
// kKeyBindingTextSize characters.
void key_FormatBinding(const KeyBinding* binding, char* out);

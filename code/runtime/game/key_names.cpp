/*
 * Builds the texts in which the player reads keys and bindings. key_FormatBinding has
 * key_InitKeyName give the key's id and default text, looks the id up in the string table with
 * that default to fall back on, and joins the pieces through text_Append. Nothing is stored
 * between calls; the results go into the callers' buffers, whose sizes are fixed by the header and
 * not checked.
 */
#include "runtime/game/key_names.h"

#include <cstdio>
#include <cstring>

#include "runtime/text.h"

namespace {

struct KeyName {
    uint8_t code;
    const char* id;
    const char* text;
};

// kKeyNamedKeys must match the number of entries. Too many do not compile, but too few would leave
// entries with code 0 and null strings, and key_InitKeyName would match those for key 0.
constexpr KeyName kKeyNames[kKeyNamedKeys] = {
    {0x01, "LBUTTON", "XXMouse 1"},
    {0x02, "RBUTTON", "XXMouse 2"},
    {0x03, "CANCEL", "XXCancel"},
    {0x04, "MBUTTON", "XXMouse 3"},
    {0x08, "BACK", "XXBackspace"},
    {0x09, "TAB", "XXTab"},
    {0x0C, "CLEAR", "XXClear"},
    {0x0D, "RETURN", "XXEnter"},
    {0x10, "SHIFT", "XXShift"},
    {0x11, "CONTROL", "XXCtrl"},
    {0x12, "MENU", "XXAlt"},
    {0x13, "PAUSE", "XXPause"},
    {0x14, "CAPITAL", "XXCaps Lock"},
    {0x15, "HANGUL", "XXHangul"},
    {0x17, "JUNJA", "XXJunja"},
    {0x18, "FINAL", "XXFinal"},
    {0x19, "HANJA", "XXHanja"},
    {0x1B, "ESCAPE", "XXEsc"},
    {0x1C, "CONVERT", "XXConvert"},
    {0x1D, "NONCONVERT", "XXNon Convert"},
    {0x1E, "ACCEPT", "XXAccept"},
    {0x1F, "MODECHANGE", "XXModechange"},
    {0x20, "SPACE", "XXSpace"},
    {0x21, "PRIOR", "XXPage Up"},
    {0x22, "NEXT", "XXPage Down"},
    {0x23, "END", "XXEnd"},
    {0x24, "HOME", "XXHome"},
    {0x25, "LEFT", "XXLeft"},
    {0x26, "UP", "XXUp"},
    {0x27, "RIGHT", "XXRight"},
    {0x28, "DOWN", "XXDown"},
    {0x29, "SELECT", "XXSelect"},
    {0x2A, "PRINT", "XXPrint Screen"},
    {0x2B, "EXECUTE", "XXExecute"},
    {0x2C, "SNAPSHOT", "XXSnapshot"},
    {0x2D, "INSERT", "XXInsert"},
    {0x2E, "DELETE", "XXDelete"},
    {0x2F, "HELP", "XXHelp"},
    {0x5B, "LWIN", "XXLwin"},
    {0x5C, "RWIN", "XXRwin"},
    {0x5D, "APPS", "XXApps"},
    {0x60, "NUMPAD0", "XXNumpad 0"},
    {0x61, "NUMPAD1", "XXNumpad 1"},
    {0x62, "NUMPAD2", "XXNumpad 2"},
    {0x63, "NUMPAD3", "XXNumpad 3"},
    {0x64, "NUMPAD4", "XXNumpad 4"},
    {0x65, "NUMPAD5", "XXNumpad 5"},
    {0x66, "NUMPAD6", "XXNumpad 6"},
    {0x67, "NUMPAD7", "XXNumpad 7"},
    {0x68, "NUMPAD8", "XXNumpad 8"},
    {0x69, "NUMPAD9", "XXNumpad 9"},
    {0x6A, "MULTIPLY", "XXNumpad *"},
    {0x6B, "ADD", "XXNumpad +"},
    {0x6C, "SEPARATOR", "XXSeparator"},
    {0x6D, "SUBTRACT", "XXNumpad -"},
    {0x6E, "DECIMAL", "XXNumpad ."},
    {0x6F, "DIVIDE", "XXNumpad /"},
    {0x70, "F1", "XXF1"},
    {0x71, "F2", "XXF2"},
    {0x72, "F3", "XXF3"},
    {0x73, "F4", "XXF4"},
    {0x74, "F5", "XXF5"},
    {0x75, "F6", "XXF6"},
    {0x76, "F7", "XXF7"},
    {0x77, "F8", "XXF8"},
    {0x78, "F9", "XXF9"},
    {0x79, "F10", "XXF10"},
    {0x7A, "F11", "XXF11"},
    {0x7B, "F12", "XXF12"},
    {0x7C, "F13", "XXF13"},
    {0x7D, "F14", "XXF14"},
    {0x7E, "F15", "XXF15"},
    {0x7F, "F16", "XXF16"},
    {0x80, "F17", "XXF17"},
    {0x81, "F18", "XXF18"},
    {0x82, "F19", "XXF19"},
    {0x83, "F20", "XXF20"},
    {0x84, "F21", "XXF21"},
    {0x85, "F22", "XXF22"},
    {0x86, "F23", "XXF23"},
    {0x87, "F24", "XXF24"},
    {0x90, "NUMLOCK", "XXNumlock"},
    {0x91, "SCROLL", "XXScroll Lock"},
    {0xA0, "LSHIFT", "XXLeft Shift"},
    {0xA1, "RSHIFT", "XXRight Shift"},
    {0xA2, "LCONTROL", "XXLeft Ctrl"},
    {0xA3, "RCONTROL", "XXRight Ctrl"},
    {0xA4, "LMENU", "XXLeft Alt"},
    {0xA5, "RMENU", "XXRight Alt"},
    {0xBA, ";", "XX;"},
    {0xBB, "=", "XX="},
    {0xBC, ",", "XX,"},
    {0xBD, "-", "XX-"},
    {0xBE, ".", "XX."},
    {0xBF, "/", "XX/"},
    {0xC0, "`", "XX`"},
    {0xDC, "\\", "XX\\"},
    {0xDE, "'", "XX'"},
    {0xF6, "ATTN", "XXAttn"},
    {0xF7, "CRSEL", "XXCRSEL"},
    {0xF8, "EXSEL", "XXEXSEL"},
    {0xF9, "EREOF", "XXEREOF"},
    {0xFA, "PLAY", "XXPLAY"},
    {0xFB, "ZOOM", "XXZOOM"},
    {0xFC, "NONAME", "XXNONAME"},
    {0xFD, "PA1", "XXPA1"},
    {0xFE, "OEM_CLEAR", "XXOEM_CLEAR"},
};

const char* keys_Text(const char* id, const char* defaultText) {
    return text_GetKeyHelp("Keys", id, defaultText);
}

// Appends to a text of kKeyBindingTextSize characters, cutting what does not fit.
void text_Append(char* out, const char* text) {
    // out must already hold a terminated text shorter than the buffer, which leaves at least one
    // character for the terminator and keeps the remaining size from reaching 0.
    const size_t used = std::strlen(out);
    std::snprintf(out + used, kKeyBindingTextSize - used, "%s", text);
}

struct MouseName {
    int16_t mask;
    const char* id;
    const char* text;
};
constexpr MouseName kMouseNames[] = {
    {KEYB_MOUSE_LEFT, "LBUTTON", "XXmouse 1"},     {KEYB_MOUSE_RIGHT, "RBUTTON", "XXmouse 2"},
    {KEYB_MOUSE_MIDDLE, "MBUTTON", "XXmouse 3"},   {KEYB_WHEEL_FORWARD, "MWHLUP", "XXMouse Whl Up"},
    {KEYB_WHEEL_BACK, "MWHLDN", "XXMouse Whl Dn"},
};

}  // namespace

// Tries the table, then single characters, then a numbered name. The table has to come first,
// because many of its codes are also ASCII characters: 0x25 is LEFT and not "%", and 0x70 is F1
// and not "p".
void key_InitKeyName(char* idOut, char* textOut, int32_t virtualKey) {
    for (const KeyName& k : kKeyNames) {
        if (k.code != virtualKey) continue;
        std::snprintf(idOut, kKeyNameTextSize, "%s", k.id);
        std::snprintf(textOut, kKeyNameTextSize, "%s", k.text);
        return;
    }
    // Printable as the program's code page has it for single characters:
    // the ASCII range, so a name never depends on the user's locale.
    if (virtualKey == 0xDB || virtualKey == 0xDD || (virtualKey >= 0x20 && virtualKey <= 0x7E)) {
        // Letter and digit keys have their ASCII codes as key codes, so 0x41 gives "A". The
        // bracket keys 0xDB and 0xDD lie outside ASCII and are mapped by hand.
        const char c = virtualKey == 0xDB ? '[' : virtualKey == 0xDD ? ']' : static_cast<char>(virtualKey);
        std::snprintf(idOut, kKeyNameTextSize, "%c", c);
        std::snprintf(textOut, kKeyNameTextSize, "%c", c);
        return;
    }
    // With no table word for KEY, code 7 becomes "KEY 7". The number keeps unnamed keys apart, and
    // id and text are the same.
    std::snprintf(idOut, kKeyNameTextSize, "%s %d", keys_Text("KEY", "KEY"), virtualKey);
    std::snprintf(textOut, kKeyNameTextSize, "%s", idOut);
}

// Pieces are appended in reading order. With the defaults, key 0x41 with KEYB_CTRL and the left
// mouse button gives "XXCtrl - A XXor XXmouse 1". A binding with neither key nor mouse input gives
// an empty text, apart from the reverse mark.
void key_FormatBinding(const KeyBinding* b, char* out) {
    char id[kKeyNameTextSize];
    char text[kKeyNameTextSize];
    key_InitKeyName(id, text, b->key);
    out[0] = '\0';
    if (b->key != 0) {
        if (b->flags & KEYB_CTRL) text_Append(out, keys_Text("Ctrl-", "XXCtrl - "));
        if (b->flags & KEYB_ALT) text_Append(out, keys_Text("Alt-", "XXAlt - "));
        // Shift is recognised by the modifier's key code 0x10 and not by a flag; other modifier
        // keys add no prefix.
        if (b->modifierKey == 0x10) text_Append(out, keys_Text("Shift-", "XXShift - "));
        text_Append(out, keys_Text(id, text));
    }
    if (b->mouseButtons != 0) {
        if (b->key != 0) text_Append(out, keys_Text("OR", " XXor "));
        for (const MouseName& m : kMouseNames) {
            // The whole value is compared, not single bits, so a name appears only for exactly one
            // of the listed inputs.
            if (b->mouseButtons == m.mask) text_Append(out, keys_Text(m.id, m.text));
        }
    }
    if (b->flags & KEYB_REVERSE) text_Append(out, " *");
}

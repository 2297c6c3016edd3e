// What the menu-library placeholders were asked to do, for the shell's tests.
// Goes away with the placeholders.
#pragma once

#include <cstdint>

struct MenuPlaceholderCall {
    char op;  // 'A' activate, 'D' deactivate, 'S' new-screen sound
    char screen[32];
    int32_t value;
};
constexpr int MENU_PLACEHOLDER_CALLS = 16;
struct MenuPlaceholderCalls {
    int count;  // calls made; only the first MENU_PLACEHOLDER_CALLS are kept
    MenuPlaceholderCall call[MENU_PLACEHOLDER_CALLS];
};
extern MenuPlaceholderCalls mnu_PlaceholderCalls;
void mnu_ResetPlaceholderCalls();

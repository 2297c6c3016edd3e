// What the menu library's fake was asked to do, for the program's tests.
#pragma once

#include <cstdint>

struct MenuFakeCall {
    char op;  // 'A' activate, 'D' deactivate, 'S' new-screen sound
    char screen[32];
    int32_t value;
};
constexpr int MENU_FAKE_CALLS = 16;
struct MenuFakeCalls {
    int count;  // calls made; only the first MENU_FAKE_CALLS are kept
    MenuFakeCall call[MENU_FAKE_CALLS];
};
extern MenuFakeCalls mnu_FakeCalls;
void mnu_ResetFakeCalls();

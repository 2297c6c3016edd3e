// The menu library's words and their reset.
#include <cstring>

#include "frontend/menulib/menulib.h"

// Process lifetime.
MenuLists mnu_Lists;
MenuLibrary mnu_Lib;
uint32_t mnu_FrameCount = 0;
int32_t mnu_MenuChanged = 0;
MenuKeyHook mnu_KeyHook = nullptr;

void mnu_Reset() {
    std::memset(&mnu_Lists, 0, sizeof mnu_Lists);
    std::memset(&mnu_Lib, 0, sizeof mnu_Lib);
    mnu_FrameCount = 0;
    mnu_MenuChanged = 0;
    mnu_KeyHook = nullptr;
}

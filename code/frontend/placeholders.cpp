// Until the front end exists, "MainMenu" is an empty screen that runs in the
// runner's fixed ticks until Escape is pressed or the window is closed.
#include <cstdio>

#include "frontend/frontend.h"
#include "runtime/key_state.h"
#include "runtime/sys.h"

int32_t fe_MenusActive = 0;
int32_t fe_MenuMusicPlaying = 0;
// Off until the player's options are copied in before a game.
int32_t game_UseJoystick = 0;
int32_t game_UseForceFeedback = 0;

namespace {

// State lifetime: counts for the leaving line.
struct MainMenuCounts {
    uint32_t steps, ticks;
};
MainMenuCounts s_counts;

void mainmenu_Enter() {
    s_counts = MainMenuCounts{};
    fe_MenusActive = 1;
    std::printf("MainMenu: running in 4 ms ticks; Escape or closing the window leaves\n");
    std::fflush(stdout);
}

int32_t mainmenu_Frame() {
    ++s_counts.steps;
    int leave = sys_PumpMessages();
    for (uint32_t ev = key_GetNext(); ev != 0; ev = key_GetNext()) {
        if ((ev & 0xFF) == VK_ESCAPE) leave = 1;
    }
    if (SysMgr.windowDestroyed) leave = 1;
    if (!leave) return 0;
    state_Switch(nullptr);
    return 1;
}

void mainmenu_Tick() { ++s_counts.ticks; }

void mainmenu_Exit() {
    fe_MenusActive = 0;
    std::printf("MainMenu: left after %u steps and %u ticks\n", s_counts.steps, s_counts.ticks);
    std::fflush(stdout);
}

}  // namespace

GameState fe_MainMenuState = {
    "MainMenu", mainmenu_Enter, mainmenu_Frame, mainmenu_Tick, nullptr, mainmenu_Exit, "startup",
};

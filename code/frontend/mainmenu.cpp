// Until the front end exists, "MainMenu" is an empty screen that runs in the
// runner's fixed ticks, cleared every pass, until Escape is pressed, the
// window is closed or another state is asked for, with the menu music
// playing at the configured volume (none at 0). A demo playback asked for
// on the command line starts the "Game Loop" at its first step, as every
// menu state of the front end will.
#include <cstdio>

#include "frontend/frontend.h"
#include "gfx/glib2/ghw.h"
#include "mission/demo.h"
#include "runtime/game/gameloop.h"
#include "runtime/key_state.h"
#include "runtime/sys.h"
#include "sound/music.h"

namespace {

// State lifetime: counts for the leaving line.
struct MainMenuCounts {
    uint32_t steps, ticks;
};
MainMenuCounts s_counts;

void mainmenu_Enter() {
    s_counts = MainMenuCounts{};
    fe_MenusActive = 1;
    const int32_t configured = gamecfg_Config.music_volume;
    const int32_t volume = configured < 0 ? 0 : configured > 255 ? 255 : configured;
    if (volume > 0 && music_Open("menumus.SBF", "menumus.BIN", "kuvmusic") != 0) {
        music_SetVolume(volume);
        fe_MenuMusicPlaying = 1;
    }
    std::printf("MainMenu: running in 4 ms ticks; Escape or closing the window leaves\n");
    std::fflush(stdout);
}

int32_t mainmenu_Frame() {
    ++s_counts.steps;
    if (demo_PendingPlayback[0] != '\0') {
        state_Switch(&gameloop_State);
        return 1;
    }
    int leave = sys_PumpMessages();
    // Something started another state, as a screen that starts a game does.
    if (state_Pending() != nullptr) return 1;
    for (uint32_t ev = key_GetNext(); ev != 0; ev = key_GetNext()) {
        if ((ev & 0xFF) == VK_ESCAPE) leave = 1;
    }
    if (SysMgr.windowDestroyed) leave = 1;
    if (!leave) return 0;
    state_Switch(nullptr);
    return 1;
}

void mainmenu_Tick() { ++s_counts.ticks; }

// Black, once a real device exists; nothing while the device is lost.
void mainmenu_Draw() {
    if (Ghw::CheckDevice() != 0) return;
    Ghw::Clear(nullptr, 3);
    if (Ghw::BeginScene() != 0) return;
    Ghw::EndScene();
    Ghw::Present();
}

void mainmenu_Exit() {
    fe_MenusActive = 0;
    if (fe_MenuMusicPlaying != 0) music_Close();
    fe_MenuMusicPlaying = 0;
    std::printf("MainMenu: left after %u steps and %u ticks\n", s_counts.steps, s_counts.ticks);
    std::fflush(stdout);
}

}  // namespace

void fe_ResetMainMenu() { s_counts = MainMenuCounts{}; }

GameState fe_MainMenuState = {
    "MainMenu", mainmenu_Enter, mainmenu_Frame, mainmenu_Tick, mainmenu_Draw, mainmenu_Exit, "startup",
};

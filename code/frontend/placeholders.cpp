// Until the front end exists, "MainMenu" is an empty screen that runs in the
// runner's fixed ticks, cleared every pass, until Escape is pressed, the
// window is closed or another state is asked for, and "Post Menu" ends the
// runner; the configuration holds its defaults and the video test passes.
// The entry points record their calls; the in-game menu is open from its
// opening to its closing.
#include "frontend/placeholders.h"

#include <cstdio>

#include "frontend/frontend.h"
#include "gfx/glib2/ghw.h"
#include "runtime/game/placeholders.h"
#include "runtime/key_state.h"
#include "runtime/sys.h"

int32_t fe_MenusActive = 0;
int32_t fe_MenuMusicPlaying = 0;
GameConfig gamecfg_Config;
// Off until the player's options are copied in before a game.
int32_t game_UseJoystick = 0;
int32_t game_UseForceFeedback = 0;
// A new player's options, made without a joystick.
int32_t game_MouseOn = 1;
int32_t game_MouseFlip = 0;
int32_t game_MouseScale = 128;
int32_t game_JoyInvert[3] = {0, 0, 0};
int32_t game_ThrottleAxis = 0;
int32_t game_RudderAxis = 0;
int32_t game_HatAsButtons = 0;
char fe_ExitPage[256] = "";
FrontendPlaceholderSetup fe_Placeholder;
int32_t fe_CurrentPlayer = 0;
char game_ChatMacros[kChatMacroCount][kChatMacroSize];
uint32_t plr_CarriedSwitches = 0;

void fe_ResetPlaceholder() {
    fe_Placeholder = FrontendPlaceholderSetup{};
    fe_CurrentPlayer = 0;
    for (char* macro : game_ChatMacros) macro[0] = '\0';
    plr_CarriedSwitches = 0;
}

void gamecfg_Load() {
    placeholder_Record("gamecfg_Load");
    gamecfg_Config = GameConfig{5, 32, 1, 0.8f, 2, "", ""};
}

void gamecfg_Write() { placeholder_Record("gamecfg_Write"); }
void gamecfg_ApplyResolutionMask() { placeholder_Record("gamecfg_ApplyResolutionMask"); }
void keys_LoadDefaults() { placeholder_Record("keys_LoadDefaults"); }

int32_t fe_VidtestMatchDevice() {
    placeholder_Record("fe_VidtestMatchDevice");
    return fe_Placeholder.vidtestMismatch;
}

int32_t fe_VideoTest() {
    placeholder_Record("fe_VideoTest");
    return fe_Placeholder.videoTestResult;
}

void fe_OpenInBrowser(const char* page) { placeholder_Record("fe_OpenInBrowser(%s)", page); }

void fe_OpenInGameMenu(const char* menuFile, void (*setup)()) {
    placeholder_Record("fe_OpenInGameMenu(%s,%s)", menuFile,
                       setup == fe_LoadoutScreenSetup  ? "loadout"
                       : setup == fe_ColourEditorSetup ? "colour editor"
                                                       : "other");
    fe_Placeholder.inGameMenuOpen = 1;
}

void fe_CloseInGameMenu() {
    placeholder_Record("fe_CloseInGameMenu");
    fe_Placeholder.inGameMenuOpen = 0;
}

int32_t fe_IsInGameMenuOpen() {
    placeholder_Record("fe_IsInGameMenuOpen");
    return fe_Placeholder.inGameMenuOpen;
}

void fe_LoadoutScreenSetup() { placeholder_Record("fe_LoadoutScreenSetup"); }
void fe_ColourEditorSetup() { placeholder_Record("fe_ColourEditorSetup"); }
void plrsave_AddMissionStats() { placeholder_Record("plrsave_AddMissionStats"); }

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
    std::printf("MainMenu: left after %u steps and %u ticks\n", s_counts.steps, s_counts.ticks);
    std::fflush(stdout);
}

}  // namespace

GameState fe_MainMenuState = {
    "MainMenu", mainmenu_Enter, mainmenu_Frame, mainmenu_Tick, mainmenu_Draw, mainmenu_Exit, "startup",
};

namespace {

void postmenu_Enter() { placeholder_Record("fe_PostMenuEnter"); }

// Until the screens after a mission exist, the end of a mission ends the
// runner.
int32_t postmenu_Frame() {
    state_Switch(nullptr);
    return 1;
}

}  // namespace

GameState fe_PostMenuState = {"Post Menu", postmenu_Enter, postmenu_Frame, nullptr,
                              nullptr,     nullptr,        "no menu"};

// Until the front end exists the configuration holds its defaults, the video
// test passes and the in-game menu is open from its opening to its closing.
#include "frontend/frontend.h"

void gamecfg_Load() { gamecfg_Config = GameConfig{5, 32, 1, 0.8f, 2, "", "", 2, 1, 0, 255, 255, 255, 0}; }

void gamecfg_Write() {}
void gamecfg_ApplyResolutionMask() {}
void keys_LoadDefaults() {}

int32_t fe_VidtestMatchDevice() { return 0; }
int32_t fe_GetAppearance() { return 0; }
int32_t fe_VideoTest() { return 1; }
void fe_OpenInBrowser(const char*) {}

// Mission lifetime: open from its opening to its closing.
static int32_t s_inGameMenuOpen = 0;

void fe_OpenInGameMenu(const char*, void (*)()) { s_inGameMenuOpen = 1; }
void fe_CloseInGameMenu() { s_inGameMenuOpen = 0; }
int32_t fe_IsInGameMenuOpen() { return s_inGameMenuOpen; }
void fe_ResetInGameMenu() { s_inGameMenuOpen = 0; }

void fe_LoadoutScreenSetup() {}
void fe_ColourEditorSetup() {}
void plrsave_AddMissionStats() {}

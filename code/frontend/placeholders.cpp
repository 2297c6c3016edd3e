// Until the front end exists the configuration only holds its defaults.
// It is not written, the video test passes, and no screen is set up, page
// opened or player file written.
#include "frontend/frontend.h"

void gamecfg_Load() { gamecfg_Config = GameConfig{5, 32, 1, 0.8f, 2, "", "", 2, 1, 0, 255, 255, 255, 0}; }

void gamecfg_Write() {}
void gamecfg_ApplyResolutionMask() {}
void keys_LoadDefaults() {}

int32_t fe_VidtestMatchDevice() { return 0; }
int32_t fe_GetAppearance() { return 0; }
int32_t fe_VideoTest() { return 1; }
void fe_OpenInBrowser(const char*) {}

void fe_LoadoutScreenSetup() {}
void fe_ColourEditorSetup() {}
void plrsave_AddMissionStats() {}

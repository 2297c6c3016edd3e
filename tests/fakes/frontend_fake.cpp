// The front end's entry points as the program's tests watch them: each
// records its call; the configuration holds its defaults and the video test
// passes unless a test says otherwise, and the in-game menu is open from its
// opening to its closing.
#include "fakes/frontend_fake.h"

#include "fakes/fake_log.h"
#include "frontend/frontend.h"

FrontendFakeSetup fe_Fake;

void fe_ResetFake() {
    fe_Fake = FrontendFakeSetup{};
    fe_Reset();
}

void gamecfg_Load() {
    fake_Record("gamecfg_Load");
    gamecfg_Config = GameConfig{5, 32, 1, 0.8f, 2, "", "", 2, 1, 0, 255, 255, 255, 0};
}

void gamecfg_Write() { fake_Record("gamecfg_Write"); }
void gamecfg_ApplyResolutionMask() { fake_Record("gamecfg_ApplyResolutionMask"); }
void keys_LoadDefaults() { fake_Record("keys_LoadDefaults"); }
int32_t fe_GetAppearance() { return fe_Fake.appearance; }

int32_t fe_VidtestMatchDevice() {
    fake_Record("fe_VidtestMatchDevice");
    return fe_Fake.vidtestMismatch;
}

int32_t fe_VideoTest() {
    fake_Record("fe_VideoTest");
    return fe_Fake.videoTestResult;
}

void fe_OpenInBrowser(const char* page) { fake_Record("fe_OpenInBrowser(%s)", page); }

void fe_OpenInGameMenu(const char* menuFile, void (*setup)()) {
    fake_Record("fe_OpenInGameMenu(%s,%s)", menuFile,
                setup == fe_LoadoutScreenSetup  ? "loadout"
                : setup == fe_ColourEditorSetup ? "colour editor"
                                                : "other");
    fe_Fake.inGameMenuOpen = 1;
}

void fe_CloseInGameMenu() {
    fake_Record("fe_CloseInGameMenu");
    fe_Fake.inGameMenuOpen = 0;
}

int32_t fe_IsInGameMenuOpen() {
    fake_Record("fe_IsInGameMenuOpen");
    return fe_Fake.inGameMenuOpen;
}

void fe_ResetInGameMenu() { fe_Fake.inGameMenuOpen = 0; }

void fe_LoadoutScreenSetup() { fake_Record("fe_LoadoutScreenSetup"); }
void fe_ColourEditorSetup() { fake_Record("fe_ColourEditorSetup"); }
void plrsave_AddMissionStats() { fake_Record("plrsave_AddMissionStats"); }

namespace {

void postmenu_Enter() { fake_Record("fe_PostMenuEnter"); }

// The end of a mission ends the runner.
int32_t postmenu_Frame() {
    state_Switch(nullptr);
    return 1;
}

}  // namespace

GameState fe_PostMenuState = {"Post Menu", postmenu_Enter, postmenu_Frame, nullptr,
                              nullptr,     nullptr,        "no menu"};

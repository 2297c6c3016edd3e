// Until the front end exists the configuration holds its defaults, the video
// test passes and the in-game menu is open from its opening to its closing.
#include "frontend/frontend.h"

#include <cstring>

#include "combat/weapon_types.h"

void gamecfg_Load() { gamecfg_Config = GameConfig{5, 32, 1, 0.8f, 2, "", "", 2, 1, 0, 255, 255, 255}; }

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

// The placeholder profile's loadout.
const char* fe_GetProfileLoadout() { return "M9,M16,Frag"; }

void plrsave_BuildNameList(WeaponNameList* list, const char* loadout) {
    *list = WeaponNameList{};
    int32_t n = 0;
    for (const char* p = loadout; p != nullptr && *p != '\0' && n < kWeaponTypes;) {
        const char* end = std::strchr(p, ',');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (length != 0) {
            WeaponNameEntry& e = list->entries[n++];
            e.present = 1;
            std::memcpy(e.name, p, length < sizeof e.name ? length : sizeof e.name);
        }
        p = end != nullptr ? end + 1 : nullptr;
    }
}

// The front end: its states, the flags the state runner reads, and what
// start-up and shutdown use of the configuration and the video test.
#pragma once

#include <cstdint>

#include "runtime/game/state_runner.h"

extern GameState fe_MainMenuState;   // "MainMenu", menu "startup": the first state of the runner
extern GameState fe_PostMenuState;   // "Post Menu": the state after a mission
extern int32_t fe_MenusActive;       // 1 while menus are shown: the runner caps the frame rate
extern int32_t fe_MenuMusicPlaying;  // 1 while the menu music plays: the runner feeds its stream

// The share of the configuration block (kuv.cfg) that start-up reads.
struct GameConfig {
    int32_t game_res;  // display mode 1..10
    int32_t bit_depth;
    int32_t antialias_mode;
    float gamma;
    int32_t audio_channels;  // the mixer's output mode
    char hw3d_name[32];
    char hw3d_guid[36];
    int32_t terrain_detail;  // 0..3
    int32_t foliage;         // 0 or 1
    int32_t shadow_quality;  // 0..3: 0 no terrain-projected shadows
    int32_t SFXLevel;        // 0..255: the effects level
    int32_t DialogueLevel;   // 0..255
    int32_t music_volume;    // 0..255
    int32_t disable_shaders;  // not 0: the mission runs without shaders
};
extern GameConfig gamecfg_Config;
// The game options' byte that switches the dynamic lights off while nonzero.
extern uint8_t game_DynamicLightsOff;
// Runtime settings from the player's options: nonzero when they ask for the
// joystick, and for force feedback (start-up clears it without a device).
extern int32_t game_UseJoystick;
extern int32_t game_UseForceFeedback;
// The player's input options, copied in at every mission start: mouse input
// on; the vertical mouse motion as it comes (0 negates it); the mouse scale
// 1..511; joystick axes 1, 2 and 3 inverted; the throttle and rudder axes
// drive commands; the first hat's four directions act as buttons.
extern int32_t game_MouseOn;
extern int32_t game_MouseFlip;
extern int32_t game_MouseScale;
extern int32_t game_JoyInvert[3];
extern int32_t game_ThrottleAxis;
extern int32_t game_RudderAxis;
extern int32_t game_HatAsButtons;
// The player's view options, which the player's commands step: the view
// option word (bit 0 toggled), the first-person weapon view 0..3 (bit 0
// shows the weapon), the HUD declutter level 0..3 and the scope scale
// 128..511.
struct PlayerViewOptions {
    uint32_t viewOption;
    int32_t weaponView;
    int32_t hudDeclutter;
    int32_t scopeScale;
};
constexpr PlayerViewOptions kPlayerViewOptionsNew = {0, 1, 1, 256};
extern PlayerViewOptions plr_ViewOptions;
// The current profile's appearance value (the first field of its face row);
// 2 in a multiplayer game selects the alternative first-person weapon models.
int32_t fe_GetAppearance();
// A page the player asked to see after the program ends; empty for none.
extern char fe_ExitPage[256];

void gamecfg_Load();   // defaults, then the file
void gamecfg_Write();  // the whole file
// Turns the resolution mask into the allowed display modes; a configured
// mode that is not allowed becomes 800x600 (or 640x480).
void gamecfg_ApplyResolutionMask();
// The default key bindings from "def_keys.bin".
void keys_LoadDefaults();
// 1 when the configured 3D device is not the one of the device list.
int32_t fe_VidtestMatchDevice();
// The video card test; 0 when start-up must stop.
int32_t fe_VideoTest();
void fe_OpenInBrowser(const char* page);

// The in-game menu over a running mission: open with its menu file and the
// set-up of its screen (the loadout screen's, the colour editor's), close,
// and whether one is open (the menus then own the mouse).
void fe_OpenInGameMenu(const char* menuFile, void (*setup)());
void fe_CloseInGameMenu();
int32_t fe_IsInGameMenuOpen();
// The open in-game menu drawn over the game's frame.
void fe_MenuOverlayFrame();
// Closed, as at program start.
void fe_ResetInGameMenu();
void fe_LoadoutScreenSetup();
void fe_ColourEditorSetup();

// The current player: its record's index in the player file, its ten chat
// macros (at most 39 characters each), copied in at every mission start,
// and the switch word it carries from one won mission to the next.
constexpr int32_t kChatMacroCount = 10;
constexpr int32_t kChatMacroSize = 40;
extern int32_t fe_CurrentPlayer;
extern char game_ChatMacros[kChatMacroCount][kChatMacroSize];
extern uint32_t plr_CarriedSwitches;
// The finished mission's counters into the current player's record, and
// the player file written.
void plrsave_AddMissionStats();
// The current profile's loadout text: the names of the weapons its player
// carries, in order, separated by commas. A player's weapon name list built
// from a loadout text: cleared, then one present entry per name (cut to 31
// characters), as many as the list holds.
const char* fe_GetProfileLoadout();
struct WeaponNameList;
void plrsave_BuildNameList(WeaponNameList* out, const char* loadout);

// MainMenu's counts back to their values at program start.
void fe_ResetMainMenu();
// Every front-end word back to its value at program start, MainMenu's and
// the in-game menu's too.
void fe_Reset();

// The mission load's call of the player profiles: the multiplayer player
// description built.
void plrsave_BuildMpDescription();

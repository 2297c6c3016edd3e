// The front end's words that the program reads and sets.
#include "frontend/frontend.h"

// Process lifetime: the menus' switches, the configuration and the
// player's options.
int32_t fe_MenusActive = 0;
int32_t fe_MenuMusicPlaying = 0;
GameConfig gamecfg_Config;
uint8_t game_DynamicLightsOff = 0;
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
PlayerViewOptions plr_ViewOptions = kPlayerViewOptionsNew;
char fe_ExitPage[256] = "";
// Session lifetime: the current player and what a mission carries over.
int32_t fe_CurrentPlayer = 0;
char game_ChatMacros[kChatMacroCount][kChatMacroSize];
uint32_t plr_CarriedSwitches = 0;

void fe_Reset() {
    fe_MenusActive = 0;
    fe_MenuMusicPlaying = 0;
    gamecfg_Config = GameConfig{};
    game_DynamicLightsOff = 0;
    game_UseJoystick = 0;
    game_UseForceFeedback = 0;
    game_MouseOn = 1;
    game_MouseFlip = 0;
    game_MouseScale = 128;
    for (int32_t& invert : game_JoyInvert) invert = 0;
    game_ThrottleAxis = 0;
    game_RudderAxis = 0;
    game_HatAsButtons = 0;
    plr_ViewOptions = kPlayerViewOptionsNew;
    fe_ExitPage[0] = '\0';
    fe_CurrentPlayer = 0;
    for (char* macro : game_ChatMacros) macro[0] = '\0';
    plr_CarriedSwitches = 0;
    fe_ResetMainMenu();
    fe_ResetInGameMenu();
}

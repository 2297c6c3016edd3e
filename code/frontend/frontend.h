// The front end: its states and the flags the state runner reads.
#pragma once

#include <cstdint>

#include "runtime/state_runner.h"

extern GameState fe_MainMenuState;   // "MainMenu", menu "startup": the first state of the runner
extern int32_t fe_MenusActive;       // 1 while menus are shown: the runner caps the frame rate
extern int32_t fe_MenuMusicPlaying;  // 1 while the menu music plays: the runner feeds its stream

// Runtime settings from the player's options: nonzero when they ask for the
// joystick, and for force feedback (start-up clears it without a device).
extern int32_t game_UseJoystick;
extern int32_t game_UseForceFeedback;

// The front end: its states and the flags the state runner reads.
#pragma once

#include <cstdint>

#include "runtime/state_runner.h"

extern GameState fe_MainMenuState;   // "MainMenu", menu "startup": the first state of the runner
extern int32_t fe_MenusActive;       // 1 while menus are shown: the runner caps the frame rate
extern int32_t fe_MenuMusicPlaying;  // 1 while the menu music plays: the runner feeds its stream

// The menu library: the screen switch the state runner drives.
#pragma once

#include <cstdint>

void mnu_ActivateScreen(const char* screenName, int32_t value);
void mnu_DeactivateScreen(const char* screenName);
void mnu_PlayNewScreenSound();

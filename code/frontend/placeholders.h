// How the front end's placeholders answer, for the start-up tests. Goes away
// with the placeholders.
#pragma once

#include <cstdint>

struct FrontendPlaceholderSetup {
    int32_t vidtestMismatch = 0;  // the configured device matches
    int32_t videoTestResult = 1;  // the test passes
    int32_t inGameMenuOpen = 0;   // opened and closed by the calls
};
extern FrontendPlaceholderSetup fe_Placeholder;
// The setup and the player's words back to their values at program start.
void fe_ResetPlaceholder();

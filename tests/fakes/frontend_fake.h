// How the front end's fake answers, for the program's tests.
#pragma once

#include <cstdint>

struct FrontendFakeSetup {
    int32_t vidtestMismatch = 0;  // the configured device matches
    int32_t videoTestResult = 1;  // the test passes
    int32_t inGameMenuOpen = 0;   // opened and closed by the calls
    int32_t appearance = 0;       // the profile's appearance value
};
extern FrontendFakeSetup fe_Fake;
// The setup and the player's words back to their values at program start.
void fe_ResetFake();

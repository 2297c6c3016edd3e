// How the front end's placeholders answer, for the start-up tests. Goes away
// with the placeholders.
#pragma once

#include <cstdint>

struct FrontendPlaceholderSetup {
    int32_t vidtestMismatch = 0;  // the configured device matches
    int32_t videoTestResult = 1;  // the test passes
};
extern FrontendPlaceholderSetup fe_Placeholder;

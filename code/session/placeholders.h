// What the session placeholders were asked to do, for the runtime's tests.
// Goes away with the placeholders.
#pragma once

#include <cstdint>

struct SessionPlaceholderCalls {
    int writePuntLog;
};
extern SessionPlaceholderCalls session_PlaceholderCalls;

// How they answer: no start delay runs.
struct SessionPlaceholderSetup {
    int32_t startDelayLeft = 0;
};
extern SessionPlaceholderSetup session_Placeholder;

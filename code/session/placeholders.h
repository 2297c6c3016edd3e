// What the session placeholders were asked to do, for the runtime's tests.
// Goes away with the placeholders.
#pragma once

struct SessionPlaceholderCalls {
    int writePuntLog;
};
extern SessionPlaceholderCalls session_PlaceholderCalls;

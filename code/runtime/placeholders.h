// Entry points of runtime modules that the shell calls before they exist:
// the key bindings, the Game Loop state's end status and the debug-option
// word. Each moves to its module's header when that module is built. Also
// the log in which every placeholder of the program, in any subsystem,
// records its calls for the start-up tests.
#pragma once

#include <cstdint>

// Key bindings: sorts the binding table.
void key_SortBindings();

// The Game Loop state's end status: nonzero ends the running mission.
extern int32_t mission_EndStatus;

// Debug options toggled by player commands; bit 1 fixes demo playback's step.
extern uint32_t game_DebugOptions;

// The calls of every placeholder, in order, as formatted names
// ("Ghw::CreateDevice(0,800x600,0,32,1)"); an observer sees each as it is
// made, so a test can look at the program's state at that point.
constexpr int kPlaceholderLogSize = 512;
constexpr int kPlaceholderCallSize = 64;
struct PlaceholderLog {
    int count;  // calls made; only the first kPlaceholderLogSize are kept
    char call[kPlaceholderLogSize][kPlaceholderCallSize];
    void (*observer)(const char* call);
};
extern PlaceholderLog placeholder_Log;
void placeholder_Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void placeholder_ResetLog();  // also removes the observer

// Entry points of runtime modules that the shell calls before they exist:
// start-up and shutdown, the crash dump and the debug-option word. Each moves
// to its module's header when that module is built.
#pragma once

#include <cstdint>

// Start-up: the command-line pass (0 ends the program before any window) and
// the game main that runs everything else.
int game_ParseCommandLine(int argc, char** argv);
void game_Main(int argc, char** argv);

// Crash dump: writes the dump of a fault to the named file.
void sys_DumpException(const void* faultInfo, const char* fileName);

// Debug options toggled by player commands; bit 1 fixes demo playback's step.
extern uint32_t game_DebugOptions;

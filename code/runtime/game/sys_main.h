// The program's entry, in the order of work the game expects: the manager's
// defaults, the command-line pass, the window, the timer, the game main, then
// the close message and the final pump until the quit message.
#pragma once

using SysGameMain = void (*)(int argc, char** argv);

// Returns the quit message's exit code, or 0 when start-up stops before the
// window exists.
int sys_Main(int argc, char** argv, SysGameMain gameMain);

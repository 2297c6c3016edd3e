// The core's part of the process reset (process_Reset, for tests and fuzz
// targets): every word of code/runtime/ back to its value at program start.
#pragma once

// What the core took is given back: the joystick and its force-feedback
// records, the published block, the loaded tables and configuration, the
// current file and, last, the global heaps with every block in them. A
// running timer is left running and an open window stays open and the
// manager's; the crash filter stays once a process.
void core_Reset();

// The tick count and sleep that the game loop reads, behind a table that
// tests replace with a clock of their own.
#pragma once

#include <cstdint>

struct SysClock {
    uint32_t (*tickCount)();  // milliseconds, wrapping at 32 bits
    void (*sleep)(uint32_t ms);
};

// Installs a clock (none: the system's) and returns the one it replaces.
const SysClock* sys_SetClock(const SysClock* clock);
uint32_t sys_GetTickCount();
void sys_Sleep(uint32_t ms);

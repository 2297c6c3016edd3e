#include "runtime/sys_clock.h"

#include "platform/window/plat_time.h"

namespace {
const SysClock kSystemClock{plat_TickCount, plat_Sleep};
// Process lifetime: the clock in use; sys_SetClock(nullptr) puts the
// system's back, as at program start.
const SysClock* s_clock = &kSystemClock;
}  // namespace

const SysClock* sys_SetClock(const SysClock* clock) {
    const SysClock* previous = s_clock;
    s_clock = clock != nullptr ? clock : &kSystemClock;
    return previous;
}

uint32_t sys_GetTickCount() { return s_clock->tickCount(); }

void sys_Sleep(uint32_t ms) { s_clock->sleep(ms); }

/*
 * Advances a tick counter and calls the timerFill hook from a periodic platform timer. The
 * platform calls timer_Fire, which forwards to sys_TimerCallback; that does nothing while
 * SysMgr.active is zero. The running flag makes a repeated start or stop a no-op and keeps
 * sys_ClearTimer off a live block, so a reset has to stop first.
 */
#include "runtime/sys_timer.h"

#include "runtime/core_hooks.h"
#include "runtime/sys.h"
#include "runtime/sys_clock.h"

SysTimerBlock sys_Timer;
std::atomic<uint32_t> sys_TimerTicks{0};

void sys_ResetTimer() {
    sys_TimerStop();
    sys_ClearTimer();
}

// The platform's timer object keeps what it holds of its stopped thread;
// its next start sets it up afresh.
void sys_ClearTimer() {
    if (sys_Timer.running) return;
    sys_Timer.id = 0;
    sys_Timer.resolutionMs = 0;
    sys_Timer.increment = 0;
    sys_Timer.startTime = 0;
    sys_TimerTicks.store(0, std::memory_order_relaxed);
}

void sys_TimerCallback(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    if (SysMgr.active.load() == 0) return;
    sys_TimerTicks.fetch_add(sys_Timer.increment, std::memory_order_relaxed);
    core_CallHook(core_Hooks.timerFill.load());
}

static void timer_Fire(void* user) {
    sys_TimerCallback(sys_Timer.id, 0, reinterpret_cast<uintptr_t>(user), 0, 0);
}

int sys_TimerStart() {
    if (sys_Timer.running) return 0;
    sys_Timer.resolutionMs = 1;
    // The first start time survives a stop and restart until sys_ClearTimer zeroes it.
    if (sys_Timer.startTime == 0) sys_Timer.startTime = sys_GetTickCount();
    const uint32_t period = SysMgr.timerPeriodMs != 0 ? SysMgr.timerPeriodMs : 33;
    if (plat_TimerStart(&sys_Timer.timer, period, timer_Fire,
                        reinterpret_cast<void*>(uintptr_t{sys_Timer.startTime})) != 0) {
        return -1;
    }
    sys_Timer.id = 1;
    sys_Timer.running = 1;
    return 0;
}

void sys_TimerStop() {
    if (!sys_Timer.running) return;
    plat_TimerStop(&sys_Timer.timer);
    sys_Timer.running = 0;
}

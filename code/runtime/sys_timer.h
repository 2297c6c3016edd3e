// The 33 ms periodic timer: while the window has the focus it advances the
// tick counter and refills the sound stream, on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/window/plat_time.h"

// Process lifetime: the timer block, zeroed after the window is created.
struct SysTimerBlock {
    uint32_t id;
    uint32_t resolutionMs;
    uint32_t increment;  // always 1
    uint32_t startTime;  // tick count at start, the callback's user word
    int32_t running;
    PlatTimer timer;
};
extern SysTimerBlock sys_Timer;
// Process lifetime too, written by the timer thread only; everyone else
// reads it.
extern std::atomic<uint32_t> sys_TimerTicks;

// Stops the timer, then sys_ClearTimer.
void sys_ResetTimer();
// The block and the tick counter back to their values at program start. A
// running timer is left as it is, its thread running and the words it reads
// untouched: stop it first to have them cleared.
void sys_ClearTimer();
void sys_TimerCallback(uint32_t timerId, uint32_t msg, uintptr_t user, uintptr_t dw1, uintptr_t dw2);
// Starts the periodic timer at SysMgr.timerPeriodMs; 0, or -1 when no thread.
int sys_TimerStart();
// Stops the timer and joins its thread, so nothing it calls runs afterwards.
void sys_TimerStop();

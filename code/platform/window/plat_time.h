// Time for the game: the tick count in 32-bit milliseconds (wrapping as the
// game expects), sleeping, and the periodic timer with its own thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

uint32_t plat_TickCount();
void plat_Sleep(uint32_t ms);

using PlatTimerFn = void (*)(void* user);

// A periodic timer: fn runs on the timer's own thread at absolute deadlines
// start + n x period, so it never drifts; after a stall it skips the missed
// periods instead of catching up in a burst.
struct PlatTimer {
    PlatTimer() = default;
    PlatTimer(const PlatTimer&) = delete;
    PlatTimer& operator=(const PlatTimer&) = delete;
    ~PlatTimer();
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopRequested = false;
    bool running = false;
};

// 0 on success, -1 when a thread cannot be started or the timer already runs.
int plat_TimerStart(PlatTimer* timer, uint32_t periodMs, PlatTimerFn fn, void* user);
// Stops the timer and waits for its thread: when it returns, fn is not running
// and will not run again. Called from fn itself it only asks the thread to end.
void plat_TimerStop(PlatTimer* timer);

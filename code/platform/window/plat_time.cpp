/*
 * Supplies millisecond ticks, sleeping and a periodic callback, all measured on clocks that
 * setting the system time doesn't move. A timer's thread waits on its condition variable until the
 * next deadline or a stop request. The stop flag is shared under the timer's lock, which is
 * released while the callback runs.
 */
#include "platform/window/plat_time.h"

#include <time.h>

#include <chrono>

uint32_t plat_TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // Wraps after about 49.7 days. Unsigned subtraction still gives the right interval: 5 -
    // 0xFFFFFFFB is 10.
    return static_cast<uint32_t>(ms);
}

void plat_Sleep(uint32_t ms) {
    timespec ts{};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps only
    // the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

static void timer_Run(PlatTimer* timer, uint32_t periodMs, PlatTimerFn fn, void* user) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    auto deadline = Clock::now() + period;
    std::unique_lock<std::mutex> hold(timer->lock);
    for (;;) {
        if (timer->wake.wait_until(hold, deadline, [timer] { return timer->stopRequested; })) return;
        // Released so that the callback, or another thread, can call plat_TimerStop without
        // deadlocking.
        hold.unlock();
        fn(user);
        hold.lock();
        deadline += period;
        const auto now = Clock::now();
        // With period 10 and deadline 100, a callback ending at 115 fires again at once for 110;
        // one ending at 125 moves the next deadline to 135.
        if (now >= deadline + period) deadline = now + period;
    }
}

int plat_TimerStart(PlatTimer* timer, uint32_t periodMs, PlatTimerFn fn, void* user) {
    if (timer->running || fn == nullptr || periodMs == 0) return -1;
    // Cleared before the thread exists, or a restarted timer would see the previous stop and end
    // immediately.
    timer->stopRequested = false;
    try {
        timer->thread = std::thread(timer_Run, timer, periodMs, fn, user);
    } catch (const std::system_error&) {
        return -1;
    }
    timer->running = true;
    return 0;
}

void plat_TimerStop(PlatTimer* timer) {
    if (!timer->running) return;
    {
        std::lock_guard<std::mutex> hold(timer->lock);
        timer->stopRequested = true;
    }
    timer->wake.notify_all();
    // A thread can't join itself, so a stop from within the callback detaches instead.
    if (timer->thread.get_id() == std::this_thread::get_id()) {
        timer->thread.detach();
    } else {
        timer->thread.join();
    }
    timer->running = false;
}

PlatTimer::~PlatTimer() { plat_TimerStop(this); }

// The core's calls up into the program. The core is the floor and knows no
// subsystem above it, so the program installs these at start-up
// (game_InstallCoreHooks); until then each call does nothing.
#pragma once

#include <atomic>
#include <cstdint>

using CoreHook = void (*)();
using CoreActivateHook = void (*)(int32_t active);
using CoreQueryHook = int32_t (*)();
using CoreTextHook = void (*)(const char* text);

struct CoreHooks {
    // The timer thread, after each tick: the sound output's refill. Read on
    // that thread, so installed atomically.
    std::atomic<CoreHook> timerFill{nullptr};
    // The window's destruction, after the timer has stopped and been joined:
    // the sound shutdown.
    CoreHook windowDestroyed = nullptr;
    // The application gaining (1) or losing (0) the foreground: the sound
    // output restored or suspended.
    CoreActivateHook appActivated = nullptr;
    // The error log closing at shutdown: the host's punt log.
    CoreHook errlogClosed = nullptr;
    // Whether the player wants force feedback (the front end's option);
    // none installed answers no.
    CoreQueryHook ffbEnabled = nullptr;
    // A fatal error of a subsystem that cannot include the program: the
    // program-error box and the end of the program. It does not return.
    CoreTextHook programError = nullptr;
};
// Process lifetime.
extern CoreHooks core_Hooks;
void core_ResetHooks();

inline void core_CallHook(CoreHook hook) {
    if (hook != nullptr) hook();
}
inline int32_t core_AskHook(CoreQueryHook hook) { return hook != nullptr ? hook() : 0; }

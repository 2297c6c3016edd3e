/*
 * Holds the one hook table and puts every entry back to no hook installed.
 */
#include "runtime/core_hooks.h"

CoreHooks core_Hooks;

void core_ResetHooks() {
    core_Hooks.timerFill.store(nullptr);
    core_Hooks.windowDestroyed = nullptr;
    core_Hooks.appActivated = nullptr;
    core_Hooks.errlogClosed = nullptr;
    core_Hooks.ffbEnabled = nullptr;
    core_Hooks.programError = nullptr;
}

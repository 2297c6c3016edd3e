// How the combat fake answers, for the program's tests.
#pragma once

#include <cstdint>

struct CombatFakeSetup {
    int32_t scoped = 0;  // the local player's weapon is not scoped
};
extern CombatFakeSetup combat_Fake;
// The setup and every combat word back to their values at program start.
void combat_ResetFake();

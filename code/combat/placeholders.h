// How the combat placeholders answer, for the runtime's tests. Goes away
// with the placeholders.
#pragma once

#include <cstdint>

struct CombatPlaceholderSetup {
    int32_t scoped = 0;  // the local player's weapon is not scoped
};
extern CombatPlaceholderSetup combat_Placeholder;
// The setup and every combat word back to their values at program start.
void combat_ResetPlaceholder();

// How the combat placeholders answer, for the runtime's tests. Goes away
// with the placeholders.
#pragma once

#include <cstdint>

struct CombatPlaceholderSetup {
    int32_t scoped = 0;  // the local player's weapon is not scoped
};
extern CombatPlaceholderSetup combat_Placeholder;

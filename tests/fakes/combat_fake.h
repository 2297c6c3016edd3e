// How the combat fake answers, for the program's tests.
#pragma once

#include <cstdint>

#include "combat/combat.h"

// Item ids are looked up in itemdef_Table as a test fills it; run-time
// object ids are handed out from 0 until objectIdLimit are taken, then -1.
constexpr int32_t kCombatFakeAmmoNames = 4;
struct CombatFakeSetup {
    int32_t scoped = 0;  // the local player's weapon is not scoped
    int32_t objectIdLimit = kItemObjectIds;
    // ammo_FindByName answers i + 1 for the name in slot i.
    const char* ammoNames[4] = {nullptr, nullptr, nullptr, nullptr};
};
extern CombatFakeSetup combat_Fake;
// The setup and every combat word back to their values at program start.
void combat_ResetFake();

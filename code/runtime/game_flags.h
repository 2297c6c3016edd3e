// The game-flags word: option bits that the mission start clears and the
// player's debug commands toggle.
#pragma once

#include <cstdint>

// Mission lifetime: cleared by the mission start.
extern uint32_t game_Flags;
// Back to the value at program start: no flag set.
void game_ResetFlags();

constexpr uint32_t kGameFlagWeaponEdit = 0x20;     // the movement keys move the current weapon's model
constexpr uint32_t kGameFlagInfiniteAmmo = 0x100;  // every ammunition count answers the maximum carry
constexpr uint32_t kGameFlagAiIgnoresPlayer = 0x800;  // the AI's sight and targets skip the local player
constexpr uint32_t kGameFlagDebugText = 0x8000;  // every text lookup answers "&"

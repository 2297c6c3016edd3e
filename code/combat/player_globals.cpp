// The local player's record and the words beside it.
#include <cstring>

#include "combat/player.h"

// Mission lifetime: the record and the words beside it.
LocalPlayer player_State;
LocalPlayerView player_Beside;
// Process lifetime: the kept block's current slot across a re-entry.
int32_t player_KeptSlot = -1;

void player_Reset() {
    std::memset(static_cast<void*>(&player_State), 0, sizeof(player_State));
    std::memset(static_cast<void*>(&player_Beside), 0, sizeof(player_Beside));
    player_Beside.scopedSlot = -1;
    player_KeptSlot = -1;
}

WeaponSlot* player_ArmedSlot(const DCB* object) {
    if (object == nullptr || object->weapon == nullptr || object->weapon->type == nullptr) return nullptr;
    return object->weapon;
}

WeaponSlot* player_BlockSlot(int32_t slot) {
    WeaponSet* set = player_State.weapons;
    if (set == nullptr || slot < 0 || slot >= kWeaponSlots) return nullptr;
    return &set->slots[slot];
}

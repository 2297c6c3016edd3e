// The combat words that the program reads and sets.
#include "combat/combat.h"

// Process lifetime: the item definitions, read at start-up.
ItemDef itemdef_Table[kItemDefMax];
int32_t itemdef_Count = 0;

// Mission lifetime: the local player.
DCB* player_LocalObject = nullptr;
int32_t player_BinocularsView = 0;
int32_t player_KeepWeapons = 0;
int32_t player_ViewFlag = 1;
int32_t item_ObjectIdsUsed = 0;
// Mission lifetime: the targetable rounds and the host's player count.
RoundTargetList round_TargetList;
int32_t mp_PlayerCount = 0;

void combat_Reset() {
    item_ResetTable();
    player_LocalObject = nullptr;
    player_BinocularsView = 0;
    player_KeepWeapons = 0;
    player_ViewFlag = 1;
    item_ObjectIdsUsed = 0;
    round_TargetList = RoundTargetList{};
    mp_PlayerCount = 0;
}

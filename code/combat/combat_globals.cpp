// The combat words that the program reads and sets.
#include "combat/combat.h"

#include "combat/charattr.h"

// Process lifetime: the item definitions, read at start-up.
ItemDef itemdef_Table[kItemDefMax];
int32_t itemdef_Count = 0;
// Process lifetime: the characters, read at start-up, and the host's
// switches.
CharAttr charattr_Table[kCharAttrSlots];
uint8_t charattr_Off[kCharAttrCodes];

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
    for (CharAttr& r : charattr_Table) r = CharAttr{};
    for (uint8_t& off : charattr_Off) off = 0;
    player_LocalObject = nullptr;
    player_BinocularsView = 0;
    player_KeepWeapons = 0;
    player_ViewFlag = 1;
    item_ObjectIdsUsed = 0;
    round_TargetList = RoundTargetList{};
    mp_PlayerCount = 0;
}

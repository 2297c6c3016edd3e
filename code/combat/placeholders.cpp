// Until the definitions are read, the table stays as it is and the entry
// points do nothing; an item id is looked up in the table as it stands, and
// run-time object ids are counted out. There is no local player; its mouse handler hands every
// button and wheel event to the bindings, and its weapon is never scoped.
#include "combat/combat.h"
#include "runtime/game/input_sample.h"
#include "runtime/sys_mouse.h"

int32_t player_IsScoped() { return 0; }

void player_MouseHandler(uint32_t event, uint32_t) {
    if (event != MOUSE_MOVE) input_MouseEventToBindings(event);
}

void powerup_FreeDefs() {}
void ammo_FreeDefs() {}
int32_t itemdef_Load(const char*, uint32_t) { return 1; }
void itemdef_LoadNames(const TextTable*) {}
void itemdef_LoadHitParams(const char*, uint32_t) {}
void wpnhandler_BindByName(const char*, ItemDef*) {}
void itemdef_ClearMissionFields() {}
void player_StepDisplayCounter() {}
void wpnslots_StepAll() {}
void player_SaveWeaponRecord() {}
void player_DropCurrentWeapon(DCB*, int32_t) {}

int32_t item_IndexOfId(uint32_t itemId) {
    for (int32_t i = 0; i < itemdef_Count && i < kItemDefMax; ++i)
        if (itemdef_Table[i].itemId == itemId) return i;
    return 0;
}

int32_t item_NewObjectId() { return item_ObjectIdsUsed < kItemObjectIds ? item_ObjectIdsUsed++ : -1; }

void powerup_Pickup(DCB*, DCB*) {}
int32_t ammo_FindByName(const char*) { return 0; }
void ammo_PlayImpactEffect(int32_t, int32_t, const FixVec*, DCB*) {}
void round_AddImpact(int32_t, const FixVec*, DCB*, int32_t) {}
void round_SpawnDebrisRound(const FixPose*, int32_t) {}

// Until the definitions are read, the table stays as it is and the entry
// points only record their calls. There is no local player unless a test
// makes one; its mouse handler hands every button and wheel event to the
// bindings, and its weapon is never scoped unless a test says so.
#include "combat/placeholders.h"

#include "combat/combat.h"
#include "runtime/game/input_sample.h"
#include "runtime/game/placeholders.h"
#include "runtime/sys_mouse.h"

ItemDef itemdef_Table[kItemDefMax];
int32_t itemdef_Count = 0;
DCB* player_LocalObject = nullptr;
int32_t player_BinocularsView = 0;
CombatPlaceholderSetup combat_Placeholder;
int32_t player_KeepWeapons = 0;
int32_t player_ViewFlag = 1;

void combat_ResetPlaceholder() {
    combat_Placeholder = CombatPlaceholderSetup{};
    player_LocalObject = nullptr;
    player_BinocularsView = 0;
    player_KeepWeapons = 0;
    player_ViewFlag = 1;
}

int32_t player_IsScoped() { return combat_Placeholder.scoped; }

void player_MouseHandler(uint32_t event, uint32_t) {
    if (event != MOUSE_MOVE) input_MouseEventToBindings(event);
}

void charattr_Load() { placeholder_Record("charattr_Load"); }
void powerup_FreeDefs() { placeholder_Record("powerup_FreeDefs"); }
void ammo_FreeDefs() { placeholder_Record("ammo_FreeDefs"); }

int32_t itemdef_Load(const char* fileName, uint32_t key) {
    placeholder_Record("itemdef_Load(%s,%08X)", fileName, key);
    return 1;
}

void itemdef_LoadNames(const TextTable*) { placeholder_Record("itemdef_LoadNames"); }

void itemdef_LoadHitParams(const char* fileName, uint32_t key) {
    placeholder_Record("itemdef_LoadHitParams(%s,%08X)", fileName, key);
}

void wpnhandler_BindByName(const char* name, ItemDef*) {
    placeholder_Record("wpnhandler_BindByName(%s)", name);
}

void itemdef_ClearMissionFields() { placeholder_Record("itemdef_ClearMissionFields"); }
void player_StepDisplayCounter() { placeholder_Record("player_StepDisplayCounter"); }
void wpnslots_StepAll() { placeholder_Record("wpnslots_StepAll"); }
void player_SaveWeaponRecord() { placeholder_Record("player_SaveWeaponRecord"); }
void player_DropCurrentWeapon(DCB* object, int32_t flag) {
    placeholder_Record("player_DropCurrentWeapon(%i,%i)", dcb_GetIndex(object), flag);
}

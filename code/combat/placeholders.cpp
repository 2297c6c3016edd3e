// Until the definitions are read, the table stays as it is and the entry
// points only record their calls. There is no local player unless a test
// makes one; its mouse handler hands every button and wheel event to the
// bindings, and its weapon is never scoped unless a test says so.
#include "combat/placeholders.h"

#include "combat/combat.h"
#include "runtime/input_sample.h"
#include "runtime/placeholders.h"
#include "runtime/sys_mouse.h"

ItemDef itemdef_Table[kItemDefMax];
int32_t itemdef_Count = 0;
DCB* player_LocalObject = nullptr;
int32_t player_BinocularsView = 0;
CombatPlaceholderSetup combat_Placeholder;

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

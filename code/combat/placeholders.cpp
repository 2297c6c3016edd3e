// Until the definitions are read, the table stays as it is and the entry
// points only record their calls.
#include "runtime/placeholders.h"
#include "combat/combat.h"

ItemDef itemdef_Table[kItemDefMax];
int32_t itemdef_Count = 0;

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

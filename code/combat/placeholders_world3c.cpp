// Until the mounted weapons exist manning a gun only links the two.
// An emplacement names no weapon, every gun is ready and a weapon type has no
// kind word.
#include "combat/combat.h"
#include "world/dcb.h"

int32_t ewep_Mount(DCB* person, DCB* gun, int32_t, int32_t) {
    if (person == nullptr || gun == nullptr) return 0;
    person->vehicle = gun;
    gun->carrier = dcb_MakeRef(person);
    return 1;
}

void ewep_GiveWeapon(DCB*, DCB*) {}
void ewep_ClearReload(DCB*) {}
const char* itemdef_GetWeaponName(const ItemDef*) { return ""; }
int16_t wpn_GetKindWord(const WeaponType*) { return 0; }

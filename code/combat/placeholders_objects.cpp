// Until the rounds' line tests exist every line of fire is clear; one hit
// record serves; a dismount clears the two links.
#include "combat/combat.h"

int32_t los_CheckLineOfFireNoTerrain(DCB*, const FixVec*, DCB*, const FixVec*) { return 1; }


int32_t ewep_Dismount(DCB* person, DCB* gun) {
    if (person != nullptr) person->vehicle = nullptr;
    if (gun != nullptr) gun->carrier = DcbRef{};
    return 1;
}


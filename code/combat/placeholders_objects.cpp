// Until the mounted weapons exist a dismount only clears the two links.
#include "combat/combat.h"

int32_t ewep_Dismount(DCB* person, DCB* gun) {
    if (person != nullptr) person->vehicle = nullptr;
    if (gun != nullptr) gun->carrier = DcbRef{};
    return 1;
}


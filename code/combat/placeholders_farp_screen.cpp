// Until the FARP's re-arming screen exists it is never open.
// On its own, so that a fake can answer for it.
#include "combat/combat.h"

int32_t farp_IsScreenOpen() { return 0; }

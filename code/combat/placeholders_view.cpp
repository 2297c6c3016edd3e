// Until the local player exists its first-person weapon draws
// nothing. On its own, so that a fake can record it.
#include "combat/combat.h"

void player_DrawViewWeapon() {}

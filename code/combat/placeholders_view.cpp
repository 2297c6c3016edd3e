// Until the local player exists its first-person weapon and sight overlays
// draw nothing. On their own, so that a fake can record them.
#include "combat/combat.h"

void player_DrawViewWeapon() {}
void player_DrawWeaponOverlays() {}

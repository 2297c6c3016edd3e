// Stand-ins for the local player until it is built.
#include "combat/player.h"

void player_DrawViewWeaponScaled(float) {}

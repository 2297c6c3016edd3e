// Stand-ins for the local player until it is built.
#include "combat/player.h"

void player_DrawViewWeapon() {}
void player_DrawViewWeaponScaled(float) {}
int32_t player_HandleCommand(int32_t, int32_t, int32_t, int32_t, uint32_t) { return 0; }
void player_ApplyMovement() {}

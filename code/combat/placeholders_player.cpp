// Stand-ins for the local player until it is built.
#include "combat/player.h"

void player_DrawViewWeapon() {}
void player_DrawViewWeaponScaled(float) {}
int32_t player_DropWeapon(DCB*) { return 0; }
int32_t player_PickUpWeapon(DCB*, DCB*) { return 0; }
int32_t player_CanDrawWeapon(const DCB*) { return 0; }
void player_SetGoalTarget(DCB*) {}
DCB* player_FindNearestTeamGoal() { return nullptr; }
DCB* player_FindNearestTeamFlag() { return nullptr; }
void player_OnMouse(uint32_t, uint32_t) {}
void player_InitDroppedWeaponDef(ItemDef*) {}
int32_t player_HandleCommand(int32_t, int32_t, int32_t, int32_t, uint32_t) { return 0; }
void player_ApplyMovement() {}

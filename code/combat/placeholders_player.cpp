// Stand-ins for the local player until it is built.
#include "combat/player.h"

void player_DrawViewWeaponScaled(float) {}
void player_ToggleZoom() {}
void player_BeginViewTransition(ViewTransition*, int32_t, const int32_t*, const int32_t*) {}
void player_StepViewTransition(ViewTransition*) {}
void player_MoveWeaponModel(int32_t) {}
void player_SetBinocularJitter() {}
int32_t player_DropWeapon(DCB*) { return 0; }
int32_t player_PickUpWeapon(DCB*, DCB*) { return 0; }
int32_t player_CanDrawWeapon(const DCB*) { return 0; }
void player_SetGoalTarget(DCB*) {}
DCB* player_FindNearestTeamGoal() { return nullptr; }
DCB* player_FindNearestTeamFlag() { return nullptr; }
void player_OnMouse(uint32_t, uint32_t) {}
void player_InitDroppedWeaponDef(ItemDef*) {}

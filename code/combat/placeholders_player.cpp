// Stand-ins for the local player until it is built.
#include "combat/player.h"

#include <cstring>

LocalPlayer player_State;
LocalPlayerView player_Beside;

void player_Reset() {
    std::memset(static_cast<void*>(&player_State), 0, sizeof(player_State));
    std::memset(static_cast<void*>(&player_Beside), 0, sizeof(player_Beside));
}

int32_t player_initPlayer() { return 0; }
void player_LoadClientCharacterModels() {}
int32_t player_SelectWeaponSlot(int32_t) { return 0; }
void player_SelectWeaponCategory(int32_t) {}
void player_SetCurrentWeapon(int32_t) {}
void player_DrawViewWeapon() {}
void player_DrawViewWeaponScaled(float) {}
void player_DrawWeaponOverlays() {}
int32_t player_IsSighted() { return 0; }
int32_t player_IsReloading() { return 0; }
void player_ToggleZoom() {}
void player_BeginViewTransition(ViewTransition*, int32_t, const int32_t*, const int32_t*) {}
void player_StepViewTransition(ViewTransition*) {}
void player_MoveWeaponModel(int32_t) {}
void player_SetBinocularJitter() {}
int32_t player_DropWeapon(DCB*) { return 0; }
int32_t player_PickUpWeapon(DCB*, DCB*) { return 0; }
int32_t player_CanDrawWeapon(const DCB*) { return 0; }
void player_RestockWeapons() {}
void player_KeepWeaponBlock() {}
void player_SetGoalTarget(DCB*) {}
DCB* player_FindNearestTeamGoal() { return nullptr; }
DCB* player_FindNearestTeamFlag() { return nullptr; }
void player_OnMouse(uint32_t, uint32_t) {}
void player_InitDroppedWeaponDef(ItemDef*) {}

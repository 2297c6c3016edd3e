// The HUD's part of the mission load until the HUD exists: nothing to load.
#include "hud/hud.h"

void hud_SetFriendlyTagMode(int32_t) {}
void hud_LoadDefs() {}
void hud_CreateTargets() {}
void hud_LoadResources() {}
void hud_FindMfdNodes() {}
void cmap_Reset() {}
void overlay_MakeMissionTitle() {}

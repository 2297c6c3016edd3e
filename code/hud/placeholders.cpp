// Until the HUD exists its entry points do nothing.
#include "hud/hud.h"

#include "gfx/font.h"

void hud_SetVisibility(int32_t) {}
void hud_ToggleVisibility() {}

void overlay_SetInfoPage(int32_t) {}
void overlay_SetStatsSide(int32_t) {}
void overlay_ToggleStats() {}
void overlay_WriteStatsFile() {}
void hud_ReleaseImages() {}
void hud_ReleaseTargets() {}
void hud_ResetState() {}
void overlay_ReleaseMissionTitle() {}
void cmap_ReleaseSurfaces() {}
int32_t hud_LoadIcon(const char*) { return 0; }

// Until the HUD loads its own fonts the small one is the game's normal font.
const FontRecord* hud_SmallFont() { return &game_Fonts[0]; }

// Until the HUD exists its entry points do nothing; no area edge has been
// set.
#include "hud/hud.h"

void hud_SetVisibility(int32_t) {}
void hud_ToggleVisibility() {}

void overlay_GetAreaEdge(int32_t, int32_t* a, int32_t* b) {
    *a = 0;
    *b = 0;
}

void overlay_SetInfoPage(int32_t) {}
void overlay_SetStatsSide(int32_t) {}
void overlay_ToggleStats() {}
void overlay_WriteStatsFile() {}
void hud_ReleaseImages() {}
void hud_ReleaseTargets() {}
void hud_ResetState() {}
void overlay_ReleaseMissionTitle() {}
void cmap_ReleaseSurfaces() {}

void canvas_DrawText(Canvas*, int32_t, int32_t, int32_t, const char*, const HudFont*, uint32_t, uint32_t) {}
const HudFont* hud_SmallFont() { return nullptr; }

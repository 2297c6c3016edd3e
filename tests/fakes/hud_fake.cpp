// The HUD's entry points as the program's tests watch them: each records its
// call; the edge table is the one a test sets.
#include "fakes/hud_fake.h"

#include "fakes/fake_log.h"
#include "hud/hud.h"

HudFakeSetup hud_Fake;

void hud_ResetFake() {
    hud_Fake = HudFakeSetup{};
    hud_Reset();
}

void hud_SetVisibility(int32_t flags) { fake_Record("hud_SetVisibility(%i)", flags); }
void hud_ToggleVisibility() { fake_Record("hud_ToggleVisibility"); }
void hud_SetDeclutterLevel(int32_t level) { fake_Record("hud_SetDeclutterLevel(%i)", level); }

void canvas_ResetClip(Canvas* canvas) {
    fake_Record("canvas_ResetClip(%ix%i)", canvas->width, canvas->height);
}

// As the canvas scales, so that texts land where the game puts them.
void canvas_VirtualToScreen(const Canvas* canvas, int32_t* x, int32_t* y) {
    *x = (canvas->width * *x + 384) / 1024;
    *y = (canvas->height * *y + 384) / 768;
}

void overlay_GetAreaEdge(int32_t n, int32_t* a, int32_t* b) {
    const int32_t edge = n >= 0 && n < kOverlayAreaEdges ? hud_Fake.areaEdges[n] : 0;
    *a = edge;
    *b = edge;
}

void overlay_SetInfoPage(int32_t step) { fake_Record("overlay_SetInfoPage(%i)", step); }
void overlay_SetStatsSide(int32_t side) { fake_Record("overlay_SetStatsSide(%i)", side); }
void overlay_ToggleStats() { fake_Record("overlay_ToggleStats"); }
void overlay_WriteStatsFile() { fake_Record("overlay_WriteStatsFile"); }
void hud_ReleaseImages() { fake_Record("hud_ReleaseImages"); }
void hud_ReleaseTargets() { fake_Record("hud_ReleaseTargets"); }
void hud_ResetState() { fake_Record("hud_ResetState"); }
void overlay_ReleaseMissionTitle() { fake_Record("overlay_ReleaseMissionTitle"); }
void cmap_ReleaseSurfaces() { fake_Record("cmap_ReleaseSurfaces"); }
int32_t hud_LoadIcon(const char* fileName) {
    fake_Record("hud_LoadIcon(%s)", fileName);
    return hud_Fake.icon;
}

// Until the HUD exists its words live here and its entry points only record
// their calls; the edge table is the one a test sets.
#include "hud/placeholders.h"

#include "hud/hud.h"
#include "runtime/game/placeholders.h"

namespace {

constexpr uint32_t kHudColours[kOverlayHudColours] = {0xFFFFFFFFu, 0xFF00FF00u, 0xFF7FFF7Fu,
                                                      0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF7F00u};
constexpr int32_t kZoomOne = 0x10000;

}  // namespace

Canvas canvas_Main;
int32_t overlay_HelpShown = 0;
uint32_t overlay_TextColour = 0xFFFFFFFFu;
int32_t cmap_Open = 0;
int32_t overlay_EscapePrompt = 0;
int32_t overlay_RecentMessages = 0;
int32_t overlay_ScoreShown = 0;
int32_t overlay_EmoteMenu = 0;
int32_t overlay_Briefing = 0;
int32_t overlay_ObjectivesTimer = 0;
int32_t overlay_FriendlyTags = 0;
int32_t overlay_HostListMode = 0;
int32_t overlay_MapMode = 0;
int32_t overlay_MapMode2 = 0;
int32_t overlay_RestartClears = 0;
uint32_t overlay_HudColours[kOverlayHudColours] = {kHudColours[0], kHudColours[1], kHudColours[2],
                                                   kHudColours[3], kHudColours[4], kHudColours[5]};
int32_t overlay_HudColourIndex = 0;
uint32_t overlay_HudColour = kHudColours[0];
int32_t hud_RadarZoom = kZoomOne;
int32_t cmap_MapZoom = kZoomOne;
HudPlaceholderSetup hud_Placeholder;

void hud_ResetPlaceholder() {
    hud_Placeholder = HudPlaceholderSetup{};
    overlay_HelpShown = 0;
    overlay_TextColour = 0xFFFFFFFFu;
    cmap_Open = 0;
    overlay_EscapePrompt = 0;
    overlay_RecentMessages = 0;
    overlay_ScoreShown = 0;
    overlay_EmoteMenu = 0;
    overlay_Briefing = 0;
    overlay_ObjectivesTimer = 0;
    overlay_FriendlyTags = 0;
    overlay_HostListMode = 0;
    overlay_MapMode = 0;
    overlay_MapMode2 = 0;
    overlay_RestartClears = 0;
    for (int32_t i = 0; i < kOverlayHudColours; ++i) overlay_HudColours[i] = kHudColours[i];
    overlay_HudColourIndex = 0;
    overlay_HudColour = kHudColours[0];
    hud_RadarZoom = kZoomOne;
    cmap_MapZoom = kZoomOne;
}

void hud_SetVisibility(int32_t flags) { placeholder_Record("hud_SetVisibility(%i)", flags); }
void hud_ToggleVisibility() { placeholder_Record("hud_ToggleVisibility"); }

void canvas_ResetClip(Canvas* canvas) {
    placeholder_Record("canvas_ResetClip(%ix%i)", canvas->width, canvas->height);
}

void overlay_GetAreaEdge(int32_t n, int32_t* a, int32_t* b) {
    const int32_t edge = n >= 0 && n < kOverlayAreaEdges ? hud_Placeholder.areaEdges[n] : 0;
    *a = edge;
    *b = edge;
}

void overlay_SetInfoPage(int32_t step) { placeholder_Record("overlay_SetInfoPage(%i)", step); }
void overlay_SetStatsSide(int32_t side) { placeholder_Record("overlay_SetStatsSide(%i)", side); }
void overlay_ToggleStats() { placeholder_Record("overlay_ToggleStats"); }
void overlay_WriteStatsFile() { placeholder_Record("overlay_WriteStatsFile"); }
void hud_ReleaseImages() { placeholder_Record("hud_ReleaseImages"); }
void hud_ReleaseTargets() { placeholder_Record("hud_ReleaseTargets"); }
void hud_ResetState() { placeholder_Record("hud_ResetState"); }
void overlay_ReleaseMissionTitle() { placeholder_Record("overlay_ReleaseMissionTitle"); }
void cmap_ReleaseSurfaces() { placeholder_Record("cmap_ReleaseSurfaces"); }

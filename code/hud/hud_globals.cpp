// The HUD's words that the program reads and sets.
#include "hud/hud.h"

#include "combat/player.h"
#include "hud/worldmark.h"

namespace {

// Defines the HUD's shared state as plain globals and puts it back to its start values in one
// call. The constants here feed both the initialisers and hud_Reset, so a changed colour or zoom
// stays the same in both. Each colour carries its alpha in the top byte, 0xFF being opaque.
constexpr uint32_t kHudColours[kOverlayHudColours] = {0xFFFFFFFFu, 0xFF00FF00u, 0xFF7FFF7Fu,
                                                      0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF7F00u};
// 1.0 in 16.16 fixed point: 0x10000 is 65536, so a zoom of 1.5 would be 0x18000.
constexpr int32_t kZoomOne = 0x10000;

}  // namespace

// Process lifetime: the main canvas, sized by the display mode.
Canvas canvas_Main;

// Mission lifetime: the overlay's switches, colours and zooms.
int32_t overlay_HelpShown = 0;
uint8_t view_Requests[kViewRequests] = {};
int32_t view_Flags[2] = {};
// An alias, not a copy: a write here changes player_State.flashRed itself, so hud_Reset clears the
// player's flash too.
int32_t& hud_FlashLevel = player_State.flashRed;
DCB* hud_KeptObject = nullptr;
int32_t hud_ShakeAmount = 0;
int32_t hud_ShakeStrength = 0;
int32_t overlay_LastFlag = 0;
uint32_t overlay_TextColour = 0xFFFFFFFFu;
int32_t cmap_Open = 0;
int32_t cmap_Tab = 0;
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
// Holds a colour value of its own, so changing overlay_HudColourIndex or the table does not update
// it.
uint32_t overlay_HudColour = kHudColours[0];
int32_t hud_RadarZoom = kZoomOne;
int32_t cmap_MapZoom = kZoomOne;
uint8_t hud_StateByte = 0;
HudTextPlaces hud_TextPlaces;

// Repeats the initialisers above by hand; a word added there needs its line here too, or it keeps
// its old value through a reset.
void hud_Reset() {
    // Width and height drop to 0, so the canvas must be sized again before drawing: until then
    // virtual points scale to pixel 0 and the message rows have a step of 0.
    canvas_Main = Canvas{};
    overlay_HelpShown = 0;
    for (uint8_t& r : view_Requests) r = 0;
    view_Flags[0] = view_Flags[1] = 0;
    hud_FlashLevel = 0;
    // Only forgets the pointer; the object itself is not released.
    hud_KeptObject = nullptr;
    hud_ShakeAmount = 0;
    hud_ShakeStrength = 0;
    overlay_LastFlag = 0;
    overlay_TextColour = 0xFFFFFFFFu;
    cmap_Open = 0;
    cmap_Tab = 0;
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
    hud_StateByte = 0;
    hud_TextPlaces = HudTextPlaces{};
    // The projection is defined in its own file, so its reset is called rather than written out
    // here.
    hud_ResetProjection();
}

// HUD, maps and in-game screens: what the program shell uses of them.
#pragma once

#include <cstdint>

#include "hud/canvas.h"

struct DCB;
struct FixVec;
// The hit-direction mark toward the source of incoming fire (strength
// 0..255).
void hud_AddHitIndicator(DCB* source, const FixVec* sourcePos, int32_t strength);

// 0 hides the HUD ("/NOHUD"), 3 shows it.
void hud_SetVisibility(int32_t flags);
// Flips the HUD between hidden and shown.
void hud_ToggleVisibility();
// The HUD elements shown at declutter level 0..3.
void hud_SetDeclutterLevel(int32_t level);
// The draw frame's HUD, and every in-game overlay after the scene's world.
void hud_Draw();
void overlay_DrawAll();
// 1 while the HUD is hidden; the message lines alone (over the view of a
// dead player in multiplayer): the three newest wrapped lines of the chat
// and of the game messages, each channel downward from its place (1024 x
// 768 virtual), a row of canvas width x 12 / 640 pixels apart, in the bold
// font; chat lines fade out over their last 186 steps. Nothing once both
// channels' newest lines have faded.
int32_t hud_IsHidden();
void hud_DrawMessageLines();
// Mission lifetime: where the two channels' first lines stand until the HUD
// definitions place them (HUDCHATTEXT, HUDSYSTEXT).
struct HudPoint {
    int32_t x, y;
};
struct HudTextPlaces {
    HudPoint chat = {20, 560};
    HudPoint system = {20, 48};
};
extern HudTextPlaces hud_TextPlaces;

// The view's three one-shot requests and the pair of view flags the local
// player's turning step makes of them: the first request sets (0, 1), the
// second (1, 0), the third (0, 0).
constexpr int32_t kViewRequests = 3;
extern uint8_t view_Requests[kViewRequests];
extern int32_t view_Flags[2];

// Overlay flags and colours the shell reads: the help screen is shown
// (command 9 flips it); the colour of overlay texts.
extern int32_t overlay_HelpShown;
// The screen flash (0..255) that hits raise, the shake amount and strength
// a hit on the local player sets, and the overlay dispatcher's last flag
// (no capture request while it is set).
extern int32_t& hud_FlashLevel;  // the local player's red flash (player_State)
extern int32_t hud_ShakeAmount;
extern int32_t hud_ShakeStrength;
extern int32_t overlay_LastFlag;
extern uint32_t overlay_TextColour;
// 1 while the command map is open: the mouse then belongs to the map.
extern int32_t cmap_Open;
// The open command map's mouse handling of a move (1) or a left press (2).
void cmap_OnMouse(uint32_t event);
// The command map's tab (0 the map, 4 the mission, up to 5), set through
// cmap_SetTab.
extern int32_t cmap_Tab;
void cmap_SetTab(int32_t tab);
// The tactical map drawn into a screen rectangle (pixels), showing the
// world rectangle of that centre and half sizes (16.16).
struct TacmapView {
    int32_t left, top, right, bottom;
    int32_t centreX, centreY, halfX, halfY;
};
void tacmap_DrawOverlay(const TacmapView* view);
// The tactical map over the whole screen (overlay_MapMode 1 and 2, 2 its
// full mode in place of the world).
void tacmap_DrawFullScreen();

// The overlays the system commands and prompt keys open and close: the
// escape prompt, the recent messages, the score display, the emote menu,
// the briefing word (2: the briefing is shown), the objectives timer (255
// full, faded by the overlay), the friendly-tag mode 0..2, the host list
// mode, the two map-mode words, and a flag that the in-place restart
// clears.
extern int32_t overlay_EscapePrompt;
extern int32_t overlay_RecentMessages;
extern int32_t overlay_ScoreShown;
extern int32_t overlay_EmoteMenu;
extern int32_t overlay_Briefing;
constexpr int32_t kOverlayBriefingShown = 2;
extern int32_t overlay_ObjectivesTimer;
extern int32_t overlay_FriendlyTags;
extern int32_t overlay_HostListMode;
extern int32_t overlay_MapMode;
extern int32_t overlay_MapMode2;
extern int32_t overlay_RestartClears;
// The six HUD colours, the index of the current one and the current colour.
constexpr int32_t kOverlayHudColours = 6;
extern uint32_t overlay_HudColours[kOverlayHudColours];
extern int32_t overlay_HudColourIndex;
extern uint32_t overlay_HudColour;
// The radar's and the map's zoom, 16.16.
extern int32_t hud_RadarZoom;
extern int32_t cmap_MapZoom;

// Entry n of the five-word edge table, into both out-parameters; the
// message lines take entries 2 and 1 (chat) and 4 and 3 (messages) as their
// areas' right and left edges.
constexpr int32_t kOverlayAreaEdges = 5;
void overlay_GetAreaEdge(int32_t n, int32_t* a, int32_t* b);
// The information panel's page (0 resets); the statistics page 0 or 1,
// flipping the statistics display, and writing the statistics file.
void overlay_SetInfoPage(int32_t step);
void overlay_SetStatsSide(int32_t side);
void overlay_ToggleStats();
void overlay_WriteStatsFile();

// What a mission's end releases: the HUD's images and render targets, its
// state, the mission title's textures and the command map's two surfaces.
void hud_ReleaseImages();
void hud_ReleaseTargets();
void hud_ResetState();
// Mission lifetime: the object the HUD keeps in view; a destroy of it
// clears it.
extern DCB* hud_KeptObject;
void overlay_ReleaseMissionTitle();
void cmap_ReleaseSurfaces();

// Every HUD word back to its value at program start.
void hud_Reset();

// An image file as a HUD icon: its icon slot, 0 when none was made.
int32_t hud_LoadIcon(const char* fileName);

// The small HUD font, in which the status texts are drawn.
const FontRecord* hud_SmallFont();

// The mission load's calls of the HUD: the friendly-tag mode, the HUD
// definitions, render targets and resources, the cockpit display nodes,
// the command map's reset, the mission title card.
void hud_SetFriendlyTagMode(int32_t mode);
void hud_LoadDefs();
void hud_CreateTargets();
void hud_LoadResources();
void hud_FindMfdNodes();
void cmap_Reset();
void overlay_MakeMissionTitle();

// What the mission's actions set of the HUD and the overlays: a cockpit
// panel flag, light element 0..3 on or off, the HUD mode word; a directive
// line (kind 1 win, 0 lose), an objective text, the directive message of
// win (1) or lose (0) condition n when show is not 0.
void hud_SetPanelFlag(int32_t flag, int32_t value);
void hud_SetLightElement(int32_t element, int32_t on);
void hud_SetMode(int32_t mode);
void overlay_ShowDirective(const char* text, int32_t kind);
void overlay_SetObjectiveText(const char* text, int32_t kind);
void overlay_DirectiveMessage(int32_t n, int32_t kind, int32_t show);
// Mission lifetime: the HUD state byte; the mission's triggers test its bit 0.
extern uint8_t hud_StateByte;

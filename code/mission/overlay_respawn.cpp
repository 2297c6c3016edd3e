// The multiplayer respawn screen over a dead player's view.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "combat/combat.h"
#include "gfx/font.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/overlay.h"
#include "runtime/game/gameloop.h"
#include "runtime/text.h"
#include "session/session.h"
#include "world/dcb.h"
#include "world/dcb_effects.h"

namespace {

// Draws the respawn screen each time it is called, from the timers, the spawn points and the
// frames since the player's death. Timers come first and need no player object; the map needs
// spawn points, a player and 60 elapsed frames. overlay_RespawnMapArea is pure arithmetic that
// turns the elapsed frames into the world rectangle handed to the tactical map.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr int32_t kMapDelayFrames = 60;
constexpr int32_t kMapZoomFrames = 60;
constexpr int32_t kTeamBlue = 1, kTeamRed = 2;

// Centred on a point of the virtual screen.
void respawn_Text(int32_t x, int32_t y, const char* text, int32_t font, uint32_t colour) {
    font_DrawVirtualCenter(&game_Fonts[font], x, y, text, colour, 0);
}

// A timer's label and its seconds; nothing while it is 0.
void respawn_Timer(int32_t seconds, int32_t y, const char* label) {
    if (seconds == 0) return;
    char value[16];
    std::snprintf(value, sizeof value, "%i", static_cast<int>(seconds));
    respawn_Text(920, y, label, 1, kWhite);
    respawn_Text(920, y + 20, value, 3, kWhite);
}

}  // namespace

void overlay_RespawnMapArea(int32_t framesSinceDeath, int32_t playerX, int32_t playerY, int32_t minX,
                            int32_t minY, int32_t maxX, int32_t maxY, int32_t* centreX, int32_t* centreY,
                            int32_t* halfX, int32_t* halfY) {
    // Clamped, so the view holds still before frame 60 and after frame 120. At frame 90 t is 0.5:
    // k is about 0.707, leaving the centre some 29% of the way to the area, and grow is 0.375 of
    // the area's half size.
    const double t = std::clamp(static_cast<double>(framesSinceDeath - kMapDelayFrames) / kMapZoomFrames, 0.0, 1.0);
    const double k = std::cos(t * 1.570795);
    const double grow = (t * t + t) / 2.0;
    // In doubles: the sums of two 16.16 coordinates pass 32 bits.
    const double areaX = (static_cast<double>(minX) + maxX) / 2.0, areaY = (static_cast<double>(minY) + maxY) / 2.0;
    *centreX = static_cast<int32_t>(playerX * k + areaX * (1.0 - k));
    *centreY = static_cast<int32_t>(playerY * k + areaY * (1.0 - k));
    *halfX = static_cast<int32_t>((static_cast<double>(maxX) - minX) / 2.0 * grow);
    *halfY = static_cast<int32_t>((static_cast<double>(maxY) - minY) / 2.0 * grow);
}

void overlay_DrawRespawnScreen() {
    if (mp_MissionOver) return;
    stdbox_Draw(&canvas_Main, 820, 96, 1020, 720, nullptr, 255);
    respawn_Timer(client_GetPenaltyTimer(), 160, text_Get("Overlays", "STROVER_PENALTYTIMER"));
    respawn_Timer(client_GetPspRespawnTimer(), 260, "PSP Respawn in:");
    // The medic timer shows only while player_ReviveWord is 0.
    if (player_ReviveWord == 0) respawn_Timer(client_GetMedicTimer(), 360, text_Get("Overlays", "STROVER_MEDICTIMER"));
    // Without spawn points there is no area to zoom to, so the prompt gets its own small box and
    // the map is skipped.
    if (!dcb_HasSpawnPoints()) {
        stdbox_Draw(&canvas_Main, 252, 640, 772, 710, nullptr, 255);
        respawn_Text(512, 660, text_Get("Overlays", "STROVER_RESPAWN"), 3, kGreen);
        return;
    }
    const DCB* player = player_LocalObject;
    if (player == nullptr) return;
    const int32_t since = gameloop_FrameCount - player->deathFrame;
    // Until then only the timers are on screen.
    if (since < kMapDelayFrames) return;
    stdbox_Draw(&canvas_Main, 212, 96, 812, 740, nullptr, 255);
    FixVec min{}, max{};
    dcb_GetSpawnPointBounds(&min, &max);
    // Starts with the box's corners in virtual units. The two calls below turn them into canvas
    // pixels in place, and the centre and half sizes are filled last, in world units.
    TacmapView view{212, 96, 812, 740, 0, 0, 0, 0};
    canvas_VirtualToScreen(&canvas_Main, &view.left, &view.top);
    canvas_VirtualToScreen(&canvas_Main, &view.right, &view.bottom);
    overlay_RespawnMapArea(since, player->pos.x, player->pos.y, min.x, min.y, max.x, max.y, &view.centreX,
                           &view.centreY, &view.halfX, &view.halfY);
    tacmap_DrawOverlay(&view);
    respawn_Text(512, 632, text_Get("Overlays", "STROVER_RESPAWN"), 3, kWhite);
    // A player on any other team gets the prompt without a side line.
    if (player->team == kTeamBlue) respawn_Text(512, 672, text_Get("Overlays", "STROVER_RESPAWNBLUE"), 3, kWhite);
    if (player->team == kTeamRed) respawn_Text(512, 672, text_Get("Overlays", "STROVER_RESPAWNRED"), 3, kWhite);
}

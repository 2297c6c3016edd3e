// The draw frame's neighbours recording their calls (frame_neighbours_fake.h).
#include "fakes/frame_neighbours_fake.h"

#include <cstdio>

#include "ai/ai.h"
#include "combat/combat.h"
#include "combat/player.h"
#include "frontend/frontend.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "particles/particles.h"
#include "render/render.h"
#include "session/session.h"
#include "world/view.h"
#include "world/world.h"

// Lets a test check the order of a frame's passes: each drawing call appends its text to
// framefake_Log, and the state queries answer from framefake_Setup. A test sets the state, runs a
// frame and compares the log, with framefake_Reset between cases. player_IsScoped is also defined
// in combat_fake.cpp, so one program cannot link both.
FrameFakeSetup framefake_Setup;
std::vector<std::string> framefake_Log;

void framefake_Reset() {
    framefake_Setup = FrameFakeSetup{};
    framefake_Log.clear();
}

namespace {
void record(const char* call) { framefake_Log.emplace_back(call); }
template <typename... Args>
void recordf(const char* format, Args... args) {
    // Holds 95 characters and the terminator; snprintf cuts a longer line instead of overrunning.
    char call[96];
    std::snprintf(call, sizeof call, format, args...);
    framefake_Log.emplace_back(call);
}
}  // namespace

// The world renderer.
int32_t optics_IsActive() { return framefake_Setup.opticsActive; }
void render_DrawWorld() { record("render_DrawWorld"); }
// The colour is padded to eight upper-case hex digits, so 0xFF00 with blend 1 is logged as
// render_DrawScreenTint(0000FF00,1).
void render_DrawScreenTint(uint32_t colour, int32_t blend) { recordf("render_DrawScreenTint(%08X,%i)", colour, blend); }
void optics_DrawNightView(int32_t scoped, int32_t sighted, int32_t binocular) {
    recordf("optics_DrawNightView(%i,%i,%i)", scoped, sighted, binocular);
}
void optics_StartScopePass() { record("optics_StartScopePass"); }
void optics_PrepareView(int32_t binocular, int32_t scoped, int32_t sighted, int32_t nightChanged) {
    // The binocular flag comes first here but last in optics_DrawNightView, and the log keeps each
    // function's own order, so expected lines for the two cannot be copied from one another.
    recordf("optics_PrepareView(%i,%i,%i,%i)", binocular, scoped, sighted, nightChanged);
}
// Like the other state queries, this leaves no line, so a frame may ask any number of times
// without changing the expected log.
int32_t optics_ScopeRenders() { return framefake_Setup.scopeRenders; }
void optics_DrawScopeOverlay() { record("optics_DrawScopeOverlay"); }
void optics_DrawBinocularOverlay() { record("optics_DrawBinocularOverlay"); }
void sky_ApplyEnvChanges() { record("sky_ApplyEnvChanges"); }
void render_MarkDecals() { record("render_MarkDecals"); }
void render_DrawLabelsAndTint() { record("render_DrawLabelsAndTint"); }
void render_DrawSunGlare() { record("render_DrawSunGlare"); }
// The view the sun of a cube face is drawn with: the face's turn.
void sky_DrawSun() { recordf("sky_DrawSun(%08X,%08X)", static_cast<uint32_t>(view_Current.yaw), static_cast<uint32_t>(view_Current.pitch)); }

// The HUD.
void hud_Draw() { record("hud_Draw"); }
void overlay_DrawAll() { record("overlay_DrawAll"); }
void tacmap_DrawFullScreen() { record("tacmap_DrawFullScreen"); }
int32_t hud_IsHidden() { return framefake_Setup.hudHidden; }
void hud_DrawMessageLines() { record("hud_DrawMessageLines"); }

// The local player, the squad menu, the particles, the labels.
int32_t player_IsScoped() { return framefake_Setup.scoped; }
int32_t player_IsSighted() { return framefake_Setup.sighted; }
// Fixed at level: no field of the setup changes it.
BinAngle player_RangeElevation() { return 0; }
void player_DrawViewWeapon() { record("player_DrawViewWeapon"); }
void player_DrawWeaponOverlays() { record("player_DrawWeaponOverlays"); }
void wingman_Draw() { record("wingman_Draw"); }
// %g drops trailing zeros, so a scale of 1.0 is logged as 1 and 0.5 as 0.5.
void particle_SetDetailScale(float scale) { recordf("particle_SetDetailScale(%g)", static_cast<double>(scale)); }
void label_UpdateTimed() { record("label_UpdateTimed"); }

// The session's screens and the front end's menu frame.
void server_DrawStatusScreen() { record("server_DrawStatusScreen"); }
void client_DrawPlayerStats() { record("client_DrawPlayerStats"); }
void fe_MenuOverlayFrame() { record("fe_MenuOverlayFrame"); }

// The mission script's wave and the cinematics.
void wac_UpdateWave() { record("wac_UpdateWave"); }
int32_t cine_IsPlaying() { return framefake_Setup.cinematic; }
void cine_PreDraw() { record("cine_PreDraw"); }
void cine_DrawWorld() { record("cine_DrawWorld"); }
void cine_DrawOverlay() { record("cine_DrawOverlay"); }

// The "Game Loop" state's frame: the camera and view from the player's
// state, the terrain and the world through the optics, the HUD, the
// flashes, the black frame and the overlays in one scene, presented.
#include "mission/gameloop_draw.h"

#include <bit>
#include <cstring>

#include "ai/ai.h"
#include "combat/combat.h"
#include "combat/player.h"
#include "frontend/frontend.h"
#include "gfx/glib2/ghw.h"
#include "gfx/face.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "hud/hud.h"
#include "mission/demo.h"
#include "mission/mission.h"
#include "mission/overlay.h"
#include "net/net_msg.h"
#include "particles/particles.h"
#include "render/render.h"
#include "runtime/game/gameloop.h"
#include "runtime/text.h"
#include "runtime/game/state_runner.h"
#include "session/session.h"
#include "sound/music.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_view.h"
#include "world/camera.h"
#include "world/dcb.h"
#include "world/view.h"
#include "world/world.h"

namespace {

constexpr int32_t kBlendMultiply = 0;
constexpr int32_t kBlendAdd = 2;
constexpr int32_t kMapFull = 2;
constexpr float kNearPlane = 0.2f;

// What this frame draws, noted once before the scene.
struct FrameView {
    DCB* player;
    OpticsView optics;
    int32_t terrainPasses, terrainViewport;
    int32_t viewWeapon;  // the first-person weapon model is drawn
    int32_t night;       // night vision through the player's own eyes
    int32_t alive;
    CameraDescription camera;
    int32_t w, h;
};

void drawFlashes() {
    if (player_State.flashWhite != 0) render_DrawScreenTint(gameloop_WhiteFlashColour(player_State.flashWhite), kBlendAdd);
    if (hud_FlashLevel != 0 && camera_Mode != kCameraFlyBy)
        render_DrawScreenTint(gameloop_RedFlashColour(hud_FlashLevel), kBlendMultiply);
    if (player_State.flashBlue != 0) render_DrawScreenTint(gameloop_BlueFlashColour(player_State.flashBlue), kBlendMultiply);
}

// The camera description of this frame from the camera's pose, shaken,
// with the optics' field of view.
CameraDescription frameCamera(int32_t w, int32_t h, const OpticsView* optics) {
    CameraDescription c{};
    c.x = camera_Position.x;
    c.y = camera_Position.y;
    c.z = camera_Position.z;
    c.yaw = static_cast<int32_t>(camera_State.yaw);
    c.pitch = static_cast<int32_t>(camera_State.pitch);
    c.roll = static_cast<int32_t>(camera_State.roll);
    c.right = w - 1;
    c.bottom = h - 1;
    gameloop_ShakeCamera(player_State.shake, &c.x, &c.y, &c.z);
    gameloop_ApplyOptics(&c, optics);
    return c;
}

// The render layer's viewport and camera from the current view record.
void setViewportAndCamera(int32_t w, int32_t h) {
    RenderMatrix m;
    std::memcpy(m.m, view_Current.viewMatrix, sizeof m.m);
    gsys_SetViewport(0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    gsys_SetCamera(&m, static_cast<float>(view_Current.fov) / 65536.0f);
}

// The HUD and the squad menu in single player or while the player lives
// (not in the chase view nor hidden); a dead player in multiplayer sees the
// message lines and the respawn screen instead.
void drawHud(const FrameView& f) {
    if (mp_IsMultiplayer == 0 || f.alive) {
        if (camera_Mode != kCameraChase && f.alive && hud_IsHidden() == 0) {
            hud_Draw();
            wingman_Draw();
        }
        return;
    }
    hud_DrawMessageLines();
    overlay_DrawRespawnScreen();
}

void clearTarget(uint32_t colour) {
    Ghw::SetClearColor(colour);
    Ghw::SetClearDepth(std::bit_cast<float>(kFrameClearDepthBits));
    Ghw::Clear(nullptr, 3);
}

// The world through the camera, the optics' overlay over it, the HUD, the
// labels and the tint.
void drawNormalView(const FrameView& f) {
    const OpticsView& o = f.optics;
    if (o.scoped != 0 && optics_ScopeRenders() != 0) {
        optics_DrawScopeOverlay();
        if (hud_IsHidden() == 0) {
            hud_Draw();
            wingman_Draw();
        }
        return;
    }
    clearTarget(env_ClearColour);
    if (overlay_MapMode != kMapFull) {
        if (f.terrainViewport) setViewportAndCamera(f.w, f.h);
        if (f.viewWeapon) player_DrawViewWeapon();
        if (f.terrainPasses) polytrn_DrawCameraView(o.scoped);
        setViewportAndCamera(f.w, f.h);
        particle_SetDetailScale(gameloop_ParticleDetailScale(gameloop_Settings.detail));
        render_DrawWorld();
        gsys_LightingOff();
        if (o.binocular != 0)
            optics_DrawBinocularOverlay();
        else if (o.sighted != 0)
            player_DrawWeaponOverlays();
        else if (o.scoped != 0)
            optics_DrawScopeOverlay();
    }
    drawHud(f);
    label_UpdateTimed();
    render_DrawLabelsAndTint();
}

void drawNightView(const FrameView& f) {
    clearTarget(0);
    gsys_LightingOff();
    optics_DrawNightView(f.optics.scoped, f.optics.sighted, f.optics.binocular);
    drawHud(f);
}

// Camera, optics, view and the terrain's preparation, before the scene.
FrameView prepareFrame(DCB* player, int32_t cinematic) {
    FrameView f{};
    f.player = player;
    GameLoopSettings& s = gameloop_Settings;
    f.terrainPasses = (s.gameFlags2 & kGameFlags2NoTerrainPasses) == 0;
    f.terrainViewport = (s.gameFlags2 & kGameFlags2NoTerrainViewport) == 0;
    if (s.missionFlags == kMissionFlagsNoTerrain) s.gameFlags2 |= kGameFlags2NoTerrainPasses;
    gameloop_ChooseCamera(player);
    f.optics = OpticsView{player_State.binocularView, 0, 0, 0};
    if (optics_IsActive() != 0) {
        f.optics.scoped = player_IsScoped();
        f.optics.sighted = player_IsSighted();
        f.optics.rangeElevation = player_RangeElevation();
    }
    const int32_t eye = camera_State.target.object == player && camera_Mode == kCameraEye;
    f.viewWeapon = eye && f.optics.scoped == 0 && f.optics.sighted == 0 && f.optics.binocular == 0;
    wac_UpdateWave();
    sky_ApplyEnvChanges();
    camera_Update();
    f.w = canvas_Main.width;
    f.h = canvas_Main.height;
    f.camera = frameCamera(f.w, f.h, &f.optics);
    view_Setup(&view_Current, &f.camera);
    gsys_SwapFarPlane(static_cast<float>((env_ViewDistance >> 16) + 1));
    gsys_SwapNearPlane(kNearPlane);
    if (cinematic == 0) {
        // The terrain's frame preparation draws the environment cube's faces
        // with views of their own: the frame's view is set up again below.
        polytrn_PreRender();
        face_UpdateAll();
    }
    const int32_t nightMode = player_State.nightMode;
    f.night = nightMode != 0 && camera_Mode == kCameraEye;
    if (!f.night) {
        if (f.optics.scoped != 0) optics_StartScopePass();
    } else {
        optics_PrepareView(f.optics.binocular, f.optics.scoped, f.optics.sighted,
                           nightMode != gameloop_Draw.previousNightMode);
    }
    gameloop_Draw.previousNightMode = nightMode;
    view_Setup(&view_Current, &f.camera);
    setViewportAndCamera(f.w, f.h);
    f.alive = (player->flags & DCB_DEAD) == 0;
    return f;
}

}  // namespace

void game_DrawFrame() {
    if (Ghw::CheckDevice() != 0) return;
    DCB* player = player_LocalObject;
    if (player == nullptr || save_LoadPending != 0) return;
    const int32_t cinematic = cine_IsPlaying();
    const FrameView f = prepareFrame(player, cinematic);
    if (cinematic != 0) {
        cine_PreDraw();
        if (Ghw::BeginScene() != 0) return;
        cine_DrawWorld();
    } else {
        if (f.terrainPasses) polytrn_RenderFromCamera(f.optics.scoped);
        if (Ghw::BeginScene() != 0) return;
        gsys_ForceStateFlags();
        render_MarkDecals();
        canvas_ResetClip(&canvas_Main);
        light_BeginFrame();
        light_SetAllD3D();
        if (f.night)
            drawNightView(f);
        else
            drawNormalView(f);
        drawFlashes();
        render_DrawSunGlare();
        gameloop_StepTacticalMap(player);
    }
    if (demo_PlaybackActive != 0 && (game_DebugOptions & kDebugFixedStep) != 0) game_SaveScreenshot();
    if (gameloop_IsDedicatedHost() == 0) client_DrawPlayerStats();
    net_DrawTrafficCounters();
    gameloop_DrawScreenFrame(f.w, f.h);
    gsys_BeginFrame();
    cine_DrawOverlay();
    overlay_DrawAll();
    if (fe_IsInGameMenuOpen() != 0) {
        stdbox_Draw(&canvas_Main, 64, 64, 960, 704, text_Get("Overlays", "STROVER_WNDTITLE_LOADOUT"), 255);
        fe_MenuOverlayFrame();
    }
    Ghw::EndScene();
    Ghw::Present();
    if (gameloop_Draw.missionRunning != 0) state_ResetClockAfterDraw = 1;
    gameloop_Draw.missionRunning = 0;
}

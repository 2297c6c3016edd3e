// The "Game Loop" state's draw step and its frame: the camera and view from
// the player's state, the world, the HUD, the flashes, the black frame and
// the overlays in one scene, presented.
#include "mission/gameloop_draw.h"

#include <bit>

#include "combat/combat.h"
#include "frontend/frontend.h"
#include "gfx/glib2/ghw.h"
#include "gfx/face.h"
#include "gfx/gsys.h"
#include "hud/hud.h"
#include "mission/demo.h"
#include "mission/mission.h"
#include "render/render.h"
#include "runtime/game/gameloop.h"
#include "runtime/text.h"
#include "runtime/game/state_runner.h"
#include "session/session.h"
#include "sound/music.h"
#include "world/camera.h"
#include "world/dcb.h"
#include "world/view.h"

namespace {

constexpr uint32_t kClearDepthBits = 0x3F7FFE00;
constexpr int32_t kBlendMultiply = 0;
constexpr int32_t kBlendAdd = 2;
constexpr int32_t kMapFull = 2;

void drawFlashes() {
    if (player_View.flashWhite != 0) render_DrawScreenTint(gameloop_WhiteFlashColour(player_View.flashWhite), kBlendAdd);
    if (hud_FlashLevel != 0 && camera_Mode != kCameraFlyBy)
        render_DrawScreenTint(gameloop_RedFlashColour(hud_FlashLevel), kBlendMultiply);
    if (player_View.flashBlue != 0) render_DrawScreenTint(gameloop_BlueFlashColour(player_View.flashBlue), kBlendMultiply);
}

// The view of this frame from the camera's pose, shaken, with the optics'
// field of view, set up for the renderer.
void setUpView(int32_t w, int32_t h, const OpticsView* optics) {
    CameraDescription c{};
    c.x = camera_Position.x;
    c.y = camera_Position.y;
    c.z = camera_Position.z;
    c.yaw = static_cast<int32_t>(camera_State.yaw);
    c.pitch = static_cast<int32_t>(camera_State.pitch);
    c.roll = static_cast<int32_t>(camera_State.roll);
    c.right = w - 1;
    c.bottom = h - 1;
    gameloop_ShakeCamera(hud_ShakeAmount, &c.x, &c.y, &c.z);
    gameloop_ApplyOptics(&c, optics);
    view_Setup(&view_Current, &c);
    gsys_SwapNearPlane(0.2f);
    gsys_SetViewport(0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

}  // namespace

void game_DrawFrame() {
    if (Ghw::CheckDevice() != 0) return;
    DCB* player = player_LocalObject;
    if (player == nullptr || save_LoadPending != 0) return;
    const int32_t cinematic = cine_IsPlaying();
    gameloop_ChooseCamera(player);
    OpticsView optics{player_BinocularsView, 0, 0};
    if (optics_IsActive() != 0) {
        optics.scoped = player_IsScoped();
        optics.sighted = player_View.sighted;
    }
    camera_Update();
    if (cinematic == 0) face_UpdateAll();
    const int32_t w = canvas_Main.width, h = canvas_Main.height;
    setUpView(w, h, &optics);
    if (cinematic != 0) {
        cine_PreDraw();
        if (Ghw::BeginScene() != 0) return;
        cine_DrawWorld();
    } else {
        if (Ghw::BeginScene() != 0) return;
        // Night vision shows only through the player's own eyes.
        const int32_t night = player_View.nightMode != 0 && camera_Mode == kCameraEye;
        Ghw::SetClearColor(night ? 0 : env_ClearColour);
        Ghw::SetClearDepth(std::bit_cast<float>(kClearDepthBits));
        Ghw::Clear(nullptr, 3);
        gameloop_Draw.previousNightMode = player_View.nightMode;
        if (night)
            optics_DrawNightView(optics.scoped, optics.sighted, optics.binocular);
        else if (overlay_MapMode != kMapFull)
            render_DrawWorld();
        const int32_t alive = (player->flags & DCB_DEAD) == 0;
        if (alive && camera_Mode != kCameraChase) hud_Draw();
        drawFlashes();
        gameloop_StepTacticalMap(player);
    }
    if (demo_PlaybackActive != 0 && (game_DebugOptions & kDebugFixedStep) != 0) game_SaveScreenshot();
    gameloop_DrawScreenFrame(w, h);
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

void game_LoopOnDraw() {
    if (game_Paused == 0) music_Update();
    const int32_t dedicated = mp_IsMultiplayer != 0 && mp_IsHost != 0 && mp_LocalOutput == 0;
    const int32_t listenStatus = mp_IsMultiplayer != 0 && mp_IsHost != 0 && gameloop_Settings.statusScreen != 0;
    if (dedicated || listenStatus)
        server_DrawStatusScreen();
    else
        game_DrawFrame();
    gameloop_ClearMuzzleMarks();
    ++gameloop_Draw.frames;
    ++gameloop_DrawnFrames;
    gameloop_DrawnSinceStep = 1;
}

// The "Game Loop" state: the step that conducts a game frame, the tick, the
// end-of-mission decision with the in-place restart, and the teardown.
#include "runtime/game/gameloop.h"

#include <cstring>

#include "ai/ai.h"
#include "combat/combat.h"
#include "combat/player.h"
#include "frontend/frontend.h"
#include "gfx/font.h"
#include "gfx/mission_gfx.h"
#include "hud/hud.h"
#include "mission/dlg.h"
#include "mission/mission.h"
#include "particles/particles.h"
#include "platform/window/plat_window.h"
#include "render/render.h"
#include "runtime/ffb.h"
#include "runtime/game/chat.h"
#include "runtime/game/chat_send.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/msgline.h"
#include "runtime/game/replay.h"
#include "runtime/sys.h"
#include "runtime/sys_clock.h"
#include "runtime/sys_mouse.h"
#include "session/session.h"
#include "sound/audio.h"
#include "terrain/polytrn_life.h"
#include "world/world.h"

// Runs a mission through callbacks handed to the state runner. Each step shares out mouse motion,
// then takes messages, input, network, world and effects in a fixed order. It reads
// mission_EndStatus last, so a status set during the step takes effect at its end. The teardown
// reads the same status again to decide whether the player's weapons are kept.
int32_t mission_EndStatus = 0;
int32_t gameloop_FrameCount = 0;
uint32_t gameloop_StartTime = 0;
int32_t gameloop_MouseStepX = 0, gameloop_MouseStepY = 0;
int32_t gameloop_MouseRestX = 0, gameloop_MouseRestY = 0;
int32_t gameloop_MousePrevX = 0, gameloop_MousePrevY = 0;
int32_t gameloop_SecondCounter = 0;
int32_t gameloop_DrawnFrames = 0;
int32_t gameloop_FramesPerSample = 0;
int32_t gameloop_DrawnSinceStep = 0;
int32_t gameloop_FadeLevel = 0;
int32_t gameloop_OpticsCycle = 0;
int32_t gameloop_ViewCycle = 0;
int32_t game_Paused = 0;
int32_t game_Held = 0;
uint32_t game_DebugOptions = 0;

GameState gameloop_State = {"Game Loop",     gameloop_OnEnter, gameloop_OnFrame, gameloop_OnTick,
                            game_LoopOnDraw, Vavova_Vavar,     "no menu"};

namespace {

// Motion is scaled before it is divided, so small movements keep some fraction: 5 counts over 3
// steps give shares of 6, 6 and 8 instead of 1, 1 and 3.
constexpr int32_t kMouseShareScale = 4;
constexpr int32_t kCycleLast = 8;  // both counters run 0..8
constexpr const char* kPostMenuName = "Post Menu";

bool window_Active() { return SysMgr.active.load() != 0 && sys_AppActive != 0; }

// One axis of a pass's motion: the share of every step but the last, and
// the last step's share, which takes what the division left over.
void mouse_Split(int32_t motion, int32_t steps, int32_t* share, int32_t* rest) {
    // The caller must not pass 0 steps. Division truncates towards zero, so -5 over 3 steps gives
    // -6, -6 and -8, which still add up to -20.
    const int64_t total = static_cast<int64_t>(motion) * kMouseShareScale;
    const int64_t each = total / steps;
    *share = static_cast<int32_t>(each);
    *rest = static_cast<int32_t>(total - (steps - 1) * each);
}

// The motion the player controller reads this step: this step's share and
// the previous step's, so one pass's motion spreads evenly over its steps.
void mouse_Share() {
    int32_t shareX = gameloop_MouseStepX, shareY = gameloop_MouseStepY;
    // New motion is drained once per pass. A pass of one step is both first and last and takes
    // this branch, where the single share is already the whole motion.
    if (state_FirstStepOfPass && window_Active()) {
        sys_PumpMessages();
        if (fe_IsInGameMenuOpen()) {
            // The last step's share is cleared too, or motion from before the menu could return at
            // the end of this pass.
            gameloop_MouseStepX = gameloop_MouseStepY = gameloop_MouseRestX = gameloop_MouseRestY = 0;
        } else {
            sys_DrainMouse();
            // A count of 0 is taken as one step, which keeps the division in mouse_Split defined.
            const int32_t steps = state_StepsThisPass == 0 ? 1 : static_cast<int32_t>(state_StepsThisPass);
            mouse_Split(MouseState.dx, steps, &gameloop_MouseStepX, &gameloop_MouseRestX);
            mouse_Split(MouseState.dy, steps, &gameloop_MouseStepY, &gameloop_MouseRestY);
        }
        shareX = gameloop_MouseStepX;
        shareY = gameloop_MouseStepY;
    } else if (state_LastStepOfPass && window_Active()) {
        gameloop_MouseStepX = shareX = gameloop_MouseRestX;
        gameloop_MouseStepY = shareY = gameloop_MouseRestY;
    }
    // Each share is delivered twice, in its own step and the next. Shares of 6, 6 and 8 after a
    // still pass read as 6, 12 and 14, and the following step adds the last 8 to its own share.
    MouseState.dx = static_cast<int32_t>(static_cast<int64_t>(shareX) + gameloop_MousePrevX);
    MouseState.dy = static_cast<int32_t>(static_cast<int64_t>(shareY) + gameloop_MousePrevY);
    gameloop_MousePrevX = shareX;
    gameloop_MousePrevY = shareY;
}

bool host_Dedicated() { return mp_IsMultiplayer && mp_IsHost && mp_LocalOutput == 0; }

void samples_Step() {
    // 62 steps of 16 ms make 992 ms, so a sample covers close to a second.
    if (++gameloop_SecondCounter < kGameLoopStepsPerSample) return;
    gameloop_SecondCounter -= kGameLoopStepsPerSample;
    gameloop_FramesPerSample = gameloop_DrawnFrames;
    gameloop_DrawnFrames = 0;
    uint32_t received = 0;
    client_TakeBytesReceived(&received);
}

// What the teardown and the in-place restart share: the won mission's
// switch bits carried over, the counters into the player file, and the
// host's clients back to waiting.
void mission_KeepResults() {
    if (!mp_IsMultiplayer && mission_Result == 1) plr_CarriedSwitches = mission_SwitchBits;
    plrsave_AddMissionStats();
    server_ResetClientsForNextMission();
}

// Status 4 in single play: the mission reloads without leaving the state.
void mission_RestartInPlace() {
    overlay_RestartClears = 0;
    sound_StopAndUnload();
    music_Close();
    if (dcb_People != nullptr) {
        for (int32_t i = 0; i < kDcbPeople; ++i) dcb_Destroy(&dcb_People[i]);
    }
    mission_ResetWorld();
    particle_KillAllSystems();
    scar_Reset();
    if (mp_IsHost) mission_RunEndEvents();
    mission_KeepResults();
    Zeziza_Duzid(1);
}

int32_t mission_End() {
    switch (mission_EndStatus) {
        case kEndStatusRuns:
            return 0;
        case kEndStatusReenter:
            state_Switch(&gameloop_State);
            return 1;
        // A restart has three outcomes: single play restarts in place and stays in the state, a
        // multiplayer client enters the state again, and a multiplayer host goes on to the post
        // menu.
        case kEndStatusRestart:
            if (!mp_IsMultiplayer) {
                mission_RestartInPlace();
                return 0;
            }
            if (!mp_IsHost) {
                state_Switch(&gameloop_State);
                return 1;
            }
            break;
        default:
            break;
    }
    state_Switch(&fe_PostMenuState);
    return 1;
}

void device_ReleaseAll() {
    face_ReleaseAllModelTextures();
    optics_ReleaseViews();
    wake_ReleaseTextures();
    hud_ReleaseImages();
    particle_ReleaseRenderer();
    particle_ReleaseTexturePages();
    gpm_FreeTextures();
    water_ReleaseSurface();
    polytrn_FreeTextures();
    wake_ReleaseBuffers();
    scar_ReleaseDeviceObjects();
    particle_ReleaseDeviceObjects();
    gpm_ReleaseBuffers();
    water_ReleaseDeviceObjects();
    polytrn_ReleaseDeviceBuffers();
    face_ReleaseTargets();
    optics_ReleaseDeviceObjects();
    cine_ReleaseImage();
    hud_ReleaseTargets();
    water_ReleaseSurfaceTexture();
    polytrn_ReleaseRenderTargets();
}

// The state is recognised by its name, not its address, so kPostMenuName must match the record's
// text exactly.
bool next_IsPostMenu() { return state_Next != nullptr && std::strcmp(state_Next->name, kPostMenuName) == 0; }

}  // namespace

// Every counter and flag defined at the top of this file is cleared here, so a new one belongs in
// this list as well.
void gameloop_Reset() {
    mission_EndStatus = 0;
    gameloop_FrameCount = 0;
    gameloop_StartTime = 0;
    gameloop_MouseStepX = gameloop_MouseStepY = 0;
    gameloop_MouseRestX = gameloop_MouseRestY = 0;
    gameloop_MousePrevX = gameloop_MousePrevY = 0;
    gameloop_SecondCounter = 0;
    gameloop_DrawnFrames = 0;
    gameloop_FramesPerSample = 0;
    gameloop_DrawnSinceStep = 0;
    gameloop_FadeLevel = 0;
    gameloop_OpticsCycle = 0;
    gameloop_ViewCycle = 0;
    game_Paused = 0;
    game_Held = 0;
    game_DebugOptions = 0;
}

void gameloop_ResetAll() {
    gameloop_Reset();
    chat_Reset();
    msg_Reset();
    chat_ResetSend();
    replay_Reset();
}

int32_t gameloop_OnFrame() {
    mouse_Share();
    // If a state change is already pending, the step stops before it advances any counter or the
    // world.
    if (state_Pending() != nullptr) return 1;
    if (!game_Paused) {
        dlg_Update(gameloop_DrawnSinceStep);
        gameloop_DrawnSinceStep = 0;
        ++gameloop_FrameCount;
        if (gameloop_StartTime == 0) gameloop_StartTime = sys_GetTickCount();
    }
    client_CountFrame();
    // The countdown belongs to the host, stands still under any of the three holds and stops at 0.
    if (mp_IsHost && !game_Paused && !game_Held && !server_IsHolding() && server_Countdown > 0)
        --server_Countdown;
    sys_PumpMessages();
    if (!fe_IsInGameMenuOpen()) input_ProcessFrame(static_cast<uint32_t>(gameloop_FrameCount));
    client_Frame();
    sound_TickDelayed();
    player_StepDisplayCounter();
    if (mp_IsHost && !game_Paused) server_Frame();
    // The simulation waits for the client's start delay but not for the pause flag: while paused
    // it is called with an unchanged frame count.
    if (client_GetStartDelayLeft() == 0) {
        obj_SimulationPass(static_cast<uint32_t>(gameloop_FrameCount));
        rescue_StepAll();
    }
    face_UpdateAll();
    weather_Step(camera_Position.x, camera_Position.y, camera_Position.z);
    if (world_ViewFollowOn) camera_Smooth();
    if (!game_Paused) {
        wpn_StepAllPeople();
        particle_Update(static_cast<uint32_t>(gameloop_FrameCount));
        polytrn_FrameTick();
    }
    msg_AgeLines();
    samples_Step();
    // Several steps can share one drawn frame, so emitters and force feedback are updated once,
    // with the state the pass ends in.
    if (state_LastStepOfPass) {
        sound_UpdateEmitters(static_cast<uint32_t>(gameloop_FrameCount));
        ffb_Update(gameloop_FrameCount);
    }
    // Clamped so that it cannot go negative: 20 falls to 12, then 4, then 0.
    gameloop_FadeLevel = gameloop_FadeLevel > kGameLoopFadeStep ? gameloop_FadeLevel - kGameLoopFadeStep : 0;
    return mission_End();
}

void gameloop_OnTick() { org_UpdateAttachments(); }

// mission_EndStatus, mission_Result and state_Next must still hold their values here, since the
// branches below and mission_KeepResults read them. End events and results are handled before
// mission_ResetWorld.
void Vavova_Vavar() {
    ffb_ClearState();
    score_ClearTimer(&score_HostTimer);
    Ghw::Log("Vavova_Vavar()\n");
    const bool quietHost = mp_IsMultiplayer && mp_IsHost && (mp_SessionState == 1 || mp_SessionState == 2);
    if (next_IsPostMenu() && !quietHost && !loadscreen_NoReload) loading_ShowReloadPicture();
    replay_CloseRecord();
    replay_ClosePlayback();
    server_PumpNetwork();
    powerup_FreeDefs();
    ammo_FreeDefs();
    // Weapons are kept only for a re-entry, and the block is saved before mission_ResetWorld runs.
    if (mission_EndStatus == kEndStatusReenter) {
        player_KeepWeapons = 1;
        player_KeepWeaponBlock();
    } else {
        player_KeepWeapons = 0;
    }
    sound_StopAndUnloadOnExit();
    music_Close();
    audio_StopAll();
    sound_ClearEmitters();
    // Device objects go while the models and the level still stand; both are freed further down.
    if (!host_Dedicated()) device_ReleaseAll();
    weather_ClearDrops();
    if (mp_IsHost) mission_RunEndEvents();
    mission_KeepResults();
    for (FontRecord& font : game_Fonts) font_Free(&font);
    gpm_UnloadAll();
    cine_ClearEvents();
    scar_Reset();
    polytrn_EndLevel();
    if (loadscreen_Image != nullptr) {
        GImage::Release(loadscreen_Image);
        loadscreen_Image = nullptr;
    }
    overlay_ReleaseMissionTitle();
    face_FreeAllModels();
    sky_ResetState();
    hud_ResetState();
    texbox_ClearAll();
    cmap_ReleaseSurfaces();
    gsys_FreeEnvCubes();
    ainode_FreeAll();
    ainode_FreePathSearch();
    mission_ResetWorld();
    particle_KillAllSystems();
    scar_Reset();
    item_ClearModels();
    Ghw::DestroyAllObjects();
    animmap_FreeAll();
    sys_SetMouseHandlerList(nullptr);
    plat_ClipCursor(SysMgr.hWnd, nullptr);
    Ghw::SetDeviceCallbacks(nullptr, nullptr);
}

void gameloop_AdvanceCycle() {
    if (optics_IsActive()) {
        gameloop_OpticsCycle = gameloop_OpticsCycle >= kCycleLast ? 0 : gameloop_OpticsCycle + 1;
        return;
    }
    // With the flag at 1 and the counter at 0, eight calls only count. The ninth reaches 9 and
    // clears the flag, and the tenth sets it again and restarts the count from 0.
    if (++gameloop_ViewCycle <= kCycleLast) return;
    if (player_ViewFlag == 1) {
        player_ViewFlag = 0;
    } else {
        player_ViewFlag = 1;
        gameloop_ViewCycle = 0;
    }
}

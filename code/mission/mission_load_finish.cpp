// The mission load's steps 25 to 48: the remaining definitions, the special
// objects, the HUD colours, the critical-error check, the device objects
// and textures, the start of play, the continue screen and the last
// bindings.
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "combat/combat.h"
#include "combat/player.h"
#include "combat/round.h"
#include "combat/weapon_types.h"
#include "frontend/frontend.h"
#include "gfx/face.h"
#include "gfx/font.h"
#include "gfx/gfx_device_objects.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gimage.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "gfx/model_manager.h"
#include "gfx/texbox.h"
#include "hud/canvas.h"
#include "hud/hud.h"
#include "mission/demo.h"
#include "mission/gameloop_draw.h"
#include "mission/loading.h"
#include "mission/mission.h"
#include "mission/mission_load_local.h"
#include "mission/mission_passes.h"
#include "mission/overlay.h"
#include "particles/particles.h"
#include "render/render.h"
#include "render/wake.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/msgline.h"
#include "runtime/game/replay.h"
#include "runtime/game/state_runner.h"
#include "runtime/game_flags.h"
#include "runtime/key_state.h"
#include "runtime/sys.h"
#include "runtime/sys_clock.h"
#include "runtime/sys_mouse.h"
#include "runtime/text.h"
#include "session/session.h"
#include "sound/audio.h"
#include "sound/sndtrig.h"
#include "sound/sndtrig_game.h"
#include "terrain/polytrn_life.h"
#include "world/dcb.h"
#include "world/dcb_effects.h"
#include "world/bms.h"
#include "world/camera.h"
#include "world/group.h"
#include "world/objclass_types.h"
#include "world/world.h"

namespace {

// Brings a loaded mission from its last definitions to running play. Steps 25 to 30 ready the
// definitions and the host's and client's state; on a full load, steps 32 to 37 check the heap,
// create the device objects and then their textures, and leave if critical errors were collected.
// From step 38 on a restart joins in again, and play is set up and started. Steps hand results on
// through globals, so their order matters: the picture is dropped in step 33, read again in step
// 34, and ended for good in step 45.
constexpr uint32_t kHudWords[3] = {0x0000FF00, 0x41018101, 0x1E093309};
constexpr uint32_t kOverlayMaterialFlags = 0x600221;
constexpr int32_t kCineTargetWidth = 512, kCineTargetHeight = 256;
constexpr int32_t kTerrainTextureStages = 5;
constexpr uint32_t kContinueBlinkBit = 0x200;
constexpr uint32_t kContinueDim = 0xFFFF8080;
constexpr int32_t kContinueX = 512, kContinueY = 730;
constexpr uint32_t kMouseButtonsDown = MOUSE_LEFT_DOWN | MOUSE_RIGHT_DOWN | MOUSE_MIDDLE_DOWN;
// The continue screen's pointer: blended by its alpha, scaled from an
// 800 x 600 screen and placed by the 640 x 480 mouse.
constexpr const char* kPointerImage = "newarow1.tga";
constexpr uint32_t kPointerMaterialFlags = 0x631;
constexpr int32_t kPointerScreenWidth = 800, kPointerScreenHeight = 600;
constexpr int32_t kMouseWidth = 640, kMouseHeight = 480;
// The second game-flag word's values a new mission starts without.
constexpr uint32_t kLoadClearedFlags2 = 0x3E;

// Mission lifetime: the overlay material the load creates.
GMaterial* load_OverlayMaterial = nullptr;

// One frame of the loading picture, with whatever draw adds on top.
template <typename Draw>
void load_DrawPictureFrame(Draw draw) {
    // When the scene cannot begin, draw is not called and nothing is presented, so draw must not
    // hold work that has to happen.
    if (Ghw::BeginScene() != kGhwOk) return;
    Ghw::Clear(nullptr, 3);
    const GhwRect screen{0, 0, canvas_Main.width, canvas_Main.height};
    if (loadscreen_Image != nullptr) GImage::Draw(loadscreen_Image, &screen, loading_Screen.pictureColour);
    // Called inside the open scene and after the picture, so its output lies on top.
    draw();
    Ghw::EndScene();
    Ghw::Present();
}

}  // namespace

int32_t load_Step25(const MissionLoad* load) {
    sky_LoadModels();
    round_ResetAll();
    disturb_Reset();
    hud_LoadDefs();
    farp_LoadLayout();
    wingman_Load();
    burn_Reset();
    wpn_ResolveTypes();
    // Sent by a listen host and by a client; a dedicated host has no local output, and single play
    // sends nothing.
    if (mp_IsMultiplayer && load->role != kRoleDedicated) client_SendMissionLoadout();
    optics_ChooseTargetSizes();
    return kLoadGoOn;
}

int32_t load_Step26(const MissionLoad*) {
    load_Progress(40);
    scar_SetupArena();
    return kLoadGoOn;
}

int32_t load_Step27(const MissionLoad*) {
    mission_NameSpecialObjects();
    mission_IndexBreakableParts();
    load_PumpAndFlush();
    return kLoadGoOn;
}

int32_t load_Step28(const MissionLoad*) {
    load_PumpAndFlush();
    load_Progress(45);
    // A restart does not run this step and keeps the HUD words as they stand.
    hud_Colour = mission_HudColourFor(mission_LoadSettings.hudColour);
    for (int32_t i = 0; i < 3; ++i) hud_Words[i] = kHudWords[i];
    return kLoadGoOn;
}

int32_t load_Step29(const MissionLoad*) {
    server_ClearHostCounters();
    return kLoadGoOn;
}

int32_t load_Step30(const MissionLoad*) {
    dcb_ResetAreaEvents();
    client_ResetOverlayState();
    load_PumpAndFlush();
    overlay_MakeMissionTitle();
    return kLoadGoOn;
}

int32_t load_Step32(const MissionLoad*) {
    load_Pump();
    if (load_Escaped()) return kLoadStop;
    load_Progress(50);
    // Too little heap does not stop the load here: the error is added to the list, and step 37
    // shows it and leaves.
    if (load_FreeHeap() < kLoadMinFreeHeap)
        game_AddCriticalError(3, "Mission is too large", "Remove some object types and re-export");
    return kLoadGoOn;
}

// The device objects, drawn under no picture: their steps show nothing.
int32_t load_Step33(const MissionLoad* load) {
    // Comes before the role test, so a dedicated host drops the picture too.
    loading_ReleasePicture();
    if (load->role == kRoleDedicated) return kLoadGoOn;
    gsys_CreateEnvCubes();
    load_Progress(52);
    polytrn_CreateRenderTargets();
    load_Progress(53);
    water_MakeNoise();
    load_Progress(54);
    hud_CreateTargets();
    load_Progress(55);
    cine_CreateRenderTarget(kCineTargetWidth, kCineTargetHeight);
    load_Progress(56);
    optics_CreateDeviceObjects();
    load_Progress(57);
    face_CreateTargets();
    load_Progress(58);
    load_Progress(60);
    load_PumpAndFlush();
    polytrn_CreateDeviceBuffers();
    load_Progress(62);
    water_CreateDeviceObjects();
    load_Progress(63);
    gpm_BuildVertexBuffers();
    load_Progress(64);
    particle_CreateDeviceObjects();
    load_Progress(66);
    scar_CreateDeviceObjects();
    load_Progress(68);
    wake_Init();
    return kLoadGoOn;
}

int32_t load_Step34(const MissionLoad*) {
    // Step 33 released the picture; from here on progress has one to show again.
    loading_LoadPicture();
    load_Progress(70);
    load_PumpAndFlush();
    load_Pump();
    return load_Escaped() ? kLoadStop : kLoadGoOn;
}

int32_t load_Step35(const MissionLoad* load) {
    if (load->role == kRoleDedicated) return kLoadGoOn;
    wake_LoadTextures();
    gsys_CreateTextures();
    load_Progress(72);
    for (int32_t stage = 0; stage < kTerrainTextureStages; ++stage) {
        polytrn_CreateResources(stage);
        // Stages 0 to 4 give 73 to 77, which leads up to the 78 after the water.
        load_Progress(73 + stage);
    }
    water_LoadResources();
    load_Progress(78);
    gpm_ReloadTextures();
    load_Progress(79);
    particle_PrepareMission();
    load_Progress(80);
    scar_LoadTextures();
    load_Progress(82);
    hud_LoadResources();
    load_Progress(84);
    farp_LoadIcons();
    load_Progress(85);
    optics_LoadResources();
    load_Progress(86);
    face_LoadAllModelTextures();
    load_Progress(87);
    return kLoadGoOn;
}

int32_t load_Step36(const MissionLoad*) {
    font_LoadForWidth(canvas_Main.width);
    load_Progress(90);
    TextureBox* box = texbox_Add("stdbox");
    if (box != nullptr) texbox_Build(box, "border.tga", "boxtile.tga", "monogram.tga");
    // Created only while there is none, so later loads use the same material again.
    if (load_OverlayMaterial == nullptr) load_OverlayMaterial = GMaterial::Create(nullptr, kOverlayMaterialFlags);
    load_PumpAndFlush();
    return kLoadGoOn;
}

// Critical errors of the load are shown for five seconds, then the load
// leaves for the menus; the teardown shows no reload picture after it.
int32_t load_Step37(const MissionLoad*) {
    // Errors added by earlier steps end the load only here, so one screen can list them together.
    const int32_t count = game_CountCriticalErrors();
    if (count == 0) return kLoadGoOn;
    load_DrawPictureFrame([count] {
        for (int32_t n = 0; n < count; ++n) {
            const char* text = game_FormatCriticalError(n);
            if (text == nullptr) break;
            // Each error has its own line, 24 apart: the third, n = 2, stands at 172 + 48 = 220.
            canvas_DrawText(&canvas_Main, kCriticalTextX, kCriticalTextY + kCriticalTextLine * n, text,
                            hud_SmallFont(), kCriticalTextColour, kCanvasAlignLeft);
        }
    });
    // The single frame above stays on screen; ten waits of 500 ms, with the pump run after each,
    // keep the window answering meanwhile.
    for (int32_t i = 0; i < kCriticalWaits; ++i) {
        sys_Sleep(kCriticalWaitMs);
        load_Pump();
    }
    loadscreen_NoReload = 1;
    mission_AbandonLoad("critical errors");
    // mission_AbandonLoad has only set the status and the next state; this answer is what keeps
    // the remaining steps from running.
    return kLoadStop;
}

int32_t load_Step38(const MissionLoad* load) {
    if (load->role != kRoleDedicated) client_SendMissionCheck();
    load_Progress(95);
    return kLoadGoOn;
}

int32_t load_Step39(const MissionLoad*) {
    // The end status and the flags are reset before step 40 runs the start events, so nothing
    // those events set is lost here.
    mission_EndStatus = kEndStatusRuns;
    game_Flags = 0;
    fe_CloseInGameMenu();
    return kLoadGoOn;
}

// The input set-up clears the message lines, which would take the lines the
// start events have just shown with them: those are kept over it.
int32_t load_Step40(const MissionLoad*) {
    if (mp_IsHost) {
        // The start events run before the group members are counted, so the count takes in what
        // they changed. A multiplayer client does none of this.
        mission_RunStartEvents();
        mission_CountGroupMembers();
        server_StartMission();
    }
    score_ResetRecord();
    gameloop_FrameCount = 0;
    static MessageLine shown[kMessageChannels][kMessageLines];
    // The whole array is saved and put back, so any line input_InitForMission might write itself
    // is overwritten as well. The copy is static to keep it off the stack.
    std::memcpy(shown, msg_Channels, sizeof shown);
    input_InitForMission();
    std::memcpy(msg_Channels, shown, sizeof shown);
    client_ClearPendingRecord();
    server_CacheAllPlayerWeapons();
    return kLoadGoOn;
}

int32_t load_Step41(const MissionLoad*) {
    player_initPlayer();
    hud_FindMfdNodes();
    // Step 39 zeroed the whole word; this takes out one bit again in case a step since then has
    // set it, and leaves the others.
    game_Flags &= ~0x80u;
    // The mask 0x3E covers bits 1 to 5; bit 0 and the bits above 5 keep their values.
    gameloop_Settings.gameFlags2 &= ~kLoadClearedFlags2;
    cmap_Reset();
    return kLoadGoOn;
}

int32_t load_Step42(const MissionLoad*) {
    if (player_LocalObject != nullptr) camera_ResetToPlayer();
    if (demo_RecordRequested) replay_OpenRecord();
    input_ClearQueues();
    if (player_LocalObject != nullptr) {
        // The objects are relinked while the player counts as neither on the floor nor carried.
        // Only DCB_CARRIED is set again afterwards, whatever it was before, and DCB_ON_FLOOR stays
        // clear.
        player_LocalObject->flags &= ~(DCB_ON_FLOOR | DCB_CARRIED);
        player_ReviveWord = 0;
        obj_RelinkAll();
        player_LocalObject->flags |= DCB_CARRIED;
    }
    return kLoadGoOn;
}

int32_t load_Step43(const MissionLoad*) {
    polytrn_StartLevelScene();
    mission_CreateModelLights();
    load_Progress(100);
    return kLoadGoOn;
}

// The continue screen waits for a live key or button: a played record has
// none to give, so playback goes straight on.
int32_t load_Step44(const MissionLoad*) {
    if (!loading_Screen.ownPicture || demo_PlaybackActive) return kLoadGoOn;
    // Keys pressed during the load are dropped, or one of them would end the wait at once.
    key_ClearRing();
    // No handler gets the mouse during the wait; step 45 installs the player's.
    sys_SetMouseHandlerList(nullptr);
    const SoundEntry* start = sndtrig_FindEntry("START_MISSION", &sound_GameBank);
    if (start != nullptr) sound_Play2D(start);
    const char* text = text_Get("LoadingText", "LT_Continue");
    GImage* pointer = loading_ReadPicture(kPointerImage, kPointerMaterialFlags);
    const int32_t width = canvas_Main.width, height = canvas_Main.height;
    while (key_GetNext() == 0 && (MouseState.buttons & kMouseButtonsDown) == 0) {
        // The bit flips every 512 ms, so the text is bright and dim in turn over 1024 ms.
        const uint32_t colour = (sys_GetTickCount() & kContinueBlinkBit) != 0 ? 0xFFFFFFFF : kContinueDim;
        load_DrawPictureFrame([text, colour, pointer, width, height] {
            canvas_DrawText(&canvas_Main, kContinueX, kContinueY, text, hud_SmallFont(), colour, kCanvasAlignCentre);
            // Without the pointer's file the text is still drawn and the wait works as usual.
            if (pointer == nullptr) return;
            // Multiplying before dividing keeps the precision: on a canvas 1024 wide, mouse x 320
            // gives 512, and a pointer 32 wide is drawn 32 * 1024 / 800 = 40 wide.
            const int32_t x = MouseState.x * width / kMouseWidth, y = MouseState.y * height / kMouseHeight;
            const GhwRect at{x, y, x + pointer->width * width / kPointerScreenWidth,
                             y + pointer->height * height / kPointerScreenHeight};
            GImage::Draw(pointer, &at, 0xFFFFFFFF);
        });
        if (sys_PumpMessages() != 0) break;  // the quit message ends the wait
    }
    // One more frame without text and pointer shows that the key or button was taken.
    load_DrawPictureFrame([] {});
    if (pointer != nullptr) GImage::Release(pointer);
    return kLoadGoOn;
}

int32_t load_Step45(const MissionLoad* load) {
    // Must come after step 44, which still draws the picture this releases.
    loading_End();
    server_SetMissionRunning(1);
    server_CountMissionUnits();
    sys_SetMouseHandlerList(player_OnMouse);
    cine_ClearEvents();
    cine_LoadMissionCin();
    // The clock is reset after the mission's cinematic file is read, and one step is run from
    // there. A restart then skips to the end, so the player does not sit through the opening
    // again.
    cine_ResetClock();
    cine_Frame();
    if (load->kind == kLoadRestart) cine_Skip();
    mission_AttachObjectEffects();
    powerup_BindObjects();
    dcb_BuildSpawnPoints();
    rescue_ClearSlots();
    if (load->kind == kLoadFull) scene_ResetTraversal();
    gameloop_Draw.missionRunning = 1;
    // Follows dcb_BuildSpawnPoints above; a client builds the points but not these lists.
    if (mp_IsHost) server_BuildSpawnLists();
    return kLoadGoOn;
}

int32_t load_Step46(const MissionLoad*) {
    // The array and the count are read again on each turn, so the loop follows any change made by
    // a routine it calls.
    for (int32_t i = 0; dcb_Items != nullptr && i < dcb_ItemCount; ++i) {
        DCB* item = &dcb_Items[i];
        if (item->defIndex == 0) continue;
        const CtrlUpdateFn start = item->controlUpdate;
        // Gives each item with a definition and a real control routine one call during the load.
        // The cast only lets sys_Nop be compared with the routine's type.
        if (start != nullptr && start != static_cast<CtrlUpdateFn>(sys_Nop)) start(item);
    }
    return kLoadGoOn;
}

int32_t load_Step47(const MissionLoad*) {
    // A header byte of 0 gives 1 save and 12 gives 9. Restarts run this too, so the saves left are
    // filled up again.
    save_SavesAllowed = mission_SavesFromHeader(load_HeaderExtras().saves);
    save_SavesLeft = save_SavesAllowed;
    mission_SetGoalSideFlags(&mp_GameOptions);
    return kLoadGoOn;
}

int32_t load_Step48(const MissionLoad* load) {
    // Asked for in the last step, when the mission is otherwise set up; outside single play a
    // pending name is passed over.
    if (save_PendingLoad[0] != '\0' && load->role == kRoleSingle) client_RequestLoadGame();
    save_ShowLoadFailure();
    return kLoadGoOn;
}

// The system commands: what the dispatcher does with a command that no
// handler of the game took. A command whose condition fails does nothing.
// The host's administration acts only on a multiplayer host, and the
// player slots and values it is given are checked against their ranges.
#include "runtime/game/syscmd.h"

#include <algorithm>
#include <cstdio>

#include "ai/ai.h"
#include "combat/combat.h"
#include "frontend/frontend.h"
#include "gfx/mission_gfx.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "particles/particles.h"
#include "render/render.h"
#include "runtime/game/chat.h"
#include "runtime/game/chat_send.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/input_local.h"
#include "runtime/game/msgline.h"
#include "runtime/game/text_expand.h"
#include "runtime/key_state.h"
#include "runtime/text.h"
#include "session/session.h"
#include "sound/audio.h"
#include "world/world.h"

namespace {

constexpr uint32_t kDefaultColour = 0xFFFFFFFFu;
constexpr int32_t kMouseScaleStep = 16;
constexpr int32_t kMouseScaleMax = 511;
constexpr int32_t kMouseScaleMin = 1;
constexpr uint32_t kChatCooldownFrames = 8;
constexpr int32_t kObjectivesFull = 255;
constexpr int32_t kMedicCooldown = 620;
constexpr uint32_t kMessageRestart = 12;
constexpr uint32_t kMessageMedic = 46;
constexpr uint32_t kResendBase = 310000;
constexpr uint32_t kResendUnit = 1000;
constexpr int32_t kCommandHoldRestart = 83;
constexpr int32_t kCommandRestart = 13;

// Camera words.
constexpr BinAngle kPitchStep = 0x800000;
constexpr BinAngle kPitchDownLimit = 0x40000000;
constexpr BinAngle kPitchUpLimit = 0xD0000000;
constexpr int32_t kZoomStepMin = 2048;
constexpr int32_t kDistanceMin = 32768;
constexpr int32_t kDistanceMax = 0x2000000;
constexpr uint32_t kViewCockpit = 0x1;
constexpr uint32_t kViewCockpitAlternate = 0x4;
// Radar and map zoom, 16.16.
constexpr int32_t kZoomMin = 4096;
constexpr int32_t kZoomMax = 0x40000;
constexpr double kZoomIn = 0.98;
constexpr double kZoomOut = 1.02;

void flip(int32_t* flag) { *flag = *flag == 0 ? 1 : 0; }

const char* misc_Text(const char* id) { return text_Get("Misc", id); }
void message_Show(const char* text) { msg_AddMessageLine(text, kDefaultColour); }

bool single_Play() { return mp_IsMultiplayer == 0; }
bool host_Multiplayer() { return mp_IsMultiplayer != 0 && mp_IsHost != 0; }
bool host_Dedicated() { return host_Multiplayer() && mp_LocalOutput == 0; }
bool slot_InRange(int32_t slot, int32_t count) { return slot >= 0 && slot < count; }

int32_t resend_ForRate() {
    if (mp_SessionRate == 0) return 0;
    return static_cast<int32_t>(kResendBase / (static_cast<uint64_t>(kResendUnit) * mp_SessionRate));
}

// The chat line for a system command, unless a chat message went out in
// the last 8 frames.
void chat_OpenIfQuiet(const char* promptId, ChatCallback callback) {
    if (client_FrameCount - chat_LastSendTime <= kChatCooldownFrames) return;
    key_SetCapsLockOff();
    chat_SetText(misc_Text(promptId), nullptr, callback, kChatPromptLength);
}

void command_MouseScale(int32_t arg1, uint32_t reverse) {
    int64_t scale =
        arg1 != 0 ? arg1
                  : static_cast<int64_t>(game_MouseScale) + (reverse ? -kMouseScaleStep : kMouseScaleStep);
    if (scale > kMouseScaleMax) scale = kMouseScaleMax;
    if (scale <= 0) scale = kMouseScaleMin;
    game_MouseScale = static_cast<int32_t>(scale);
    char value[16];
    std::snprintf(value, sizeof value, "%i", game_MouseScale);
    message_Show(text_ExpandArgs(misc_Text("STRMISC_MOUSESCALE"), value, nullptr, nullptr));
}

void command_Restart(int32_t arg1) {
    if (game_Held) input_QueueCommand(kCommandHoldRestart, 0, 0, 0, 0);
    dlg_ClearQueue();
    save_DeleteAll();
    client_RestartPending = 1;
    uint16_t spawn = 0;
    if (arg1 >= 1 && arg1 <= dcb_GetSpawnPointCount()) {
        if (const DCB* point = dcb_GetSpawnPoint(arg1 - 1))
            spawn = static_cast<uint16_t>(dcb_GetIndex(point));
    }
    const uint32_t length = net_WriteU16(client_MessageBuffer, kClientMessageBufferSize, spawn);
    client_QueueMessage(kMessageRestart, 1, -1, client_MessageBuffer, length);
}

// Closes the first open thing; with nothing open the escape prompt opens.
void command_Escape() {
    if (mp_MissionOver) return;
    if (game_Paused || game_Held) {
        game_Paused = game_Held = 0;
        return;
    }
    for (int32_t* open :
         {&overlay_EmoteMenu, &overlay_RecentMessages, &overlay_EscapePrompt, &overlay_HelpShown}) {
        if (*open) {
            *open = 0;
            return;
        }
    }
    if (overlay_Briefing & kOverlayBriefingShown) {
        overlay_Briefing &= ~kOverlayBriefingShown;
        return;
    }
    if (overlay_MapMode) {
        overlay_MapMode = 0;
        return;
    }
    // The command map stays open while the start delay runs.
    if (cmap_Open && client_GetStartDelayLeft() == 0) {
        cmap_Toggle();
        return;
    }
    overlay_EscapePrompt = 1;
}

void command_Pause() {
    flip(&game_Paused);
    overlay_EscapePrompt = 0;
    key_ClearRing();
    if (game_Paused) sound_StopAllClearVoices();
}

void command_HudColour() {
    const int32_t next = overlay_HudColourIndex + 1;
    overlay_HudColourIndex = next >= 0 && next < kOverlayHudColours ? next : 0;
    overlay_HudColour = overlay_HudColours[overlay_HudColourIndex];
}

void command_FriendlyTags() {
    overlay_FriendlyTags = overlay_FriendlyTags == 0 ? 1 : overlay_FriendlyTags == 1 ? 2 : 0;
    static const char* const kTexts[] = {"STRMISC_FRIENDLYTAGS_OFF", "STRMISC_FRIENDLYTAGS_FULL",
                                         "STRMISC_FRIENDLYTAGS_BRIEF"};
    message_Show(misc_Text(kTexts[overlay_FriendlyTags]));
}

bool player_RidesNoEmoteVehicle() {
    const DCB* p = player_LocalObject;
    return p != nullptr && p->vehicle != nullptr && p->vehicle->def != nullptr &&
           (p->vehicle->def->attributes & ITEMDEF_NO_EMOTES) != 0;
}

void command_LookOffset(int32_t arg1, int32_t sign) {
    const int64_t offset = static_cast<int64_t>(world_LookOffset) + sign * static_cast<int64_t>(arg1);
    world_LookOffset =
        static_cast<int32_t>(std::clamp<int64_t>(offset, kWorldLookOffsetMin, kWorldLookOffsetMax));
}

void command_Briefing() {
    if (mp_IsMultiplayer) {
        overlay_Briefing = overlay_Briefing != 0 ? 0 : kOverlayBriefingShown;
    } else if (overlay_Briefing != kOverlayBriefingShown) {
        overlay_Briefing = kOverlayBriefingShown;
        overlay_SetInfoPage(0);
    } else {
        overlay_Briefing = 0;
    }
}

void command_HostToggle(int32_t state, const char* onId, const char* offId) {
    message_Show(misc_Text(state ? onId : offId));
}

void command_Medic() {
    if (!mp_IsMultiplayer || !input_LocalPlayerDead() || client_MedicCooldown > 0) return;
    const uint32_t length =
        client_WriteObjectIndex(client_MessageBuffer, kClientMessageBufferSize, player_LocalObject);
    client_QueueMessage(kMessageMedic, 1, resend_ForRate(), client_MessageBuffer, length);
    client_MedicCooldown = kMedicCooldown;
}

void command_InGameMenu(const char* menuFile, void (*setup)()) {
    if (fe_IsInGameMenuOpen()) {
        fe_CloseInGameMenu();
    } else {
        fe_OpenInGameMenu(menuFile, setup);
    }
}

int32_t zoom_Scaled(int32_t zoom, bool in) {
    const double product = static_cast<double>(zoom) * (in ? kZoomIn : kZoomOut);
    const double bounded =
        std::clamp(product, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    const auto scaled = static_cast<int32_t>(bounded);
    return in ? std::max(scaled, kZoomMin) : std::min(scaled, kZoomMax);
}

void command_Zoom(bool in) {
    int32_t* zoom = !cmap_Open && !overlay_MapMode2 ? &hud_RadarZoom : &cmap_MapZoom;
    *zoom = zoom_Scaled(*zoom, in);
}

// 362: back from the second map mode to the first, or the first flipped;
// 363: into the second map mode, or the first flipped while in it.
void command_MapMode(bool second) {
    const bool leave = second ? overlay_MapMode2 != 1 : overlay_MapMode2 != 0;
    if (!leave) {
        flip(&overlay_MapMode);
        return;
    }
    overlay_MapMode2 = second ? 1 : 0;
    overlay_MapMode = 1;
}

void (*const kNodeEditor[])() = {nodeed_MoveDown1,    nodeed_MoveUp1,      nodeed_MoveDown15,
                                 nodeed_MoveUp15,     nodeed_MoveDownUnit, nodeed_MoveUpUnit,
                                 nodeed_PreviousNode, nodeed_NextNode};
constexpr int32_t kNodeEditorFirst = 381;

bool player_NoOutsideViews() {
    return player_LocalObject != nullptr && (player_LocalObject->flags & DCB_NO_OUTSIDE_VIEWS) != 0;
}

void camera_Target(uint32_t mode) {
    if (player_LocalObject != nullptr) camera_SetTarget(player_LocalObject, mode);
}

void command_FirstPersonView() {
    camera_View &= ~kViewCockpit;
    if (camera_Mode != 0) camera_Target(0);
    input_CameraFlags |= 0x4000000;
}

void command_CockpitView() {
    if (camera_Mode != 0) {
        camera_View |= kViewCockpit;
        camera_Target(0);
    } else if ((camera_View & kViewCockpit) == 0) {
        camera_View |= kViewCockpit;
    } else {
        camera_View ^= kViewCockpitAlternate;
    }
    input_CameraFlags |= 0x10000000;
}

void command_Pitch(bool up) {
    BinAngle pitch = up ? camera_Pitch - kPitchStep : camera_Pitch + kPitchStep;
    if (pitch > kPitchDownLimit && pitch <= 0x80000000u) {
        pitch = kPitchDownLimit;
    } else if (pitch > 0x80000000u && pitch < kPitchUpLimit) {
        pitch = kPitchUpLimit;
    }
    camera_Pitch = pitch;
    input_CameraFlags |= up ? 0x100 : 0x4;
}

void command_CameraZoom(bool in) {
    const int32_t step = std::max(camera_Distance >> 6, kZoomStepMin);
    if (in) {
        camera_Distance = static_cast<int32_t>(
            std::max<int64_t>(static_cast<int64_t>(camera_Distance) - step, kDistanceMin));
        input_CameraFlags |= 0x80;
    } else {
        camera_Distance = static_cast<int32_t>(
            std::min<int64_t>(static_cast<int64_t>(camera_Distance) + step, kDistanceMax));
        input_CameraFlags |= 0x200;
    }
}

// The camera commands that need the node editor off.
void command_CameraMove(int32_t command) {
    if (nodeed_Mode) return;
    switch (command) {
        case 410:
            input_CameraFlags |= 0x10;
            return;
        case 411:
            input_CameraFlags |= 0x40;
            return;
        case 412:
        case 413:
            command_Pitch(command == 412);
            return;
        default:
            command_CameraZoom(command == 414);
            return;
    }
}

void command_HostAdministration(int32_t command, int32_t arg1) {
    if (!host_Multiplayer()) return;
    switch (command) {
        case 44:
            if (slot_InRange(arg1, kSessionClientRecords)) server_KickClient(arg1);
            return;
        case 57:
            server_ReportCheckWords();
            return;
        case 58:
            server_WritePuntLog();
            return;
        case 103:
            if (arg1 >= 0 && arg1 <= kServerUpdateDelayMax) server_SetUpdateDelay(arg1);
            return;
        case 106:
            server_ResetGame();
            return;
        case 107:
            if (slot_InRange(arg1, kSessionClientRecords)) server_BanClientAddress(arg1);
            return;
        case 108:
            command_HostToggle(server_ToggleLastGame(), "STRMISC_LASTGAME_ON", "STRMISC_LASTGAME_OFF");
            return;
        case 119:
            command_HostToggle(server_ToggleLocked(), "STRMISC_LOCKGAME_ON", "STRMISC_LOCKGAME_OFF");
            return;
        default:
            return;
    }
}

}  // namespace

void cmd_SystemCommand(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse) {
    const int32_t step = reverse ? -1 : 1;
    DCB* const local = player_LocalObject;
    switch (command) {
        case 1:
            key_SetCapsLockOff();
            chat_SetText(misc_Text("STRMISC_ENTERCMD"), nullptr, cmd_ExecuteLine, kChatPromptLength);
            return;
        case 2:
            game_SaveScreenshot();
            return;
        case 3:
            mission_EndStatus = kEndStatusLeaveMission;
            sound_Play2D(0);
            return;
        case 4:
            mission_EndStatus = kEndStatusLeaveGame;
            return;
        case 8:
            world_NodeDisplay = world_NodeDisplay == 0 ? 1 : 0;
            return;
        case 9:
            flip(&overlay_HelpShown);
            return;
        case 10:
            flip(&game_MouseFlip);
            return;
        case 11:
            command_HudColour();
            return;
        case 12:
            flip(&overlay_HostListMode);
            return;
        case kCommandRestart:
            command_Restart(arg1);
            return;
        case 20:
            command_MouseScale(arg1, reverse);
            return;
        case 21:
            command_Escape();
            return;
        case 29:
            flip(&optics_AnyView);
            return;
        case 32:
            player_NextWaypoint(step);
            return;
        case 33:
            if (single_Play() && local != nullptr) dcb_DropCarried(local);
            return;
        case 34:
            if (single_Play()) command_Pause();
            return;
        case 39:
            flip(&overlay_RecentMessages);
            return;
        case 40:
            if (mp_IsMultiplayer && !host_Dedicated()) command_FriendlyTags();
            return;
        case 41:
            if (single_Play()) overlay_ObjectivesTimer = kObjectivesFull;
            return;
        case 42:
            player_NextWaypointByType(step);
            return;
        case 43:
            if (!player_RidesNoEmoteVehicle()) flip(&overlay_EmoteMenu);
            return;
        case 45:
            if (slot_InRange(arg1, kClientReceiveSlots)) client_SendReceiveToggle(arg1, arg2);
            return;
        case 46:
            mission_EndStatus = 5;
            return;
        case 47:
            flip(&client_Verbose);
            message_Show(misc_Text(client_Verbose ? "STRMISC_VERBOSE_ON" : "STRMISC_VERBOSE_OFF"));
            return;
        case 48:
            flip(&score_SaveScores);
            message_Show(score_SaveScores ? "Save Scores: On" : "Save Scores: Off");
            return;
        case 50:
            client_RequestLoadAll(arg1, arg2, arg3);
            return;
        case 55:
        case 56:
            command_LookOffset(arg1, command == 55 ? 1 : -1);
            return;
        case 60:
            if (local != nullptr) player_DropCurrentWeapon(local, 1);
            return;
        case 61:
            gameloop_AdvanceCycle();
            return;
        case 63:
            command_Briefing();
            return;
        case 100:
            if (mp_IsMultiplayer) chat_OpenIfQuiet("STRMISC_TALKTEAM", chat_SendTeam);
            return;
        case 101:
            chat_OpenIfQuiet("STRMISC_TALK", chat_SendAll);
            return;
        case 102:
            if (host_Multiplayer() && (host_Dedicated() || overlay_HostListMode)) {
                server_TogglePlayerBox();
            } else {
                client_CycleOverlayMode();
            }
            return;
        case 104:
            if (host_Multiplayer())
                chat_SetText(misc_Text("STRMISC_TALKRED"), nullptr, chat_SendRed, kChatPromptLength);
            return;
        case 105:
            if (host_Multiplayer())
                chat_SetText(misc_Text("STRMISC_TALKBLUE"), nullptr, chat_SendBlue, kChatPromptLength);
            return;
        case 44:
        case 57:
        case 58:
        case 103:
        case 106:
        case 107:
        case 108:
        case 119:
            command_HostAdministration(command, arg1);
            return;
        case 126:
            cmd_ExecuteLine(chat_LastLine);
            return;
        case 127:
            game_DebugOptions ^= kDebugFixedStep;
            return;
        case 128:
            hud_ToggleVisibility();
            return;
        case 163:
            if (input_LocalPlayerDead() || mp_MissionOver) cmd_Dispatch(kCommandRestart, 0, 0, 0, 0);
            return;
        case 216:
            command_Medic();
            return;
        case 217:
        case 493:
            if (local != nullptr && ((local->flags & DCB_LOADOUT) != 0 || client_GetStartDelayLeft() != 0))
                command_InGameMenu("kuvovrly.mnu", fe_LoadoutScreenSetup);
            return;
        case 300:
            if (local != nullptr) wingman_OpenMenu(local);
            return;
        case 360:
        case 361:
            command_Zoom(command == 360);
            return;
        case 362:
        case 363:
            command_MapMode(command == 363);
            return;
        case 380:
            flip(&nodeed_Mode);
            return;
        case 401:
            command_FirstPersonView();
            return;
        case 402:
            command_CockpitView();
            return;
        case 403:
            if (!player_NoOutsideViews()) camera_Target(1);
            input_CameraFlags |= 0x8000000;
            return;
        case 404:
        case 405:
            if (!player_NoOutsideViews()) camera_Target(command == 404 ? 2 : 3);
            return;
        case 410:
        case 411:
        case 412:
        case 413:
        case 414:
        case 415:
            command_CameraMove(command);
            return;
        case 416:
            camera_Restore();
            return;
        case 420:
            if (single_Play()) save_SaveGame(-1, text_Get("Overlays", "STROVER_SLOT"));
            return;
        case 422:
            if (single_Play()) flip(&overlay_ScoreShown);
            return;
        case 490:
            model_ToggleSkinnedDraw();
            return;
        case 491:
            model_ToggleSegmentedDraw();
            return;
        case 492:
            particle_ToggleDebug();
            return;
        case 494:
            command_InGameMenu("kuvdbgov.mnu", fe_ColourEditorSetup);
            return;
        default:
            if (command >= kNodeEditorFirst && command < kNodeEditorFirst + 8 && nodeed_Mode)
                kNodeEditor[command - kNodeEditorFirst]();
            return;
    }
}

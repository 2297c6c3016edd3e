// The system commands: what the dispatcher does with a command that no
// handler of the game took. A command whose condition fails does nothing.
// The host's administration acts only on a multiplayer host, and the
// player slots and values it is given are checked against their ranges.
#include "runtime/game/syscmd.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "ai/ai.h"
#include "combat/combat.h"
#include "frontend/frontend.h"
#include "gfx/mission_gfx.h"
#include "hud/hud.h"
#include "mission/dlg.h"
#include "mission/mission.h"
#include "particles/particles.h"
#include "render/render.h"
#include "runtime/game/chat.h"
#include "runtime/game/chat_send.h"
#include "runtime/game/cmd_codes.h"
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
    // A rate of 31 gives 310000 / 31000 = 10, and rates above 310 give 0. The product is made in
    // 64 bits so that a large rate does not wrap it.
    return static_cast<int32_t>(kResendBase / (static_cast<uint64_t>(kResendUnit) * mp_SessionRate));
}

// The chat line for a system command, unless a chat message went out in
// the last 8 frames.
void chat_OpenIfQuiet(const char* promptId, ChatCallback callback) {
    // A gap of exactly 8 frames still blocks; the line opens from the ninth on.
    if (client_FrameCount - chat_LastSendTime <= kChatCooldownFrames) return;
    key_SetCapsLockOff();
    chat_SetText(misc_Text(promptId), nullptr, callback, kChatPromptLength);
}

// A nonzero arg1 is the new scale itself; zero steps the present one by 16, down when reverse is
// set. The sum is made in 64 bits so that it cannot overflow before the bounds apply: 500 stepped
// up ends at 511, and 10 stepped down becomes -6 and ends at 1.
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

// Queues the restart message with the chosen spawn point. arg1 counts the points from 1, as
// prompt_Respawn queues it; 0, a number past the last point or a null point leaves spawn at 0.
void command_Restart(int32_t arg1) {
    if (game_Held) input_QueueCommand(CMD_HOLD_RESTART, 0, 0, 0, 0);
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
        // Pause and hold end together with one press, before the overlays are looked at.
        game_Paused = game_Held = 0;
        return;
    }
    // The order in the list is the order of closing, one per press: with the emote menu and the
    // help both open, the first press closes the menu and the second the help, and only a later
    // one can reach the escape prompt.
    for (int32_t* open :
         {&overlay_EmoteMenu, &overlay_RecentMessages, &overlay_EscapePrompt, &overlay_HelpShown}) {
        if (*open) {
            *open = 0;
            return;
        }
    }
    if (overlay_Briefing & kOverlayBriefingShown) {
        // Clears just the shown bit and keeps the rest of the word, unlike command_Briefing, which
        // writes the whole word.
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
    // Also reached with the command map open during the start delay: the map stays and the prompt
    // comes up as well.
    overlay_EscapePrompt = 1;
}

// Reached through CMD_PAUSE, in single play only. The key ring is emptied on the way in and on the
// way out, so keys waiting there from before the change are not read after it; voices are stopped
// only on the way in.
void command_Pause() {
    flip(&game_Paused);
    overlay_EscapePrompt = 0;
    key_ClearRing();
    if (game_Paused) sound_StopAllClearVoices();
}

void command_HudColour() {
    const int32_t next = overlay_HudColourIndex + 1;
    // Wraps from the last colour to 0. An index outside the table also ends at 0, which keeps the
    // lookup below in range.
    overlay_HudColourIndex = next >= 0 && next < kOverlayHudColours ? next : 0;
    overlay_HudColour = overlay_HudColours[overlay_HudColourIndex];
}

void command_FriendlyTags() {
    // Runs 0, 1, 2, 0 for off, full and brief; any other value becomes 0, so the index into kTexts
    // stays within its three entries.
    overlay_FriendlyTags = overlay_FriendlyTags == 0 ? 1 : overlay_FriendlyTags == 1 ? 2 : 0;
    static const char* const kTexts[] = {"STRMISC_FRIENDLYTAGS_OFF", "STRMISC_FRIENDLYTAGS_FULL",
                                         "STRMISC_FRIENDLYTAGS_BRIEF"};
    message_Show(misc_Text(kTexts[overlay_FriendlyTags]));
}

bool player_RidesNoEmoteVehicle() {
    // No player, no vehicle or a vehicle without a definition answers false, and the emote menu
    // may open.
    const DCB* p = player_LocalObject;
    return p != nullptr && p->vehicle != nullptr && p->vehicle->def != nullptr &&
           (p->vehicle->def->attributes & ITEMDEF_NO_EMOTES) != 0;
}

void command_LookOffset(int32_t arg1, int32_t sign) {
    // In 64 bits, since both the negation of the lowest int32_t and the sum could overflow 32; the
    // clamp brings the result back before the cast.
    const int64_t offset = static_cast<int64_t>(world_LookOffset) + sign * static_cast<int64_t>(arg1);
    world_LookOffset =
        static_cast<int32_t>(std::clamp<int64_t>(offset, kWorldLookOffsetMin, kWorldLookOffsetMax));
}

void command_Briefing() {
    // In multiplayer any nonzero word closes the briefing. In single play only the exact value
    // kOverlayBriefingShown does; any other word is replaced by it.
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
    // The callers pass the toggle's own result, so the text follows what the toggle answered.
    message_Show(misc_Text(state ? onId : offId));
}

void command_Medic() {
    // Only a dead player may ask, and the cooldown of 620 set at the end blocks further requests
    // until it is back at 0 or below.
    if (!mp_IsMultiplayer || !input_LocalPlayerDead() || client_MedicCooldown > 0) return;
    const uint32_t length =
        client_WriteObjectIndex(client_MessageBuffer, kClientMessageBufferSize, player_LocalObject);
    client_QueueMessage(kMessageMedic, 1, resend_ForRate(), client_MessageBuffer, length);
    client_MedicCooldown = kMedicCooldown;
}

void command_InGameMenu(const char* menuFile, void (*setup)()) {
    // Any open in-game menu is closed, not just the one of menuFile, so the colour editor's
    // command also closes the loadout menu.
    if (fe_IsInGameMenuOpen()) {
        fe_CloseInGameMenu();
    } else {
        fe_OpenInGameMenu(menuFile, setup);
    }
}

int32_t zoom_Scaled(int32_t zoom, bool in) {
    // Example in 16.16: 65536 becomes 64225 going in and 66846 going out.
    const double product = static_cast<double>(zoom) * (in ? kZoomIn : kZoomOut);
    // Casting a double outside the int32_t range is undefined, so the product is bounded first.
    const double bounded =
        std::clamp(product, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    const auto scaled = static_cast<int32_t>(bounded);
    // Each direction is held only at the limit it moves towards. From 4096 upward, 2 percent is
    // more than 80 units, so cutting off the fraction does not stall the way out.
    return in ? std::max(scaled, kZoomMin) : std::min(scaled, kZoomMax);
}

void command_Zoom(bool in) {
    // The radar's zoom, unless the command map or the second map mode is open; the first map mode
    // still changes the radar's.
    int32_t* zoom = !cmap_Open && !overlay_MapMode2 ? &hud_RadarZoom : &cmap_MapZoom;
    *zoom = zoom_Scaled(*zoom, in);
}

// CMD_MAP_MODE_FIRST: back from the second map mode to the first, or the
// first flipped; CMD_MAP_MODE_SECOND: into the second map mode, or the first
// flipped while in it.
void command_MapMode(bool second) {
    // leave is true when the map is not yet in the mode asked for. Then that mode is set and
    // overlay_MapMode turned on even if it was off; asking for the same mode again flips
    // overlay_MapMode.
    const bool leave = second ? overlay_MapMode2 != 1 : overlay_MapMode2 != 0;
    if (!leave) {
        flip(&overlay_MapMode);
        return;
    }
    overlay_MapMode2 = second ? 1 : 0;
    overlay_MapMode = 1;
}

// Indexed by the command code less CMD_NODE_DOWN_1, so the entries must stand in the order of the
// codes. The assertion below checks their number, not their order.
void (*const kNodeEditor[])() = {nodeed_MoveDown1,    nodeed_MoveUp1,      nodeed_MoveDown15,
                                 nodeed_MoveUp15,     nodeed_MoveDownUnit, nodeed_MoveUpUnit,
                                 nodeed_PreviousNode, nodeed_NextNode};
static_assert(std::size(kNodeEditor) == CMD_NODE_NEXT - CMD_NODE_DOWN_1 + 1);

bool player_NoOutsideViews() {
    return player_LocalObject != nullptr && (player_LocalObject->flags & DCB_NO_OUTSIDE_VIEWS) != 0;
}

void camera_Target(uint32_t mode) {
    if (player_LocalObject != nullptr) camera_SetTarget(player_LocalObject, mode);
}

void command_FirstPersonView() {
    // The cockpit bit is cleared before the target is set, and the target is set only when coming
    // from another camera mode. The alternate bit is kept for the next cockpit view.
    camera_View &= ~kViewCockpit;
    if (camera_Mode != 0) camera_Target(0);
    input_CameraFlags |= 0x4000000;
}

void command_CockpitView() {
    // Three cases: from another camera mode it asks for mode 0 with the cockpit on; from first
    // person it just turns the cockpit on; in the cockpit already it flips the alternate, so
    // camera_View goes 0x1, 0x5, 0x1.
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
    // The angle wraps: up from 0 gives 0xFF800000, which is within the up limit and stays. Values
    // up to 0x80000000 count as down, so 0x40800000 goes back to 0x40000000; values above it count
    // as up, so 0xCF800000 goes back to 0xD0000000.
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
    // A 64th of the distance, but at least 2048, which takes over below 131072. The move is worked
    // out in 64 bits and held at 32768 going in and at 0x2000000 going out.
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
        case CMD_CAMERALEFT:
            input_CameraFlags |= 0x10;
            return;
        case CMD_CAMERARIGHT:
            input_CameraFlags |= 0x40;
            return;
        case CMD_CAMERAUP:
        case CMD_CAMERADOWN:
            command_Pitch(command == CMD_CAMERAUP);
            return;
        // Only the two zoom codes are left here, since commands_Views passes on just these six.
        default:
            command_CameraZoom(command == CMD_CAMERAZOOMIN);
            return;
    }
}

void command_HostAdministration(int32_t command, int32_t arg1) {
    // One test for the whole group: off a multiplayer host these codes are taken but do nothing.
    if (!host_Multiplayer()) return;
    switch (command) {
        case CMD_PUNT:
            // Slots run from 0 to kSessionClientRecords - 1; a number outside is dropped without a
            // message.
            if (slot_InRange(arg1, kSessionClientRecords)) server_KickClient(arg1);
            return;
        case CMD_PUNTCRC:
            server_ReportCheckWords();
            return;
        case CMD_PUNTLOG:
            server_WritePuntLog();
            return;
        case CMD_NETDELAY:
            if (arg1 >= 0 && arg1 <= kServerUpdateDelayMax) server_SetUpdateDelay(arg1);
            return;
        case CMD_RESETGAMES:
            server_ResetGame();
            return;
        case CMD_BAN:
            if (slot_InRange(arg1, kSessionClientRecords)) server_BanClientAddress(arg1);
            return;
        case CMD_LASTGAME:
            command_HostToggle(server_ToggleLastGame(), "STRMISC_LASTGAME_ON", "STRMISC_LASTGAME_OFF");
            return;
        case CMD_LOCKGAME:
            command_HostToggle(server_ToggleLocked(), "STRMISC_LOCKGAME_ON", "STRMISC_LOCKGAME_OFF");
            return;
        default:
            return;
    }
}

// One system command as the dispatcher hands it on.
struct SystemCommand {
    int32_t code, arg1, arg2, arg3;
    uint32_t reverse;
};

// Each group below takes the codes it owns, whatever their conditions say,
// and answers whether the code was one of them.

// Leaving, restarting, pausing and saving the mission; the screenshot.
bool commands_Mission(const SystemCommand& c) {
    switch (c.code) {
        case CMD_PRINTSCREEN:
            game_SaveScreenshot();
            return true;
        case CMD_EXIT:
            mission_EndStatus = kEndStatusLeaveMission;
            sound_Play2D(nullptr);
            return true;
        case CMD_QUIT:
            mission_EndStatus = kEndStatusLeaveGame;
            return true;
        case CMD_RESTART:
            command_Restart(c.arg1);
            return true;
        case CMD_ESCAPE:
            command_Escape();
            return true;
        case CMD_PAUSE:
            // Answering true in multiplayer too keeps the code from being offered to the later
            // groups.
            if (single_Play()) command_Pause();
            return true;
        case CMD_SESSION_END:
            mission_EndStatus = 5;
            return true;
        case CMD_ADVANCE_CYCLE:
            gameloop_AdvanceCycle();
            return true;
        case CMD_TOGGLE_ITEM:
            // Goes through the dispatcher rather than straight to command_Restart, so a played
            // record that sends this code still has the restart refused: replay_IsRefused covers
            // CMD_RESTART.
            if (input_LocalPlayerDead() || mp_MissionOver) cmd_Dispatch(CMD_RESTART, 0, 0, 0, 0);
            return true;
        case CMD_SAVEGAME:
            if (single_Play()) save_SaveGame(-1, text_Get("Overlays", "STROVER_SLOT"));
            return true;
        default:
            return false;
    }
}

// The overlays and their pages, the radar and the map, and the in-game
// menus.
bool commands_Overlays(const SystemCommand& c) {
    const DCB* const local = player_LocalObject;
    switch (c.code) {
        case CMD_HELP:
            flip(&overlay_HelpShown);
            return true;
        case CMD_HUD_COLOUR:
            command_HudColour();
            return true;
        case CMD_HOST_LIST_MODE:
            flip(&overlay_HostListMode);
            return true;
        case CMD_OLDMESSAGES:
            flip(&overlay_RecentMessages);
            return true;
        case CMD_SHOWFRIENDLY:
            if (mp_IsMultiplayer && !host_Dedicated()) command_FriendlyTags();
            return true;
        case CMD_OBJECTIVES:
            if (single_Play()) overlay_ObjectivesTimer = kObjectivesFull;
            return true;
        case CMD_AUDIOEMOTE:
            if (!player_RidesNoEmoteVehicle()) flip(&overlay_EmoteMenu);
            return true;
        case CMD_BRIEFING:
            command_Briefing();
            return true;
        case CMD_PLAYERLIST_ALT:
            // A host that plays along gets the player box only in list mode, a dedicated one
            // whatever the mode; for everyone else the command cycles the client's overlay.
            if (host_Multiplayer() && (host_Dedicated() || overlay_HostListMode)) {
                server_TogglePlayerBox();
            } else {
                client_CycleOverlayMode();
            }
            return true;
        case CMD_HUDONOFF:
            hud_ToggleVisibility();
            return true;
        case CMD_SHOWSCORE:
            if (single_Play()) flip(&overlay_ScoreShown);
            return true;
        case CMD_RADARIN:
        case CMD_RADAROUT:
            command_Zoom(c.code == CMD_RADARIN);
            return true;
        case CMD_MAP_MODE_FIRST:
        case CMD_MAP_MODE_SECOND:
            command_MapMode(c.code == CMD_MAP_MODE_SECOND);
            return true;
        case CMD_LOADOUT_MENU:
        case CMD_LOADOUT_MENU_DEBUG:
            // Allowed while the local player's object has the loadout flag, or for any local
            // object while the start delay still runs.
            if (local != nullptr && ((local->flags & DCB_LOADOUT) != 0 || client_GetStartDelayLeft() != 0))
                command_InGameMenu("kuvovrly.mnu", fe_LoadoutScreenSetup);
            return true;
        case CMD_COLOUR_EDITOR:
            command_InGameMenu("kuvdbgov.mnu", fe_ColourEditorSetup);
            return true;
        default:
            return false;
    }
}

// The camera views and the look offset.
bool commands_Views(const SystemCommand& c) {
    switch (c.code) {
        case CMD_OPTICS_ANY_VIEW:
            flip(&optics_AnyView);
            return true;
        case CMD_LOOK_OFFSET_ADD:
        case CMD_LOOK_OFFSET_SUBTRACT:
            command_LookOffset(c.arg1, c.code == CMD_LOOK_OFFSET_ADD ? 1 : -1);
            return true;
        case CMD_VIEW1ST:
            command_FirstPersonView();
            return true;
        case CMD_VIEWCOCKPIT:
            command_CockpitView();
            return true;
        case CMD_VIEWCHASE:
            // The flag below is set even when the object forbids outside views; only the camera
            // change is held back.
            if (!player_NoOutsideViews()) camera_Target(1);
            input_CameraFlags |= 0x8000000;
            return true;
        case CMD_VIEW_OUTSIDE_2:
        case CMD_VIEW_OUTSIDE_3:
            if (!player_NoOutsideViews()) camera_Target(c.code == CMD_VIEW_OUTSIDE_2 ? 2 : 3);
            return true;
        case CMD_CAMERALEFT:
        case CMD_CAMERARIGHT:
        case CMD_CAMERAUP:
        case CMD_CAMERADOWN:
        case CMD_CAMERAZOOMIN:
        case CMD_CAMERAZOOMOUT:
            command_CameraMove(c.code);
            return true;
        case CMD_CAMERARESTORE:
            // Works with the node editor on as well, since it does not pass through
            // command_CameraMove.
            camera_ResetOrbit();
            return true;
        default:
            return false;
    }
}

// The chat lines and the typed command line.
bool commands_Chat(const SystemCommand& c) {
    switch (c.code) {
        case CMD_COMMAND:
            key_SetCapsLockOff();
            // cmd_ExecuteLine is the callback here, so what is typed runs as a command instead of
            // going out as chat. The 8-frame wait of chat_OpenIfQuiet does not apply.
            chat_SetText(misc_Text("STRMISC_ENTERCMD"), nullptr, cmd_ExecuteLine, kChatPromptLength);
            return true;
        case CMD_STALK:
            if (mp_IsMultiplayer) chat_OpenIfQuiet("STRMISC_TALKTEAM", chat_SendTeam);
            return true;
        case CMD_TALK:
            chat_OpenIfQuiet("STRMISC_TALK", chat_SendAll);
            return true;
        case CMD_TALKRED:
            // The lines to one side are for the host alone and skip the wait after the last
            // message.
            if (host_Multiplayer())
                chat_SetText(misc_Text("STRMISC_TALKRED"), nullptr, chat_SendRed, kChatPromptLength);
            return true;
        case CMD_TALKBLUE:
            if (host_Multiplayer())
                chat_SetText(misc_Text("STRMISC_TALKBLUE"), nullptr, chat_SendBlue, kChatPromptLength);
            return true;
        case CMD_REPEATCOMMAND:
            cmd_ExecuteLine(chat_LastLine);
            return true;
        default:
            return false;
    }
}

// The session: the host's administration and what the client asks of it.
bool commands_Session(const SystemCommand& c) {
    switch (c.code) {
        case CMD_PUNT:
        case CMD_PUNTCRC:
        case CMD_PUNTLOG:
        case CMD_NETDELAY:
        case CMD_RESETGAMES:
        case CMD_BAN:
        case CMD_LASTGAME:
        case CMD_LOCKGAME:
            command_HostAdministration(c.code, c.arg1);
            return true;
        case CMD_BOZO:
            // Not part of the host's administration, so a client may send it too; the slot has its
            // own range, kClientReceiveSlots.
            if (slot_InRange(c.arg1, kClientReceiveSlots)) client_SendReceiveToggle(c.arg1, c.arg2);
            return true;
        case CMD_REQUEST_LOAD_ALL:
            client_RequestLoadAll(c.arg1, c.arg2, c.arg3);
            return true;
        case CMD_MEDICREQ:
            command_Medic();
            return true;
        default:
            return false;
    }
}

// What the local player carries and where its waypoints lead.
bool commands_Player(const SystemCommand& c) {
    DCB* const local = player_LocalObject;
    // reverse turns the waypoint steps round; the other commands of this group ignore it.
    const int32_t step = c.reverse ? -1 : 1;
    switch (c.code) {
        case CMD_NEXTWAYPOINT:
            player_NextWaypoint(step);
            return true;
        case CMD_NEXT_WAYPOINT_BY_TYPE:
            player_NextWaypointByType(step);
            return true;
        case CMD_DROP_CARRIED:
            // Single play only, while dropping the weapon below works in multiplayer as well.
            if (single_Play() && local != nullptr) dcb_DropCarried(local);
            return true;
        case CMD_DROP_WEAPON:
            if (local != nullptr) player_DropCurrentWeapon(local);
            return true;
        case CMD_TEAMMATEMENU:
            if (local != nullptr) wingman_OpenMenu(local);
            return true;
        default:
            return false;
    }
}

// The player's options and the debug switches.
bool commands_Options(const SystemCommand& c) {
    switch (c.code) {
        case CMD_FLIPMOUSE:
            flip(&game_MouseFlip);
            return true;
        case CMD_MOUSESCALE:
            command_MouseScale(c.arg1, c.reverse);
            return true;
        case CMD_VERBOSE:
            flip(&client_Verbose);
            message_Show(misc_Text(client_Verbose ? "STRMISC_VERBOSE_ON" : "STRMISC_VERBOSE_OFF"));
            return true;
        case CMD_SAVESCORES:
            flip(&score_SaveScores);
            message_Show(score_SaveScores ? "Save Scores: On" : "Save Scores: Off");
            return true;
        case CMD_FIXED_STEP:
            // Flips one option; the other debug options in the word stay as they are.
            game_DebugOptions ^= kDebugFixedStep;
            return true;
        case CMD_NODES:
            world_NodeDisplay = world_NodeDisplay == 0 ? 1 : 0;
            return true;
        case CMD_SKINNED_DRAW:
            model_ToggleSkinnedDraw();
            return true;
        case CMD_SEGMENTED_DRAW:
            model_ToggleSegmentedDraw();
            return true;
        case CMD_PARTICLE_DEBUG:
            particle_ToggleDebug();
            return true;
        default:
            return false;
    }
}

// The node editor: on or off, and its operations while it is on.
bool commands_NodeEditor(const SystemCommand& c) {
    if (c.code == CMD_NODE_EDITOR) {
        flip(&nodeed_Mode);
        return true;
    }
    // The range test also guards the table index in the next line. With the editor off the codes
    // are still taken, but nothing runs.
    if (c.code < CMD_NODE_DOWN_1 || c.code > CMD_NODE_NEXT) return false;
    if (nodeed_Mode) kNodeEditor[c.code - CMD_NODE_DOWN_1]();
    return true;
}

// Asked from first to last until one answers true, so a code listed in two groups would reach only
// the earlier one.
bool (*const kCommandGroups[])(const SystemCommand&) = {
    commands_Mission, commands_Overlays, commands_Views,   commands_Chat,
    commands_Session, commands_Player,   commands_Options, commands_NodeEditor,
};

}  // namespace

void cmd_SystemCommand(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse) {
    const SystemCommand c{command, arg1, arg2, arg3, reverse};
    for (auto* group : kCommandGroups) {
        // A code that no group owns falls out of the loop without effect.
        if (group(c)) return;
    }
}

// The "troop" command handler: the local player's commands on foot, one row
// of the table below per command code. Commands that find no player object
// or nothing to act on are still taken (1); codes outside the table, and a
// second fire that does not apply, are left to the next handler (0).
#include <cstdio>

#include "ai/ai.h"
#include "combat/player.h"
#include "combat/player_commands.h"
#include "combat/wpn_state.h"
#include "combat/wpnslots.h"
#include "frontend/frontend.h"
#include "gfx/face.h"
#include "hud/hud.h"
#include "mission/demo.h"
#include "render/render.h"
#include "runtime/game/cmd_codes.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/input_sample.h"
#include "runtime/game/msgline.h"
#include "runtime/game/text_expand.h"
#include "runtime/game_flags.h"
#include "runtime/key_state.h"
#include "runtime/text.h"
#include "session/session.h"
#include "world/obj_motion.h"
#include "world/world.h"

namespace {

constexpr int64_t kPitchUpLimit = 0x38E38E00;       // +80 degrees
constexpr int64_t kPitchDownLimit = -0x38E38E00;    // -80 degrees
constexpr int64_t kPitchProneUpLimit = 0x1C71C700;  // +40 degrees
constexpr int64_t kArgumentAngle = 65536;
constexpr int32_t kScopeScaleStep = 16;
constexpr int32_t kScopeScaleMin = 128;
constexpr int32_t kScopeScaleMax = 511;
constexpr int32_t kZoomStep = 2;
constexpr int32_t kZoomMin = 2;
constexpr int64_t kRangeStep = 0x640000;  // 100 units a range index
constexpr int32_t kHudDeclutterLevels = 4;
constexpr int32_t kMapModes = 3;
constexpr int32_t kDotSizes = 3;
constexpr int32_t kWeaponViews = 4;
constexpr int16_t kFullHealth = 16384;
constexpr int16_t kFullArmour = 8192;
constexpr int32_t kGrantedFireMissions = 8;
constexpr int32_t kWeaponClassGrenade = 3;
constexpr uint32_t kMessageStance = 29;
constexpr int32_t kFireExpression = 4;  // "ANGRY"
constexpr int32_t kFireExpressionWeight = 15;
constexpr uint32_t kMessageColour = 0xFFFFFFFFu;
// The self-queued forward step of the auto-move key and of "Last_move".
constexpr int32_t kSelfQueued = 1;

struct TroopCall {
    DCB* player;
    int32_t code;
    int32_t a;
    int32_t c;
    uint32_t reverse;
};
using TroopAction = int32_t (*)(const TroopCall&);
struct TroopRow {
    int16_t first, last;
    TroopAction action;
};

WeaponSlot* currentSlot(const TroopCall& k) { return player_ArmedSlot(k.player); }

int32_t stepWrapped(int32_t value, int32_t count) { return value + 1 >= count || value < 0 ? 0 : value + 1; }

int64_t clampWide(int64_t value, int64_t low, int64_t high) {
    return value < low ? low : value > high ? high : value;
}

void showMessage(const char* id, const char* value) {
    const char* text = text_Get("Misc", id);
    msg_AddMessageLine(value != nullptr ? text_ExpandArgs(text, value, nullptr, nullptr) : text,
                       kMessageColour);
}

void restock(DCB* player) {
    WeaponSet* set = wpnslots_SetOf(player);
    wpnslots_StartAmmoByClass(set->slots, set->pools, player->playerSlot);
    wpnslots_UpdateClipStates(set->clips, set->slots, dcb_MakeRef(player));
}

void reactToFire(DCB* player) {
    if (player->face != 0) face_QueueExpression(player->face, kFireExpression, kFireExpressionWeight);
}

// Automatic fire goes on only while the fire input is held: the repeat runs
// in the next frame, and a played record repeats as it was recorded.
int32_t fire(const TroopCall& k) {
    if (player_State.binocularView != 0) return 1;
    WeaponSlot* slot = currentSlot(k);
    if (slot == nullptr) return 1;
    if ((slot->type->flags & kWeaponAuto) != 0 && slot->currentState == kWeaponStateFire) {
        if (demo_PlaybackActive == 0 && input_IsCommandHeld(CMD_ATTACK_1) != 0)
            input_QueueCommand2(CMD_ATTACK_1, 0, 0, 0, 0);
        return 1;
    }
    if (wpn_PullTrigger(slot) != 0) reactToFire(k.player);
    return 1;
}

int32_t secondFire(const TroopCall& k) {
    if (player_State.binocularView != 0) return 1;
    WeaponSlot* slot = currentSlot(k);
    if (player_State.specialAction == 0 || slot == nullptr || slot->type->weapon_class != kWeaponClassGrenade)
        return 0;
    player_State.specialAction = 0;
    if (wpn_PullTriggerEx(slot, CMD_ATTACK_2, player_Beside.throwValue) != 0) reactToFire(k.player);
    return 1;
}

// The six movement keys: a request, or in the weapon-position edit mode a
// step of the current weapon's model on one axis. The walking keys first
// leave a vehicle and switch the auto-move key off, unless they are its own
// forward step.
int32_t move(const TroopCall& k, uint32_t request, int32_t axis, int32_t step, bool walks) {
    if ((game_Flags & kGameFlagWeaponEdit) != 0) {
        if (WeaponSlot* slot = currentSlot(k)) slot->type->pos[axis] += step;
        if (walks) key_SetScrollLockOff();
        return 1;
    }
    if (walks) {
        DCB* vehicle = k.player->vehicle;
        if (k.code == CMD_MOVE_FORWARD) {
            if (vehicle != nullptr && ai_IsObjectAloft(vehicle) == 0) seat_SendChange(k.player, vehicle, 0);
        } else if (vehicle != nullptr) {
            seat_ToggleVehicleSeat(k.player);
        }
        if (k.code != CMD_MOVE_FORWARD || k.c != kSelfQueued) key_SetScrollLockOff();
    }
    player_MoveRequests() |= request;
    return 1;
}

int32_t request(uint32_t value) {
    player_MoveRequests() |= value;
    return 1;
}

// Pitch changes are summed wide so that a large delta stops at the limit
// instead of wrapping past it.
int32_t lookPitch(const TroopCall& k, int64_t sign) {
    const int64_t high = (k.player->commandBits & kMoveStanceProne) != 0 ? kPitchProneUpLimit : kPitchUpLimit;
    const int64_t pitch = static_cast<int32_t>(k.player->pitch) + sign * k.a * kArgumentAngle;
    k.player->pitch = static_cast<BinAngle>(clampWide(pitch, kPitchDownLimit, high));
    return 1;
}

int32_t turn(const TroopCall& k, int64_t sign) {
    k.player->yaw += static_cast<BinAngle>(sign * k.a * kArgumentAngle);
    return 1;
}

// Stance changes go to the host, which sets the stance states with its
// answer; none while the player mans an emplaced weapon.
int32_t stance(const TroopCall& k) {
    const DCB* vehicle = k.player->vehicle;
    if (vehicle != nullptr && vehicle->def != nullptr && (vehicle->def->attributes & ITEMDEF_EWEAP) != 0)
        return 1;
    int32_t code = k.code;
    if (code == CMD_CROUCH && (k.player->commandBits & kMoveStanceCrouch) != 0) code = CMD_STAND;
    if (code == CMD_PRONE && (k.player->commandBits & kMoveStanceProne) != 0) code = CMD_STAND;
    const uint32_t length =
        net_WriteU16(client_MessageBuffer, kClientMessageBufferSize, static_cast<uint16_t>(code));
    client_QueueMessage(kMessageStance, 1, -1, client_MessageBuffer, length);
    return 1;
}

int32_t scopeScale(const TroopCall& k) {
    const int64_t step = k.reverse != 0 ? -kScopeScaleStep : kScopeScaleStep;
    int64_t scale = k.a != 0 ? k.a : plr_ViewOptions.scopeScale + step;
    if (scale > kScopeScaleMax) scale = kScopeScaleMax;
    if (scale <= kScopeScaleMin) scale = kScopeScaleMin;
    plr_ViewOptions.scopeScale = static_cast<int32_t>(scale);
    char value[16];
    std::snprintf(value, sizeof value, "%i", plr_ViewOptions.scopeScale);
    showMessage("STRMISC_SCOPESCALE", value);
    return 1;
}

int32_t reload(const TroopCall& k) {
    WeaponSlot* slot = currentSlot(k);
    if (slot == nullptr) return 1;
    const WeaponType* type = slot->type;
    // A weapon without a clip has nothing to reload.
    if (type->clipsize < 0) return 1;
    const bool sharedClip = type->clipslot >= 1 && type->clipslot < kClipStores;
    const int32_t inClip = sharedClip ? ammo_GetClipCount(type->clipslot, k.player) : slot->roundsInClip;
    if (inClip != type->clipsize && ammo_GetCount(type->ammoclass, k.player) != 0) wpn_RequestReload(slot);
    return 1;
}

void stepZoom(WeaponSlot* slot, uint32_t reverse) {
    const int64_t zoom = static_cast<int64_t>(slot->zoomLevel) + (reverse != 0 ? -kZoomStep : kZoomStep);
    int64_t limited = zoom > slot->type->scope_max_mag ? slot->type->scope_max_mag : zoom;
    if (limited < kZoomMin) limited = kZoomMin;
    slot->zoomLevel = static_cast<int32_t>(limited);
}

int32_t zoomOrWeapon(const TroopCall& k) {
    WeaponSlot* slot = currentSlot(k);
    if (slot != nullptr && slot->type->scope_max_zero != 0 && optics_IsActive() != 0)
        stepZoom(slot, k.reverse);
    else
        player_CycleWeapon(k.reverse != 0 ? -1 : 1);
    return 1;
}

int32_t zoom(const TroopCall& k) {
    WeaponSlot* slot = currentSlot(k);
    if (slot != nullptr && optics_IsActive() != 0) stepZoom(slot, k.reverse);
    return 1;
}

int32_t range(const TroopCall& k) {
    WeaponSlot* slot = currentSlot(k);
    if (slot == nullptr || slot->type->scope_max_zero == 0 || optics_IsActive() == 0) return 1;
    const int64_t index = static_cast<int64_t>(slot->rangeIndex) + (k.reverse != 0 ? -1 : 1);
    slot->rangeIndex = static_cast<int32_t>(clampWide(index, 0, slot->type->scope_max_zero));
    const int64_t distance = clampWide(slot->rangeIndex * kRangeStep, 0, INT32_MAX);
    slot->rangeElevation = wpn_ElevationForRange(slot->type, static_cast<int32_t>(distance), nullptr);
    return 1;
}

int32_t nothing(const TroopCall&) { return 1; }

constexpr TroopRow kTroopTable[] = {
    {CMD_SCOPE, CMD_SCOPE,
     [](const TroopCall&) {
         player_ToggleZoom();
         return 1;
     }},
    {CMD_VIEW_OPTION, CMD_VIEW_OPTION,
     [](const TroopCall&) {
         plr_ViewOptions.viewOption ^= 1u;
         return 1;
     }},
    {CMD_SHOWHUD, CMD_SHOWHUD,
     [](const TroopCall&) {
         plr_ViewOptions.weaponView = (plr_ViewOptions.weaponView + 1) & (kWeaponViews - 1);
         return 1;
     }},
    {CMD_HUDDETAIL, CMD_HUDDETAIL,
     [](const TroopCall&) {
         plr_ViewOptions.hudDeclutter = stepWrapped(plr_ViewOptions.hudDeclutter, kHudDeclutterLevels);
         hud_SetDeclutterLevel(plr_ViewOptions.hudDeclutter);
         return 1;
     }},
    {CMD_TRACERS, CMD_TRACERS, nothing},
    {CMD_TROOP_IGNORED_160, CMD_TROOP_IGNORED_160, nothing},
    {CMD_TROOP_IGNORED_162, CMD_TROOP_IGNORED_162, nothing},
    {CMD_TROOP_IGNORED_172, CMD_TROOP_IGNORED_172, nothing},
    {CMD_BINOCULARS, CMD_BINOCULARS,
     [](const TroopCall&) {
         player_State.binocularView = player_State.binocularView == 0 ? 1 : 0;
         return 1;
     }},
    {CMD_MAP_TOGGLE, CMD_MAP_TOGGLE,
     [](const TroopCall&) {
         overlay_MapMode = stepWrapped(overlay_MapMode, kMapModes);
         return 1;
     }},
    {CMD_NVG, CMD_NVG,
     [](const TroopCall&) {
         player_State.nightMode = player_State.nightMode == 0 ? 1 : 0;
         return 1;
     }},
    {CMD_SCOPESCALE, CMD_SCOPESCALE, scopeScale},
    {CMD_NIGHT_MODE_2, CMD_NIGHT_MODE_2,
     [](const TroopCall&) {
         player_State.nightMode = 2;
         return 1;
     }},
    {CMD_RESTOCK, CMD_RESTOCK,
     [](const TroopCall& k) {
         restock(k.player);
         return 1;
     }},
    {CMD_INFINITE_AMMO, CMD_INFINITE_AMMO,
     [](const TroopCall& k) {
         game_Flags ^= kGameFlagInfiniteAmmo;
         restock(k.player);
         if ((game_Flags & kGameFlagInfiniteAmmo) != 0) showMessage("STRMISC_INFAMMO", nullptr);
         return 1;
     }},
    {CMD_FULL_HEALTH, CMD_FULL_HEALTH,
     [](const TroopCall& k) {
         k.player->hitPoints = kFullHealth;
         return 1;
     }},
    {CMD_AI_IGNORES_PLAYER, CMD_AI_IGNORES_PLAYER,
     [](const TroopCall&) {
         game_Flags ^= kGameFlagAiIgnoresPlayer;
         return 1;
     }},
    {CMD_FIRE_MISSIONS, CMD_FIRE_MISSIONS,
     [](const TroopCall&) {
         server_SetFireMissionCount(1, kGrantedFireMissions);
         return 1;
     }},
    {CMD_FULL_ARMOUR, CMD_FULL_ARMOUR,
     [](const TroopCall& k) {
         k.player->armour = kFullArmour;
         return 1;
     }},
    {CMD_LEANROLL_RIGHT, CMD_LEANROLL_RIGHT, [](const TroopCall&) { return request(kMoveRequestLeanRight); }},
    {CMD_LEANROLL_LEFT, CMD_LEANROLL_LEFT, [](const TroopCall&) { return request(kMoveRequestLeanLeft); }},
    {CMD_ATTACK_1, CMD_ATTACK_1, fire},
    {CMD_ATTACK_2, CMD_ATTACK_2, secondFire},
    {CMD_MOVE_BACK, CMD_MOVE_BACK, [](const TroopCall& k) { return move(k, kMoveRequestBack, 0, -1, true); }},
    {CMD_MOVE_FORWARD, CMD_MOVE_FORWARD,
     [](const TroopCall& k) { return move(k, kMoveRequestForward, 0, 1, true); }},
    {CMD_MOVE_JUMP, CMD_MOVE_JUMP, [](const TroopCall&) { return request(kMoveRequestJump); }},
    {CMD_LOOK_DOWN, CMD_LOOK_DOWN,
     [](const TroopCall& k) { return move(k, kMoveRequestLookDown, 2, -1, false); }},
    {CMD_LOOK_UP, CMD_LOOK_UP, [](const TroopCall& k) { return move(k, kMoveRequestLookUp, 2, 1, false); }},
    {CMD_STRAFE_LEFT, CMD_STRAFE_LEFT,
     [](const TroopCall& k) { return move(k, kMoveRequestLeft, 1, 1, true); }},
    {CMD_STRAFE_RIGHT, CMD_STRAFE_RIGHT,
     [](const TroopCall& k) { return move(k, kMoveRequestRight, 1, -1, true); }},
    {CMD_TURN_LEFT, CMD_TURN_LEFT, [](const TroopCall&) { return request(kMoveRequestTurnLeft); }},
    {CMD_TURN_RIGHT, CMD_TURN_RIGHT, [](const TroopCall&) { return request(kMoveRequestTurnRight); }},
    {CMD_LOOK_LEVEL, CMD_LOOK_LEVEL,
     [](const TroopCall& k) {
         k.player->pitch = 0;
         return 1;
     }},
    {CMD_LOOKPITCH, CMD_LOOKPITCH, [](const TroopCall& k) { return lookPitch(k, 1); }},
    {CMD_LOOKPITCH_DOWN, CMD_LOOKPITCH_DOWN, [](const TroopCall& k) { return lookPitch(k, -1); }},
    {CMD_TURN_LEFT_ABS, CMD_TURN_LEFT_ABS, [](const TroopCall& k) { return turn(k, -1); }},
    {CMD_TURN_RIGHT_ABS, CMD_TURN_RIGHT_ABS, [](const TroopCall& k) { return turn(k, 1); }},
    {CMD_RUN, CMD_RUN, [](const TroopCall&) { return request(kMoveRequestRun); }},
    {CMD_CROUCH, CMD_PRONE, stance},
    {CMD_STAND, CMD_STAND, stance},
    {CMD_USEITEM, CMD_USEITEM,
     [](const TroopCall& k) {
         seat_ToggleVehicleSeat(k.player);
         return 1;
     }},
    {CMD_KNIFE, CMD_MEDPACK,
     [](const TroopCall& k) {
         player_SelectWeaponCategory(kWeaponRanks * (k.code - (CMD_KNIFE - 1)));
         return 1;
     }},
    {CMD_MAGAZINE, CMD_MAGAZINE, reload},
    {CMD_CYCLEWEAPONN, CMD_CYCLEWEAPONN, zoomOrWeapon},
    {CMD_SCOPEZERO, CMD_SCOPEZERO, range},
    {CMD_ZOOM_STEP, CMD_ZOOM_STEP, zoom},
    {CMD_DOTSIZE, CMD_DOTSIZE,
     [](const TroopCall&) {
         player_State.dotSize = stepWrapped(player_State.dotSize, kDotSizes);
         return 1;
     }},
    {CMD_AUTOTAKEDOWN, CMD_AUTOTAKEDOWN,
     [](const TroopCall&) {
         ai_StartPlayerTeamRoomAttack();
         return 1;
     }},
    {CMD_LAST_MOVE, CMD_LAST_MOVE,
     [](const TroopCall&) {
         input_QueueCommand(CMD_MOVE_FORWARD, 0, 0, 0, kSelfQueued);
         return 1;
     }},
};

const TroopRow* findRow(int32_t code) {
    for (const TroopRow& row : kTroopTable)
        if (code >= row.first && code <= row.last) return &row;
    return nullptr;
}

}  // namespace

int32_t player_HandleCommand(int32_t code, int32_t a, int32_t, int32_t c, uint32_t reverse) {
    const TroopRow* row = findRow(code);
    if (row == nullptr) return 0;
    DCB* player = player_LocalObject;
    if (player == nullptr) return code == CMD_ATTACK_2 ? 0 : 1;
    return row->action(TroopCall{player, code, a, c, reverse});
}

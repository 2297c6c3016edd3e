// The "troop" frame handler: once the frame's commands were handled, the
// movement requests they gathered become the soldier's movement control
// word; moving lowers a raised scope and standing still raises it again.
#include "combat/player.h"
#include "combat/player_commands.h"
#include "runtime/game/input_cmd.h"
#include "session/session.h"

namespace {

constexpr int32_t kScopeMoveSteps = 15;
constexpr int32_t kStanding = -1;
constexpr uint32_t kSpeedWalk = 1;
constexpr uint32_t kSpeedRun = 2;

// The direction 0..7 of the four direction bits (forward 1, back 2, left 4,
// right 8); opposing keys stand.
constexpr int8_t kDirections[16] = {0, 0, 4, kStanding, 2, 1, 3, 2, 6, 7, 5, 6, kStanding, 0, 4, kStanding};

uint32_t directionBits(uint32_t requests) { return (requests >> 1) & 0xF; }

// The scope of the remembered scoped weapon against the walking player.
void scope_FollowMovement(bool moving) {
    const WeaponSlot* slot = player_BlockSlot(player_Beside.scopedSlot);
    const WeaponType* type = slot != nullptr ? slot->type : nullptr;
    if (type == nullptr || (type->flags & kWeaponScoped) == 0) return;
    ViewTransition* t = &player_Beside.zoomTransition;
    if (moving) {
        if (player_Beside.zoomPending != 0) {
            player_BeginViewTransition(t, kScopeMoveSteps, type->pos, type->poseCopy);
            player_Beside.zoomPending = 0;
        } else if (player_State.zoomView != 0 && player_Beside.scopeLowered == 0) {
            player_BeginViewTransition(t, kScopeMoveSteps, type->tpos, type->poseCopy);
            player_Beside.scopeLowered = 1;
        }
    } else if (player_State.zoomView != 0 && player_Beside.scopeLowered != 0 && t->active == 0) {
        player_BeginViewTransition(t, kScopeMoveSteps, type->poseCopy, type->tpos);
        player_Beside.zoomPending = 1;
        player_Beside.scopeLowered = 0;
    }
}

}  // namespace

uint32_t& player_MoveRequests() { return input_ControlWords.word[0]; }

uint32_t player_MovementWord(uint32_t requests, int32_t prone, int32_t crouched) {
    const uint32_t bits = directionBits(requests);
    const bool run = (requests & kMoveRequestRun) != 0;
    uint32_t direction = 0, speed = run ? kSpeedRun : 0;
    if (bits != 0) {
        const int32_t d = kDirections[bits];
        direction = d == kStanding ? 0 : static_cast<uint32_t>(d);
        speed = d == kStanding ? 0 : run ? kSpeedRun : kSpeedWalk;
    }
    uint32_t word = direction | speed << kMoveSpeedShift;
    if (prone != 0) word |= kMoveStanceProne;
    if (crouched != 0) word |= kMoveStanceCrouch;
    if ((requests & kMoveRequestJump) != 0 && (word & kMoveStanceProne) == 0) word |= kMoveJump;
    if ((requests & kMoveRequestLeanLeft) != 0) word |= kMoveLeanLeft;
    if ((requests & kMoveRequestLeanRight) != 0) word |= kMoveLeanRight;
    if ((requests & kMoveRequestTurnLeft) != 0) word |= kMoveTurnLeft;
    if ((requests & kMoveRequestTurnRight) != 0) word |= kMoveTurnRight;
    if ((requests & kMoveRequestLookUp) != 0) word |= kMoveLookUp;
    if ((requests & kMoveRequestLookDown) != 0) word |= kMoveLookDown;
    return word;
}

void player_ApplyMovement() {
    DCB* player = player_LocalObject;
    if (player == nullptr) return;
    const uint32_t requests = player_MoveRequests();
    const bool moving = directionBits(requests) != 0;
    if (moving) player_State.binocularView = 0;
    scope_FollowMovement(moving);
    player->commandBits = player_MovementWord(requests, client_StanceStates[0], client_StanceStates[1]);
}

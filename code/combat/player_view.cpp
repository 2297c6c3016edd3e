// The first-person weapon model's smooth moves: the view transitions, the
// lowering and raising of the model, the zoom view's move in and out, and
// the binocular view's small random offset.
#include <cmath>

#include "combat/player.h"

namespace {

// A move is a ViewTransition: beginning one fixes the change per step, and each step call moves
// the position and writes it to transitionOutput, which player_UpdateWeaponMatrix adds to the
// weapon's place. The weapon move and the zoom move have separate records but share that output,
// so the one stepped last is the one seen.
constexpr int32_t kLowerSteps = 31;
constexpr int32_t kZoomSteps = 15;
constexpr int32_t kLoweredPose[6] = {-100, -20, -300, 0, 0, 0};
constexpr int32_t kBinocularSpread = 8;

const WeaponType* currentType() {
    const DCB* object = dcb_Resolve(player_State.object);
    if (object == nullptr || object->weapon == nullptr) return nullptr;
    return object->weapon->type;
}

}  // namespace

void player_BeginViewTransition(ViewTransition* t, int32_t steps, const int32_t* from, const int32_t* to) {
    if (t == nullptr || from == nullptr || to == nullptr) return;
    // A target whose position is all zeros counts as no pose; the transition keeps its earlier
    // state.
    if (to[0] == 0 && to[1] == 0 && to[2] == 0) return;
    if (steps < 1) steps = 1;
    for (int32_t i = 0; i < 6; ++i) t->target[i] = to[i];
    for (int32_t i = 0; i < 3; ++i) {
        // Steps subtract this, hence from minus to. Lowering from x = 24 to -100 in 31 steps gives
        // 4 a step: 20, 16 and so on down to -100. The three angles are only copied to target and
        // do not move.
        t->delta[i] = static_cast<float>(int64_t{from[i]} - to[i]) / static_cast<float>(steps);
        t->current[i] = static_cast<float>(from[i]);
    }
    t->steps = steps;
    t->stepsDone = 0;
    t->active = 1;
}

void player_StepViewTransition(ViewTransition* t) {
    if (t == nullptr) return;
    // The step that arrives leaves all deltas at zero, so active is cleared one call later, after
    // the final position has been written.
    if (currentType() == nullptr || (t->delta[0] == 0.0f && t->delta[1] == 0.0f && t->delta[2] == 0.0f)) {
        t->active = 0;
        return;
    }
    for (int32_t i = 0; i < 3; ++i) {
        t->current[i] -= t->delta[i];
        const float target = static_cast<float>(t->target[i]);
        // Below half a step, so that rounding never ends a move a step early.
        if (std::fabs(t->current[i] - target) < 0.5f * std::fabs(t->delta[i])) {
            t->current[i] = target;
            t->delta[i] = 0.0f;
        }
        player_Beside.transitionOutput[i] = static_cast<int32_t>(t->current[i]);
    }
    ++t->stepsDone;
}

void player_MoveWeaponModel(int32_t raise) {
    const DCB* object = dcb_Resolve(player_State.object);
    const WeaponSet* set = player_State.weapons;
    if (player_ArmedSlot(object) == nullptr) return;
    // Recorded only when the weapon lies in the player's own set; a weapon from elsewhere has no
    // slot number there. player_DropWeapon reads this.
    if (set != nullptr && object->weapon >= set->slots && object->weapon < set->slots + kWeaponSlots)
        player_State.switchFromSlot = static_cast<int32_t>(object->weapon - set->slots);
    const WeaponType* type = object->weapon->type;
    if (raise == 0) {
        player_BeginViewTransition(&player_Beside.weaponTransition, kLowerSteps, type->pos, kLoweredPose);
        return;
    }
    const int32_t steps = type->flags > 127 ? 1 : kLowerSteps;
    player_BeginViewTransition(&player_Beside.weaponTransition, steps, kLoweredPose, type->poseCopy);
}

void player_ToggleZoom() {
    const WeaponType* type = currentType();
    if (type == nullptr || (type->flags & (kWeaponScoped | kWeaponSighted)) == 0) return;
    // A toggle during a running zoom move is ignored, so the move always starts from a full pose.
    if (player_Beside.zoomTransition.active != 0) return;
    if (player_State.zoomView != 0) {
        // While the weapon is itself being lowered or raised, the zoom out takes a single step.
        const int32_t steps = player_Beside.weaponTransition.active != 0 ? 1 : kZoomSteps;
        player_BeginViewTransition(&player_Beside.zoomTransition, steps, type->tpos, type->poseCopy);
        // Cleared as the move out begins, whereas the move in sets only zoomPending and leaves
        // zoomView as it was.
        player_State.zoomView = 0;
        player_Beside.zoomPending = 0;
        return;
    }
    player_BeginViewTransition(&player_Beside.zoomTransition, kZoomSteps, type->poseCopy, type->tpos);
    player_Beside.zoomPending = 1;
}

void player_SetBinocularJitter() {
    int32_t sine = 0, cosine = 0;
    // The shift carries the random value's low 16 bits to the top of the angle. Sine and cosine
    // share that angle, so the offset has a fixed length and only its direction varies.
    math_SinCos(math_Random1() << 16, &sine, &cosine);
    player_State.binocularYaw = kBinocularSpread * sine;
    player_State.binocularPitch = kBinocularSpread * cosine;
}

// The weapon states that wait and refill: idle and emptyidle (which ask for
// a reload once the clip runs dry), recoil (which continues bursts and
// automatic fire), reload, empty, and the state that does nothing.
#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/weapon_types.h"
#include "combat/wpn_state.h"
#include "combat/wpn_std.h"
#include "combat/wpn_view.h"
#include "combat/wpnslots.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/input_sample.h"
#include "session/session.h"
#include "world/action.h"
#include "world/animmap.h"
#include "world/world.h"

namespace {

// Runs the part of a weapon's cycle between shots. Except for the null state, each handler shows
// its state while the slot's countdown runs, then does its closing work and marks the phase Done.
// That work writes requestedState, and the switch itself is left to the state machine's step. Clip
// and pool decide the route: a dry clip leads to reload while the pool can feed it and to
// emptyidle when it can't. The handlers move no rounds between pool and clip; wpn_ReloadSlot does
// that.
constexpr int32_t kIdleAnim = 1;
constexpr int32_t kEmptyIdleAnim = 2;

// The null test matters while there is no local object: a null owner would otherwise compare equal
// to it.
bool isLocal(const DCB* owner) { return owner != nullptr && owner == player_LocalObject; }

int32_t poolOf(const WeaponSlot* slot, const DCB* owner) { return ammo_GetCount(slot->type->ammoclass, owner); }

bool ridesAttributedVehicle(const DCB* owner) {
    const DCB* ridden = owner != nullptr ? owner->vehicle : nullptr;
    return ridden != nullptr && ridden->def != nullptr && ridden->def->attributes != 0;
}

// idle's and emptyidle's work once per entry: the animation, and with a dry
// clip emptyidle (nothing left) or a reload; true when idle stops there.
bool settle(WeaponSlot* slot, DCB* owner, int32_t anim, bool stopWhenDry) {
    animmap_SetAnimation(slot->type->animObject, anim);
    // Done makes waiting() hold the state back from the next step on, so the work isn't repeated.
    slot->phase = kWeaponPhaseDone;
    if (slot->type->clipsize == -1 || wpn_IsLoaded(slot, owner) != 0) return false;
    if (poolOf(slot, owner) <= 0) {
        slot->requestedState = kWeaponStateEmptyIdle;
        return stopWhenDry;
    }
    // Only an idle request gives way to the reload; a switch or shot already asked for is kept.
    if (slot->requestedState == kWeaponStateIdle || slot->requestedState == kWeaponStateEmptyIdle) {
        slot->requestedState = kWeaponStateReload;
    }
    return false;
}

bool waiting(const WeaponSlot* slot) {
    // The type test also protects settle, which reads slot->type without a check.
    return slot->countdown != 0 || slot->type == nullptr || slot->phase == kWeaponPhaseDone;
}

// The kick of a recoil the local player feels: up, and sideways along a
// random angle of the general generator.
void kickView() {
    wpn_View.kickPitch = kWeaponKickPitch;
    const BinAngle r = static_cast<BinAngle>(math_RandomGeneral() << 17);
    int32_t sine = 0, cosine = 0;
    math_SinCos(r, &sine, &cosine);
    // A sine of one is 1 << 22 here, so the product can reach 0x200 x 2^22 = 2^31, one more than
    // int32_t holds; hence 64 bits. The shift brings it back to 0x200.
    wpn_View.kickSide[0] = static_cast<int32_t>((int64_t{kWeaponKickSide} * sine) >> 22);
    wpn_View.kickSide[1] = static_cast<int32_t>((int64_t{kWeaponKickSide} * cosine) >> 22);
}

}  // namespace

int32_t wpn_IsLoaded(const WeaponSlot* slot, const DCB* owner) {
    if (slot == nullptr || slot->type == nullptr) return 0;
    const WeaponType* type = slot->type;
    // A weapon without a clip counts as loaded even with an empty pool, so idle never asks to
    // reload it.
    if (type->clipsize == -1) return 1;
    if (type->clipslot == 0) return slot->roundsInClip > 0 ? 1 : 0;
    if (type->clipslot < kClipStores) return ammo_GetClipCount(type->clipslot, owner) > 0 ? 1 : 0;
    return 0;
}

int32_t wpn_std_null(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }

int32_t wpn_std_idle(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t) {
    if (slot == nullptr) return 0;
    if (waiting(slot)) {
        wpn_Present(action, slot, owner, 0);
        return 0;
    }
    // With nothing left the slot is bound for emptyidle, so idle skips its own action.
    if (settle(slot, owner, kIdleAnim, true)) return 0;
    action_Null(action, slot, owner, 0);
    return 0;
}

int32_t wpn_std_emptyidle(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t) {
    if (slot == nullptr) return 0;
    if (waiting(slot)) {
        wpn_PresentAnimOnly(action, slot, owner);
        return 0;
    }
    settle(slot, owner, kEmptyIdleAnim, false);
    action_Null(action, slot, owner, 0);
    return 0;
}

int32_t wpn_std_recoil(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t) {
    if (slot == nullptr || action == nullptr) return 0;
    const int32_t loaded = wpn_IsLoaded(slot, owner);
    wpn_Present(action, slot, owner, 0);
    WeaponType* type = slot->type;
    const bool timed = action->delayStart != 0 || action->delay != 0;
    if (type == nullptr || slot->phase == kWeaponPhaseDone || !timed) {
        // Automatic fire goes on while the key stays down, asked for in
        // the last two steps so the next shot follows at once.
        if ((slot->countdown == 0 || slot->countdown == 1) && isLocal(owner) && loaded != 0 && type != nullptr &&
            (type->flags & kWeaponAuto) != 0 && slot->burstCounter <= 0 &&
            input_IsCommandHeld(kWeaponFireCommand) != 0) {
            input_QueueCommand2(kWeaponFireCommand, 0, 0, 0, 0);
        }
        // A timed action has finished its work by now. One with no times goes on, so it can ask
        // for the next shot and do the closing work in the same step.
        if (timed || type == nullptr) return 0;
    }
    if (slot->countdown != 0) return 0;
    // The camera and state conditions belong to the action's own particle only; an owner in an
    // attributed vehicle gets the call regardless.
    if ((action->particle != 0 && slot->currentState == kWeaponStateRecoil && (camera_Mode & 1u) != 0) ||
        ridesAttributedVehicle(owner)) {
        action_SpawnParticle(action, slot, owner, 0);
    }
    slot->phase = kWeaponPhaseDone;
    const int32_t pool = poolOf(slot, owner);
    if (type->clipsize != -1 && loaded == 0) {
        // Only a pool that can fill the whole clip reloads from here. With 1 unit per round, a
        // clip of 30 and a pool of 20, the slot goes to emptyidle, whose settle then asks for the
        // reload because the pool isn't empty.
        const int64_t fullClip = int64_t{type->unitsPerRound} * type->clipsize;
        slot->requestedState = fullClip <= pool ? kWeaponStateReload : kWeaponStateEmptyIdle;
        return 0;
    }
    // A burst still counting goes straight back to fire without passing through idle.
    slot->requestedState = slot->burstCounter != 0 ? kWeaponStateFire : kWeaponStateIdle;
    const bool known = type->round_type >= 0 && type->round_type < ammo_Count;
    const AMMODEFS* round = known ? ammo_GetDef(type->round_type) : nullptr;
    if (isLocal(owner) && round != nullptr && round->recoil != 0) kickView();
    slot->countdown = action->delay;
    return 0;
}

int32_t wpn_std_reload(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t) {
    // Once the notice is out the state stands still until wpn_ReloadSlot clears the bit.
    if (slot == nullptr || (slot->phase & kWeaponPhaseReloadNotice) != 0) return 0;
    if ((slot->phase & kWeaponPhaseEntered) != 0 && slot->type != nullptr) {
        // The number sent is the slot's index in its block: category 2, rank 3 gives 2 x 18 + 3 =
        // 39.
        client_SendWeaponSelect(owner, slot->type->category * kWeaponRanks + slot->type->rank);
        slot->phase |= kWeaponPhaseReloadNotice;
    }
    wpn_Present(action, slot, owner, 0);
    if (slot->countdown != 0 || slot->type == nullptr || slot->phase == kWeaponPhaseDone || action == nullptr) {
        return 0;
    }
    slot->countdown = action->delay;
    slot->requestedState = kWeaponStateIdle;
    // The phase must be exactly Shown, so a step that has just set the notice bit plays no sound.
    if (slot->phase == kWeaponPhaseShown && owner != nullptr) action_PlaySound2(action, slot, owner, &owner->pos);
    slot->phase = kWeaponPhaseDone;
    // Without this, recoil would take up the interrupted burst after the reload.
    slot->burstCounter = 0;
    return 0;
}

int32_t wpn_std_empty(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t) {
    if (slot == nullptr) return 0;
    wpn_Present(action, slot, owner, 0);
    if (slot->countdown != 0 || slot->type == nullptr || slot->phase == kWeaponPhaseDone || action == nullptr) {
        return 0;
    }
    slot->countdown = action->delay;
    slot->requestedState = kWeaponStateEmptyIdle;
    slot->phase = kWeaponPhaseDone;
    return 0;
}

// Changing weapons: the old weapon is lowered (switchfrom) 30 units a step
// until it is out of view, the local player's pending slot becomes current
// and is raised (switchto); switchrank changes at once.
#include "combat/combat.h"
#include "combat/player.h"
#include "combat/weapon_types.h"
#include "combat/wpn_state.h"
#include "combat/wpn_std.h"
#include "combat/wpn_view.h"
#include "combat/wpnslots.h"
#include "world/action.h"

namespace {

// Moves a weapon out of and into view by changing its slot's raiseOffset a little on each call.
// The first completed call of a lowering or raising sets the starting offset and the state to
// return to; later calls move the weapon and renew the countdown, which holds off the state change
// until the motion ends. For the local player the end of the lowering hands over to the pending
// slot, which is then asked to raise itself. The local offset is copied to wpn_View after each
// change so that the drawn weapon follows.
bool isLocal(const DCB* owner) { return owner != nullptr && owner == player_LocalObject; }

// The local player's pending slot, none when no switch is pending or the
// slot number is outside the block.
WeaponSlot* pendingSlot() {
    if (player_Beside.switchPending == 0) return nullptr;
    const int32_t n = player_Beside.pendingSlot;
    if (n < 0 || n >= kWeaponSlots) return nullptr;
    WeaponSet* set = player_State.weapons != nullptr ? player_State.weapons : &player_WeaponSet;
    return &set->slots[n];
}

bool isEmplaced(const WeaponType* type) { return type != nullptr && (type->flags & kWeaponEmplaced) != 0; }

void followView(const WeaponSlot* slot, const DCB* owner) {
    if (isLocal(owner)) wpn_View.raiseOffset = slot->raiseOffset;
}

// The pending slot made the local player's current one; none without it.
WeaponSlot* takePending(DCB* owner) {
    // The slot must be looked up before switchPending is cleared, because pendingSlot() finds
    // nothing afterwards. The owner is read without a check, so callers test isLocal first.
    WeaponSlot* next = pendingSlot();
    if (next == nullptr) return nullptr;
    player_SetCurrentWeapon(player_Beside.pendingSlot);
    player_Beside.switchPending = 0;
    owner->weaponIndex = next->type != nullptr ? wpn_TypeIndexOf(next->type) : -1;
    return next;
}

bool firstCompletion(const WeaponSlot* slot) {
    // Done is set by the first completion itself, so this holds once per entry and the calls after
    // it do the moving.
    return slot->countdown == 0 && slot->type != nullptr && slot->phase != kWeaponPhaseDone &&
           slot->phase != kWeaponPhaseNetwork;
}

}  // namespace

int32_t wpn_std_switchto(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t) {
    if (slot == nullptr || action == nullptr) return 0;
    wpn_Present(action, slot, owner, 0);
    if (firstCompletion(slot)) {
        slot->raiseOffset = kWeaponLowered;
        followView(slot, owner);
        slot->requestedState = slot->previousState;
        slot->countdown = action->delay;
        slot->phase = kWeaponPhaseDone;
        return 0;
    }
    if (isLocal(owner)) {
        const WeaponSlot* next = pendingSlot();
        // While an emplaced weapon is pending, the offset is put back to -901 on every step, so
        // this weapon doesn't come up.
        if (next != nullptr && isEmplaced(next->type)) slot->raiseOffset = kWeaponGone;
    }
    // From -900, thirty raises of 30 reach 0, which is still below 1; one more follows before the
    // call that sets 0 and ends the motion.
    if (slot->raiseOffset < 1) {
        slot->raiseOffset += kWeaponRaiseStep;
        slot->countdown = action->delay;
    } else {
        slot->raiseOffset = 0;
        slot->countdown = 0;
        slot->phase = kWeaponPhaseDone;
    }
    followView(slot, owner);
    return 0;
}

int32_t wpn_std_switchfrom(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t) {
    if (slot == nullptr || action == nullptr) return 0;
    wpn_Present(action, slot, owner, 0);
    if (firstCompletion(slot)) {
        slot->raiseOffset = 0;
        followView(slot, owner);
        slot->countdown = action->delay;
        slot->requestedState = slot->previousState;
        slot->phase = kWeaponPhaseDone;
        action_Null(action, slot, owner, 0);
        return 0;
    }
    if (isLocal(owner) && player_Beside.switchPending != 0 && isEmplaced(wpn_GetType(owner->weaponIndex))) {
        // An emplaced weapon isn't lowered step by step: -901 already passes the test below, so
        // the change happens in this same call.
        slot->raiseOffset = kWeaponGone;
    }
    // The test is strict, so -900 itself is lowered once more, to -930, and the following call
    // ends the motion.
    if (slot->raiseOffset < kWeaponLowered) {
        slot->raiseOffset = 0;
        slot->countdown = 0;
        slot->phase = kWeaponPhaseDone;
        if (isLocal(owner)) {
            if (WeaponSlot* next = takePending(owner)) {
                if (next->currentState != kWeaponStateSwitchTo) {
                    // A slot at rest (Done) or never entered (0) can start its raise; one in the
                    // middle of its work is sent to idle first.
                    const bool settled = next->phase == kWeaponPhaseDone || next->phase == 0;
                    next->requestedState = settled ? kWeaponStateSwitchTo : kWeaponStateIdle;
                }
                player_MoveWeaponModel(1);
            }
            // The old weapon stays out of view even when no slot was pending; for other owners the
            // offset remains 0.
            slot->raiseOffset = kWeaponGone;
        }
    } else {
        slot->raiseOffset -= kWeaponRaiseStep;
        slot->countdown = action->delay;
    }
    followView(slot, owner);
    return 0;
}

int32_t wpn_std_switchrank(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t) {
    if (slot == nullptr || action == nullptr) return 0;
    if (slot->countdown != 0 || slot->type == nullptr || slot->phase == kWeaponPhaseDone) {
        wpn_PresentAnimOnly(action, slot, owner);
        return 0;
    }
    // Both offsets are cleared because the new rank appears in place, with no lowering or raising.
    if (isLocal(owner) && takePending(owner) != nullptr) {
        slot->raiseOffset = 0;
        wpn_View.raiseOffset = 0;
    }
    slot->requestedState = kWeaponStateIdle;
    slot->countdown = action->delay;
    slot->phase = kWeaponPhaseDone;
    return 0;
}

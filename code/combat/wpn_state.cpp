// The slot's step and the requests the player's commands make of it.
#include "combat/wpn_state.h"

#include "combat/round.h"
#include "combat/wpnslots.h"
#include "combat/weapon_types.h"
#include "particles/particles.h"
#include "runtime/game/input_cmd.h"
#include "world/action.h"
#include "world/dcb.h"
#include "world/world.h"

// Runs each weapon slot as a state machine whose states index the type's action records. The
// request functions mostly just write requestedState; wpn_StepSlot takes it up once the countdown
// is zero and the phase is settled, then calls the new state's handler. Between changes it calls
// the current handler on each step, and that handler moves the phase on and may request the next
// state. A missing type, or a state outside the table, gives no action, and callers then skip the
// work.
static ActionRecord* StateAction(const WeaponSlot* slot, int32_t state) {
    if (slot->type == nullptr || state < 0 || state >= kWeaponActions) return nullptr;
    return slot->type->actions[state];
}

static void RunState(WeaponSlot* slot) {
    ActionRecord* action = StateAction(slot, slot->currentState);
    if (action != nullptr && action->handler != nullptr) action->handler(action, slot, dcb_Resolve(slot->owner), 0);
}

// The kept effect follows the weapon: to the attach point of the action
// that started it.
static void MoveAttachedSystem(WeaponSlot* slot) {
    if (slot->attachedSystem == nullptr) return;
    DCB* owner = dcb_Resolve(slot->owner);
    ActionRecord* action = StateAction(slot, slot->attachedState);
    if (owner == nullptr || action == nullptr) return;  // nowhere to move it
    ParticleEmitterRec emitter{};
    action_GetEmitterPoint(&emitter, owner, action, slot->type);
    particle_SetSystemPosition(slot->attachedSystem, &emitter.pos);
}

void wpn_StepSlot(WeaponSlot* slot) {
    if (slot == nullptr || slot->type == nullptr) return;
    MoveAttachedSystem(slot);
    // Lowered before the handler runs, so a start delay of 2 shows the handler 2 on entry, then 1,
    // then 0, when wpn_std_fire shoots. A state change waits for a later step.
    if (slot->countdown >= 1) {
        slot->countdown -= 1;
        RunState(slot);
        return;
    }
    const uint8_t phase = slot->phase;
    const bool settled = phase == 0 || phase == kWeaponPhaseDone || phase == kWeaponPhaseNetwork;
    if (slot->requestedState != slot->currentState && settled) {
        // Switching states are not remembered, so previousState keeps what the weapon was doing
        // before the switch.
        if (slot->currentState != kWeaponStateSwitchTo && slot->currentState != kWeaponStateSwitchFrom) {
            slot->previousState = slot->currentState;
        }
        slot->currentState = slot->requestedState;
        // Idle is the default successor. It is set before the handler runs so that the handler's
        // own request survives.
        slot->requestedState = kWeaponStateIdle;
        ActionRecord* action = StateAction(slot, slot->currentState);
        slot->countdown = action != nullptr ? action->delayStart : 0;
        slot->phase = kWeaponPhaseEntered;
        round_Pool.forcedId = kRoundNoForcedId;
        RunState(slot);
        // The handler ran as for a fresh entry; this overwrites the phase it left, so the next
        // step sees the network phase again.
        if (phase == kWeaponPhaseNetwork) slot->phase = kWeaponPhaseNetwork;
        return;
    }
    RunState(slot);
}

// An automatic weapon already firing queues the command again instead of changing the request. It
// may also fire out of recoil, others only from idle. The parameter is stored even when the pull
// is refused.
int32_t wpn_PullTriggerEx(WeaponSlot* slot, uint32_t command, uint8_t parameter) {
    if (slot == nullptr || slot->type == nullptr) return 0;
    slot->fireParameter = parameter;
    const int32_t state = slot->currentState;
    if ((slot->type->flags & kWeaponAuto) != 0) {
        if (state == kWeaponStateFire) {
            input_QueueCommand2(command, 0, parameter, 0, 0);
            return 1;
        }
        if (state != kWeaponStateIdle && state != kWeaponStateRecoil) return 0;
    } else if (state != kWeaponStateIdle) {
        return 0;
    }
    slot->requestedState = kWeaponStateFire;
    return 1;
}

int32_t wpn_PullTrigger(WeaponSlot* slot) { return wpn_PullTriggerEx(slot, kWeaponFireCommand, 0); }

// Accepts the same states as wpn_PullTriggerEx without changing the slot; keep the two in step.
int32_t wpn_IsReadyToFire(const WeaponSlot* slot) {
    if (slot == nullptr || slot->type == nullptr) return 0;
    const int32_t state = slot->currentState;
    if ((slot->type->flags & kWeaponAuto) != 0) {
        return state == kWeaponStateIdle || state == kWeaponStateFire || state == kWeaponStateRecoil;
    }
    return state == kWeaponStateIdle;
}

// Replaces only an idle or empty idle request, so a pending shot or switch is not lost.
void wpn_RequestReload(WeaponSlot* slot) {
    if (slot == nullptr) return;
    if (slot->requestedState == kWeaponStateIdle || slot->requestedState == kWeaponStateEmptyIdle) {
        slot->requestedState = kWeaponStateReload;
    }
}

// In a settled phase the countdown is dropped so the next step can switch. Otherwise only the
// pending request is cleared to idle, yet the result is still 1, so 1 does not mean a switch is
// pending.
int32_t wpn_RequestSwitchFrom(WeaponSlot* slot) {
    if (slot == nullptr || slot->currentState == kWeaponStateSwitchFrom) return 0;
    if (slot->phase == 0 || slot->phase == kWeaponPhaseDone || slot->phase == kWeaponPhaseNetwork) {
        slot->countdown = 0;
        slot->requestedState = kWeaponStateSwitchFrom;
    } else {
        slot->requestedState = kWeaponStateIdle;
    }
    return 1;
}

// Cuts the countdown short, but wpn_StepSlot still waits for a settled phase.
void wpn_RequestSwitchRank(WeaponSlot* slot) {
    if (slot == nullptr || slot->currentState == kWeaponStateSwitchRank) return;
    slot->countdown = 0;
    slot->requestedState = kWeaponStateSwitchRank;
}

// The held share is kept within 0.1 to 1 and truncated: 0 frames give 25, half the full time 127,
// the full time or longer 255.
uint8_t wpn_ThrowStrength(int32_t heldFrames) {
    double share = static_cast<double>(heldFrames) / kWeaponThrowFrames;
    if (share < 0.1) share = 0.1;
    if (share > 1.0) share = 1.0;
    return static_cast<uint8_t>(share * 255.0);
}

void wpn_StepAllPeople() {
    if (dcb_People == nullptr) return;
    for (int32_t i = 0; i < kDcbPeople; ++i) {
        DCB* person = &dcb_People[i];
        if (person->def != nullptr && person->weapon != nullptr) wpn_StepSlot(person->weapon);
    }
}

// How a weapon state shows itself: from outside (sounds, the follow-up, the
// particle effect) or in the local player's first-person view (its
// animation), started on the state's entry and advanced while it runs.
#include "combat/combat.h"
#include "combat/player.h"
#include "combat/weapon_types.h"
#include "combat/wpn_state.h"
#include "combat/wpn_std.h"
#include "particles/particles.h"
#include "world/action.h"
#include "world/animmap.h"
#include "world/world.h"

namespace {

bool isLocal(const DCB* owner) { return owner != nullptr && owner == player_LocalObject; }

bool hasAnim(const ActionRecord* action) { return action->anim >= 0; }

AnimObject* animObjectOf(const WeaponSlot* slot) { return slot->type != nullptr ? slot->type->animObject : nullptr; }

// The action's animation on the type's animation object, which only the
// local player's view draws.
void startAnim(ActionRecord* action, WeaponSlot* slot, const DCB* owner) {
    if (hasAnim(action) && isLocal(owner)) animmap_SetAnimation(animObjectOf(slot), action->anim);
}

void advanceAnim(ActionRecord* action, WeaponSlot* slot, const DCB* owner) {
    if (slot->countdown != 0 && hasAnim(action) && isLocal(owner)) animmap_AdvanceFrame(animObjectOf(slot));
}

// A state's entry: shown, its animation, its opening sound and its
// follow-up.
void showEntry(ActionRecord* action, WeaponSlot* slot, DCB* owner) {
    slot->phase = kWeaponPhaseShown;
    startAnim(action, slot, owner);
    if (owner != nullptr) action_PlaySound(action, slot, owner, &owner->pos);
    action_QueueDelayed(action, slot);
}

void attachedSystemEnded(ParticleSystem* system, uintptr_t slot) {
    wpn_ReleaseAttachedSystem(system, reinterpret_cast<WeaponSlot*>(slot));
}

}  // namespace

int32_t wpn_IsShownFromOutside(const DCB* owner) {
    if (!isLocal(owner)) return 1;
    const DCB* ridden = owner->vehicle;
    if (ridden != nullptr && ridden->def != nullptr && ridden->def->attributes != 0) return 1;
    // Outside views are modes 1 and 3, unless the optics take the view.
    if ((camera_Mode & 1u) != 0 && player_State.zoomView == 0) return 1;
    return 0;
}

void wpn_Present(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t keep) {
    if (wpn_IsShownFromOutside(owner) != 0) {
        wpn_PresentExternal(action, slot, owner, keep);
    } else {
        wpn_PresentFirstPerson(action, slot, owner);
    }
}

void wpn_PresentExternal(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t keep) {
    if (action == nullptr || slot == nullptr) return;
    const uint8_t phase = slot->phase;
    if ((phase & (kWeaponPhaseEntered | kWeaponPhaseNetwork)) != 0) {
        showEntry(action, slot, owner);
        // A replayed shot shows its effect every time; a local one starts
        // the kept system only once.
        const bool replay = (phase & kWeaponPhaseEntered) == 0;
        if (action->particle != 0 && (replay || (keep != 0 && slot->attachedSystem == nullptr))) {
            action_SpawnParticle(action, slot, owner, keep);
            // The slot lets go of its system when the system ends.
            if (keep != 0 && slot->attachedSystem != nullptr) {
                particle_SetDeathCallback(slot->attachedSystem, attachedSystemEnded, reinterpret_cast<uintptr_t>(slot));
            }
        }
        return;
    }
    if (slot->countdown == 0) {
        if (action->particle != 0 && slot->requestedState == kWeaponStateRecoil) {
            action_SpawnParticle(action, slot, owner, 0);
        }
        return;
    }
    advanceAnim(action, slot, owner);
}

void wpn_PresentFirstPerson(ActionRecord* action, WeaponSlot* slot, DCB* owner) {
    if (action == nullptr || slot == nullptr) return;
    if ((slot->phase & kWeaponPhaseEntered) != 0) {
        showEntry(action, slot, owner);
        return;
    }
    advanceAnim(action, slot, owner);
}

void wpn_PresentAnimOnly(ActionRecord* action, WeaponSlot* slot, DCB* owner) {
    if (action == nullptr || slot == nullptr) return;
    if ((slot->phase & kWeaponPhaseEntered) != 0) {
        showEntry(action, slot, owner);
        return;
    }
    if ((slot->phase & kWeaponPhaseNetwork) != 0) {
        slot->phase = kWeaponPhaseShown;
        startAnim(action, slot, owner);
        return;
    }
    advanceAnim(action, slot, owner);
}

void wpn_ReleaseAttachedSystem(ParticleSystem* system, WeaponSlot* slot) {
    if (slot == nullptr || system == nullptr || slot->attachedSystem != system) return;
    slot->attachedSystem = nullptr;
    slot->attachedState = 0;
}

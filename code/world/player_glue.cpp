// The world's glue of the local player: a slot made current with its zoom
// and optics state, the step to the next or previous filled slot, and the
// per-step update of flashes, shake and the weapon model's moves.
#include "combat/player.h"
#include "session/session.h"
#include "world/world.h"

namespace {

// Switches the local player's current weapon and runs the per-step fading of screen effects.
// player_CycleWeapon finds the next filled slot and hands it to player_SetCurrentWeapon, which
// prepares zoom and optics. Transitions begun there are advanced by player_StepHousekeeping.
constexpr int32_t kZoomMin = 2;
constexpr int32_t kFlashDecay = 8;
constexpr int32_t kShakeDecay = 1;
constexpr int32_t kOpticsSteps = 15;

// Stops at zero: a level of 5 lowered by 8 becomes 0.
void decay(int32_t* level, int32_t by) { *level = *level > by ? *level - by : 0; }

}  // namespace

void player_SetCurrentWeapon(int32_t index) {
    WeaponSlot* slot = player_BlockSlot(index);
    DCB* object = dcb_Resolve(player_State.object);
    if (slot == nullptr || slot->type == nullptr || object == nullptr) return;
    const WeaponType* type = slot->type;
    if ((type->flags & kWeaponScoped) != 0 && type->scope_max_mag != 0) {
        if (slot->zoomLevel > type->scope_max_mag) slot->zoomLevel = type->scope_max_mag;
        // Applied after the maximum, so the lower limit wins: a maximum of 1 still gives zoom 2.
        if (slot->zoomLevel < kZoomMin) slot->zoomLevel = kZoomMin;
    }
    object->weapon = slot;
    object->weaponIndex = wpn_TypeIndexOf(type);
    // Cleared before the matrix update so that offsets left by the previous weapon's transition do
    // not carry over.
    for (int32_t& w : player_Beside.transitionOutput) w = 0;
    player_UpdateWeaponMatrix();
    if ((type->flags & (kWeaponScoped | kWeaponSighted)) != 0) {
        player_Beside.scopedSlot = index;
        if (player_State.zoomView != 0)
            player_BeginViewTransition(&player_Beside.zoomTransition, kOpticsSteps, type->poseCopy, type->tpos);
    } else {
        player_Beside.scopedSlot = wpn_GetHoldKind(type) == 2 ? index : -1;
    }
}

void player_CycleWeapon(int32_t direction) {
    DCB* object = dcb_Resolve(player_State.object);
    WeaponSet* set = player_State.weapons;
    if (direction == 0 || object == nullptr || set == nullptr || object->vehicle != nullptr) return;
    const WeaponSlot* current = object->weapon;
    // The held weapon must lie inside the player's own slot array, or the subtraction below would
    // give no valid index.
    if (current == nullptr || current < set->slots || current >= set->slots + kWeaponSlots) return;
    const int32_t start = static_cast<int32_t>(current - set->slots);
    // Stepping back is adding one less than the slot count, which keeps the remainder from going
    // negative. The loop stops on reaching the start again, so a lone filled slot changes nothing.
    const int32_t step = direction > 0 ? 1 : kWeaponSlots - 1;
    for (int32_t i = (start + step) % kWeaponSlots; i != start; i = (i + step) % kWeaponSlots)
        if (set->slots[i].type != nullptr) {
            player_State.selectedSlot = i;
            player_SetCurrentWeapon(i);
            return;
        }
}

void player_StepHousekeeping() {
    if (mp_LocalOutput == 0 || dcb_Resolve(player_State.object) == nullptr) return;
    decay(&player_State.flashRed, kFlashDecay);
    decay(&player_State.flashWhite, kFlashDecay);
    decay(&player_State.flashBlue, kFlashDecay);
    decay(&player_State.shake, kShakeDecay);
    if (player_Beside.zoomTransition.active != 0) player_StepViewTransition(&player_Beside.zoomTransition);
    if (player_Beside.weaponTransition.active != 0) player_StepViewTransition(&player_Beside.weaponTransition);
    // Tested after the stepping above, so a transition that ends in this step can turn the zoom
    // view on at once.
    if (player_Beside.zoomPending != 0 && player_Beside.zoomTransition.active == 0) {
        player_Beside.zoomPending = 0;
        player_State.zoomView = 1;
    }
}

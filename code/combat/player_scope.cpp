// What the draw frame asks of the local player's optics: whether the current
// weapon is scoped with the zoom view on, or sighted (the zoom view flag),
// and its slot's range elevation. On their own, so that a fake can answer.
#include "combat/player.h"

namespace {

const WeaponSlot* currentSlot() { return player_ArmedSlot(dcb_Resolve(player_State.object)); }

}  // namespace

int32_t player_IsScoped() {
    const WeaponSlot* slot = currentSlot();
    return slot != nullptr && (slot->type->flags & kWeaponScoped) != 0 && player_State.zoomView != 0 ? 1 : 0;
}

int32_t player_IsSighted() {
    const WeaponSlot* slot = currentSlot();
    return slot != nullptr && (slot->type->flags & kWeaponSighted) != 0 ? player_State.zoomView : 0;
}

BinAngle player_RangeElevation() {
    const WeaponSlot* slot = currentSlot();
    return slot != nullptr ? slot->rangeElevation : 0;
}

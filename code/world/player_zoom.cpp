// The local player's zoom clamp, which the mouse and the view read while
// scoped. On its own, so that a program that reads the zoom needs none of
// the rest of the player's glue.
#include "combat/player.h"
#include "combat/weapon.h"
#include "world/world.h"

// The current weapon's zoom: the maximum when 0, kept in 2..max.
int32_t player_ClampZoom() {
    const DCB* object = dcb_Resolve(player_State.object);
    WeaponSlot* slot = object != nullptr ? object->weapon : nullptr;
    if (slot == nullptr || slot->type == nullptr) return 2;
    const int32_t max = slot->type->scope_max_mag;
    if (slot->zoomLevel == 0) slot->zoomLevel = max;
    if (slot->zoomLevel > max) slot->zoomLevel = max;
    if (slot->zoomLevel < 2) slot->zoomLevel = 2;
    return slot->zoomLevel;
}

// Whether the local player looks through a scope: the current weapon type is
// scoped and the zoom view is on. On its own, so that a fake can answer it.
#include "combat/player.h"

int32_t player_IsScoped() {
    const DCB* object = dcb_Resolve(player_State.object);
    if (object == nullptr || object->weapon == nullptr || object->weapon->type == nullptr) return 0;
    return (object->weapon->type->flags & kWeaponScoped) != 0 && player_State.zoomView != 0 ? 1 : 0;
}

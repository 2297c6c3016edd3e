// Until the weapons' model nodes exist a mounted weapon's pose is the gun's.
// There is no first-person node.
#include "combat/weapon.h"
#include "world/dcb.h"

int32_t wpn_GetViewNode(const WeaponType*) { return 0; }

void wpn_GetAttachMatrix(FixPose* pose, int32_t, FixMatrix* matrix, DCB* gun, WeaponSlot*, int32_t) {
    if (gun == nullptr) return;
    if (pose != nullptr) *pose = FixPose{gun->pos, gun->yaw, gun->pitch, gun->roll};
    if (matrix != nullptr) *matrix = gun->matrix;
}

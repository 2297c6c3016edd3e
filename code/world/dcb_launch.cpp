// The pose an object's shot leaves from: the slot's remote pose when valid,
// else the object's own.
#include "combat/weapon.h"
#include "world/world.h"

void dcb_GetLaunchPose(LaunchPose* pose, DCB* object, WeaponSlot* slot) {
    if (pose == nullptr) return;
    if (slot != nullptr && slot->remotePoseValid != 0) {
        *pose = slot->remoteLaunchPose;
    } else if (object != nullptr) {
        *pose = LaunchPose{object->pos, object->yaw, object->pitch, object->roll};
    } else {
        *pose = LaunchPose{};
    }
}

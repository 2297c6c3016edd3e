// The session's fire path as the weapon states' tests watch it: each shot
// and reload notice recorded, nothing sent or made.
#include "combat/weapon.h"
#include "fakes/fake_log.h"
#include "session/session.h"
#include "world/dcb.h"

void client_SendFiredRound(LaunchPose* pose, DCB* object, int32_t, int32_t mode, int32_t index, int32_t parameter) {
    fake_Record("client_SendFiredRound(%i,%i,%i,%u,%u,%i,%i,%i,%i)", pose->pos.x, pose->pos.y, pose->pos.z, pose->yaw,
                pose->pitch, dcb_GetIndex(object), mode, index, parameter);
}
void client_SendWeaponSelect(DCB* object, int32_t slot) {
    fake_Record("client_SendWeaponSelect(%i,%i)", dcb_GetIndex(object), slot);
}

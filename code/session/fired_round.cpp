// A fired round on the single-player host: made at once, with a fresh local
// id.
#include "combat/round.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "session/session.h"

void client_SendFiredRound(LaunchPose* pose, DCB* object, int32_t, int32_t mode, int32_t index, int32_t parameter) {
    if (pose == nullptr) return;
    round_Pool.forcedId = kRoundNoForcedId;
    // In mode 1 index is handed on as the round type itself; in mode 2 it names a weapon type,
    // which supplies the round type. Other modes add nothing.
    if (mode == 1) {
        round_Add(pose, object, index, nullptr, 0, 0, 0);
        return;
    }
    if (mode != 2) return;
    const WeaponType* type = wpn_GetType(index);
    if (type == nullptr) return;
    if (type->flags & kWeaponAutoLob) {
        BinAngle pitch = pose->pitch;
        // The prediction works on a copy, so the caller's pose takes the new pitch only when the
        // result is 1.
        if (round_PredictImpact(object, &pitch) == 1) pose->pitch = pitch;
    }
    const int32_t aim = object != nullptr && (object->flags & DCB_OPTICS) ? 1 : 0;
    round_Add(pose, object, type->round_type, type, aim, static_cast<uint8_t>(parameter),
              static_cast<uint16_t>(type->statid));
}

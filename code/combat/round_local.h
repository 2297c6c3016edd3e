// What round creation's files share: the steps of one shot that the single
// round and the pellet makers both take.
#pragma once

#include <cstdint>
#include <limits>

#include "combat/round.h"

inline int32_t round_Saturate32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The ammunition of an index, none outside the loaded table.
const AMMODEFS* round_AmmoOf(int32_t ammo);
// The muzzle speed in 16.16 units a step, scaled by 1..254 / 256.
int32_t round_MuzzleSpeed(const AMMODEFS* ammo, uint8_t speedScale);
// The velocity of a speed along yaw and pitch (each with its low 16 bits
// cleared).
void round_Velocity(FixVec* out, int32_t speed, BinAngle yaw, BinAngle pitch);
// The next ring slot, its old round removed, zeroed, with its id and tag,
// live and marked changed; round_Pool.ring is its index.
Round* round_TakeSlot(uint16_t tag);
// Flags, pose, owner, ages, ammunition, radius, mass, the shooter's weapon
// and team; nocollide for a shooter on a support.
void round_FillFromShot(Round* round, const LaunchPose* pose, DCB* shooter, int32_t ammo, const AMMODEFS* a);
// The shooter's muzzle marks of a shot of the ammunition's flags.
void round_MarkShooter(DCB* shooter, uint32_t ammoFlags);
// A person shooter's aim pitch kicked up by the recoil.
void round_Recoil(DCB* shooter, const AMMODEFS* a);
// An impact record of the round's kill zone at the point, with the object
// hit (none: nothing).
void round_PushImpactAt(Round* round, FixVec at, DCB* object);
// The shared step hook that means a plain ballistic round.
CtrlUpdateFn round_NoStepHook();
// The lob search's next pitch step: kept while the miss improves on the
// previous one, else reversed and halved.
inline int32_t round_NextLobStep(int32_t step, uint32_t miss, uint32_t previous) {
    return miss < previous ? step : -(step >> 1);
}

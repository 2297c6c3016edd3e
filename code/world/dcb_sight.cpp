// Whether any soldier or moving vehicle sees a pose: the trip test of
// charges and the alarm tests of the missions.
#include <cmath>
#include <cstdlib>

#include "combat/combat.h"
#include "world/dcb_manage.h"

namespace {

constexpr int32_t kEyeRaise = 19660;          // 0.3
constexpr int32_t kVehicleRaise = 0x10000;    // 1.0
constexpr int32_t kMovingThrottle = 13108;    // 0.2 in 16.16, rounded up from 13107.2

// The bearing from a to b as a binary angle (radians x 2^31 / pi).
BinAngle Bearing(const FixVec& a, const FixVec& b) {
    const double r = std::atan2(static_cast<double>(b.y) - a.y, static_cast<double>(b.x) - a.x);
    return static_cast<BinAngle>(static_cast<int64_t>(std::llround(r * 2147483648.0 / M_PI)));
}

// Within the range (fast distance) and within the angle of the yaw.
bool InCone(const FixPose& pose, const FixVec& at, int32_t range, BinAngle angle) {
    const int64_t dx = std::llabs(int64_t{at.x} - pose.pos.x), dy = std::llabs(int64_t{at.y} - pose.pos.y),
                  dz = std::llabs(int64_t{at.z} - pose.pos.z);
    const int64_t limit = 0x7FFFFFFF;
    if (dx > limit || dy > limit || dz > limit) return false;
    if (math_FastDistance(static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(dz)) > range)
        return false;
    const int32_t off = static_cast<int32_t>(Bearing(pose.pos, at) - pose.yaw);
    return std::llabs(int64_t{off}) <= int64_t{angle};
}

bool Clear(DCB* source, DCB* d, const FixVec* eye, const FixVec* target) {
    const int32_t r = los_CheckLineOfFireNoTerrain(source, eye, d, target);
    return r == 1 || r == 2;
}

// The source, when given, is left out of the line tests.
int32_t AnyoneInViewFrom(DCB* source, const FixPose* pose, int32_t range, BinAngle angle) {
    if (pose == nullptr) return 0;
    const FixVec eye{pose->pos.x, pose->pos.y, pose->pos.z + kEyeRaise};
    for (int32_t i = 0; i < dcb_PeopleCount; ++i) {
        DCB* d = &dcb_People[i];
        if (d->defIndex == 0 || (d->flags & (DCB_CARRIED | DCB_DEAD))) continue;
        if (!InCone(*pose, d->pos, range, angle)) continue;
        if (Clear(source, d, &eye, &d->pos)) return 1;
    }
    for (int32_t i = 0; i < dcb_ItemCount; ++i) {
        DCB* d = &dcb_Items[i];
        if (d->defIndex == 0 || d->def == nullptr || d->def->kind != ITEMDEF_KIND_VEHICLE || (d->flags & DCB_CARRIED))
            continue;
        if (d->animRequest < kMovingThrottle || !InCone(*pose, d->pos, range, angle)) continue;
        const FixVec target{d->pos.x, d->pos.y, d->pos.z + kVehicleRaise};
        if (Clear(source, d, &eye, &target)) return 1;
    }
    return 0;
}

}  // namespace

int32_t dcb_AnyoneInView(const FixPose* pose, int32_t range, BinAngle angle) {
    return AnyoneInViewFrom(nullptr, pose, range, angle);
}

int32_t dcb_ClaymoreTriggered(DCB* charge, int32_t radius, BinAngle pie) {
    if (charge == nullptr) return 0;
    const FixPose pose{charge->pos, charge->yaw, charge->pitch, charge->roll};
    return AnyoneInViewFrom(charge, &pose, radius, pie);
}

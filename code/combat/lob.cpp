// The automatic lob: a lobbed round's pitch searched so that it lands where
// the shooter's aim first meets something.
#include <cmath>
#include <cstdlib>

#include "combat/ammo.h"
#include "combat/charattr.h"
#include "combat/round.h"
#include "combat/round_local.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"

namespace {

// Finds the pitch for a lobbed round by flying predicted rounds. The first flight finds the point
// aimed at; the later ones use the real round type and adjust the pitch by how far from that point
// they land.
constexpr int32_t kPredictSteps = 100;
constexpr int32_t kLobTrials = 12;
// 60 half units are 30 world units; nearer targets are not searched for.
constexpr int32_t kNearestAim = 60;  // half units
constexpr uint32_t kCloseEnough = 513;

// Half units between two points, rounded.
uint32_t halfUnitsApart(const FixVec& a, const FixVec& b) {
    // Widened to 64 bits first, since the difference of two 32-bit coordinates can overflow. The
    // shift turns 16.16 into half units: 65536 becomes 2.
    const int64_t dx = std::llabs(int64_t{a.x} - b.x) >> 15;
    const int64_t dy = std::llabs(int64_t{a.y} - b.y) >> 15;
    const int64_t dz = std::llabs(int64_t{a.z} - b.z) >> 15;
    return static_cast<uint32_t>(std::llround(std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz))));
}

// Flies the round until a step reports a hit: 1 with it in *hit.
int32_t flyToImpact(Round* r, PredictedImpact* hit, void (*step)(Round*, PredictedImpact*)) {
    *hit = PredictedImpact{};
    // The step count bounds the flight even for a round whose age lasts longer.
    for (int32_t i = 0; i < kPredictSteps && r->age >= 1; ++i) {
        step(r, hit);
        if (hit->kind != kPredictNone) return 1;
    }
    return 0;
}

}  // namespace

int32_t round_PredictImpact(DCB* shooter, BinAngle* pitch) {
    if (shooter == nullptr || pitch == nullptr) return 0;
    *pitch = shooter->pitch;
    // From here on, an early return of 0 leaves the shooter's own pitch in *pitch.
    const WeaponType* type = shooter->weapon != nullptr ? shooter->weapon->type : nullptr;
    if (type == nullptr) return 0;
    const AMMODEFS* a = round_AmmoOf(type->round_type);
    if (a == nullptr || !(a->flags & kRoundLobbed)) return 0;
    if (!charattr_IsEnabled() || !charattr_HasAttribute(shooter->playerSlot, CHARATTR_AUTOLOB)) return 0;

    LaunchPose pose{shooter->pos, shooter->yaw, shooter->pitch, shooter->roll};
    Round r;
    PredictedImpact aim;
    round_InitPredictRound(shooter, &r, &pose, 0);
    if (!flyToImpact(&r, &aim, round_PredictStepTwoSided)) return 0;
    if (halfUnitsApart(aim.pos, shooter->pos) < kNearestAim) return 0;

    BinAngle trial = shooter->pitch;
    BinAngle best = shooter->pitch;
    int32_t step = kLobFirstStep;
    uint32_t previous = 0xFFFFFFFFu;
    for (int32_t i = 0; i < kLobTrials; ++i) {
        pose.pitch = trial;
        PredictedImpact land;
        round_InitPredictRound(shooter, &r, &pose, type->round_type);
        if (!flyToImpact(&r, &land, round_PredictStep)) continue;
        // Back to 16.16 scale, where one half unit is 32768, so only a miss rounded to 0 is below
        // kCloseEnough.
        const uint32_t miss = halfUnitsApart(land.pos, aim.pos) << 15;
        if (miss < previous) best = trial;
        if (miss < kCloseEnough) break;
        step = round_NextLobStep(step, miss, previous);
        // Added unsigned, so a negative step lowers the pitch and the angle wraps round the
        // circle.
        trial = static_cast<BinAngle>(static_cast<uint32_t>(trial) + static_cast<uint32_t>(step));
        previous = miss;
    }
    *pitch = best;
    return 1;
}

// Shotgun pellets and claymore balls: up to 32 rounds of one shot, without
// models, lights or tracers.
#include "combat/ammo.h"
#include "combat/round_local.h"
#include "combat/weapon.h"
#include "runtime/math_fixed.h"

namespace {

constexpr int32_t kMaxPellets = 32;
// A draw of 32768 leaves the angle alone; a draw of 0 turns it by -50331648, about 4.2 degrees of
// a full 2^32 turn.
constexpr int32_t kPelletTurn = 1536;  // binary-angle units per random step

// A negative count gives no pellets, zero means one, and 40 is cut to 32.
int32_t pelletCount(const AMMODEFS* a) {
    if (a->spread_count < 0) return 0;
    if (a->spread_count == 0) return 1;
    return a->spread_count > kMaxPellets ? kMaxPellets : a->spread_count;
}

int32_t addPellets(LaunchPose* pose, DCB* shooter, int32_t ammo, uint16_t tag, bool scatter) {
    const AMMODEFS* a = round_AmmoOf(ammo);
    if (a == nullptr || pose == nullptr) return 0;
    const int32_t n = pelletCount(a);
    const int32_t speed = round_MuzzleSpeed(a, 0);
    const BinAngle yaw0 = pose->yaw & 0xFFFF0000u, pitch0 = pose->pitch & 0xFFFF0000u;
    for (int32_t i = 0; i < n; ++i) {
        // Each pellet takes a ring slot of its own, which ends the old round there.
        Round* r = round_TakeSlot(tag);
        BinAngle yaw = yaw0, pitch = pitch0;
        if (scatter) {
            // Yaw uses the first draw and pitch the second; another order changes the pattern for
            // the same random sequence.
            const int32_t r1 = static_cast<int32_t>(math_Random3());
            const int32_t r2 = static_cast<int32_t>(math_Random3());
            yaw += static_cast<BinAngle>(kPelletTurn * (r1 - 32768));
            pitch += static_cast<BinAngle>(kPelletTurn * (r2 - 32768));
        }
        round_Velocity(&r->velocity, speed, yaw, pitch);
        round_FillFromShot(r, pose, shooter, ammo, a);
    }
    // The ring index now stands at the last pellet's slot.
    return round_Pool.ring;
}

}  // namespace

int32_t round_AddShotgunPellets(LaunchPose* pose, DCB* shooter, int32_t ammo, uint16_t tag) {
    const int32_t slot = addPellets(pose, shooter, ammo, tag, true);
    if (const AMMODEFS* a = round_AmmoOf(ammo); a != nullptr) round_MarkShooter(shooter, a->flags);
    return slot;
}

// No scatter: the pellets fly straight along the pose, and the shooter gets no muzzle mark.
int32_t round_AddClaymorePellets(LaunchPose* pose, DCB* shooter, int32_t ammo, uint16_t tag) {
    return addPellets(pose, shooter, ammo, tag, false);
}

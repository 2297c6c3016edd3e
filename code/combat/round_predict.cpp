// Prediction rounds: private Round records flown with the flight's rules
// reduced to what an aim needs, with no effect, list or pool touched.
#include <cmath>
#include <cstring>

#include "combat/ammo.h"
#include "combat/hull.h"
#include "combat/round.h"
#include "combat/round_local.h"
#include "combat/weapon.h"
#include "render/render.h"
#include "world/world.h"

namespace {

constexpr int32_t kGravity = 167;
constexpr int32_t kWaterGravity = 20;
// A quarter of a unit a step in 16.16.
constexpr int32_t kSlowInWater = 0x4000;
constexpr int32_t kBelowWorld = -kFixOne;
constexpr int32_t kFarBelowWorld = -16000 * kFixOne;
// How far before the hit point a round is put: 1/8 unit for kRoundTGrenade rounds, 1/64 for
// others.
constexpr int32_t kGrenadeBackOff = 0x2000;
constexpr int32_t kBackOff = 0x400;

int32_t mul16(int32_t a, int32_t b) { return round_Saturate32((int64_t{a} * b) >> 16); }
int32_t add(int32_t a, int64_t b) { return round_Saturate32(int64_t{a} + b); }

void end(Round* r) {
    r->age = 0;
    r->defIndex = 0;
}

using TraceFn = int32_t (*)(DCB*, int32_t, RoundQuery*);

// Moves the round by one step of its velocity, or to just before the nearest hit, then applies
// gravity and drag. The trace chosen by the caller covers decorations and items; people and water
// are tested the same way for both.
void step(Round* r, PredictedImpact* out, TraceFn trace) {
    if (r->age < 1) {
        r->defIndex = 0;
        return;
    }
    if (!(r->roundFlags & kRoundNoCollide) && r->pos.z < kBelowWorld) return end(r);
    const int64_t sum = (int64_t{r->velocity.x} * r->velocity.x + int64_t{r->velocity.y} * r->velocity.y +
                         int64_t{r->velocity.z} * r->velocity.z) >> 16;
    const int32_t s = round_Saturate32(std::llround(std::sqrt(static_cast<double>(sum))) << 8);
    const bool tgrenade = (r->roundFlags & kRoundTGrenade) != 0;
    if (r->pos.z < env_WaterLevel && !tgrenade && s < kSlowInWater) end(r);
    // Without speed there is no path to trace and the reciprocal below would divide by zero, so
    // the round just gains fall speed and ages.
    if (s == 0) {
        r->velocity.z = add(r->velocity.z, -kGravity);
        --r->age;
        return;
    }
    RoundQuery q{};
    q.start = r->pos;
    q.end = FixVec{add(r->pos.x, r->velocity.x), add(r->pos.y, r->velocity.y), add(r->pos.z, r->velocity.z)};
    // The reciprocal of the speed in 16.16: at 4 units a step s is 0x40000 and inv 0x4000, which
    // scales the velocity to a unit direction.
    const int32_t inv = round_Saturate32((int64_t{1} << 32) / s);
    q.direction = FixVec{mul16(r->velocity.x, inv), mul16(r->velocity.y, inv), mul16(r->velocity.z, inv)};
    q.length = s;
    const int32_t* a = &q.start.x;
    const int32_t* b = &q.end.x;
    for (int i = 0; i < 3; ++i) {
        // Lower bounds go in 0 to 2, upper bounds in 3 to 5.
        q.box[i] = a[i] < b[i] ? a[i] : b[i];
        q.box[3 + i] = a[i] < b[i] ? b[i] : a[i];
    }
    // The shooter is left out, or the path could end on him at the muzzle.
    q.excluded[0] = dcb_Resolve(r->owner);
    if (q.end.z < kFarBelowWorld) return end(r);

    // Starts at the step's length, so hits beyond this step are ignored. The comparisons are
    // strict: on a tie the earlier test wins, in the order decorations, items, people, water.
    int32_t best = s;
    int32_t kind = kPredictNone;
    DCB* object = nullptr;
    const struct {
        DCB* objects;
        int32_t count;
        int32_t kind;
    } arrays[] = {{dcb_Decorations, dcb_DecorationCount, kPredictDecoration}, {dcb_Items, dcb_ItemCount, kPredictItem}};
    for (const auto& array : arrays) {
        RoundQuery t = q;
        if (array.objects == nullptr) continue;
        if (trace(array.objects, array.count, &t) == 0 && t.hit && t.distance < best && t.objectIndex >= 0 &&
            t.objectIndex < array.count) {
            best = t.distance;
            kind = array.kind;
            object = &array.objects[t.objectIndex];
        }
    }
    {
        RoundQuery t = q;
        if (round_TracePeople(&t, 0) == 0 && t.hit && t.distance < best && t.objectIndex >= 0 &&
            t.objectIndex < kDcbPeople) {
            best = t.distance;
            kind = kPredictPerson;
            object = &dcb_People[t.objectIndex];
        }
    }
    // Level 0 means there is no water.
    if (env_WaterLevel != 0) {
        RoundQuery t = q;
        if (round_CrossWater(&t) == 0 && t.distance >= 0 && t.distance < best) {
            best = t.distance;
            kind = kPredictWater;
            object = nullptr;
        }
    }
    if (kind != kPredictNone) {
        const int32_t at = best - (tgrenade ? kGrenadeBackOff : kBackOff);
        const FixVec p{add(q.start.x, mul16(q.direction.x, at)), add(q.start.y, mul16(q.direction.y, at)),
                       add(q.start.z, mul16(q.direction.z, at))};
        // Written just when something is hit, so the caller must set its own starting value. The
        // hit does not end the round; the caller decides whether to go on stepping.
        if (out != nullptr) *out = PredictedImpact{p, kind, object};
        r->pos = p;
    } else {
        r->pos = q.end;
    }
    // Applied after the move, so it affects the next step's path.
    if (!(r->roundFlags & kRoundNoGravity)) {
        const bool sinking = tgrenade && r->pos.z <= env_WaterLevel;
        r->velocity.z = add(r->velocity.z, sinking ? -kWaterGravity : -kGravity);
    }
    round_ApplyDrag(r);
    --r->age;
}

}  // namespace

// The record is zeroed first, so with no pose or unknown ammunition its age is 0 and the first
// step treats it as finished.
void round_InitPredictRound(DCB* shooter, Round* r, LaunchPose* pose, int32_t ammo) {
    if (r == nullptr) return;
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    const AMMODEFS* a = round_AmmoOf(ammo);
    if (a == nullptr || pose == nullptr) return;
    round_Velocity(&r->velocity, round_MuzzleSpeed(a, 0), pose->yaw, pose->pitch);
    round_FillFromShot(r, pose, shooter, ammo, a);
    // The life is shortened by 0 to 127 steps taken from the yaw, so the same aim gives the same
    // life: yaw 0x12850000 takes off 5.
    if (r->roundFlags & kRoundTGrenade) r->age -= static_cast<int32_t>((pose->yaw >> 16) & 127u);
}

void round_PredictStep(Round* r, PredictedImpact* out) {
    if (r != nullptr) step(r, out, round_PredictTraceObjects);
}

void round_PredictStepTwoSided(Round* r, PredictedImpact* out) {
    if (r != nullptr) step(r, out, round_PredictTraceObjectsTwoSided);
}

// Returns 0 with the distance along the path, 1 without a crossing. From 2 units above the water
// with a direction z of -0.5 the distance is 4 units. A start exactly at the level counts as below
// it.
int32_t round_CrossWater(RoundQuery* q) {
    const int32_t level = env_WaterLevel;
    int64_t t;
    if (q->start.z > level && q->end.z <= level && q->direction.z != 0)
        t = ((int64_t{q->start.z} - level) << 16) / -int64_t{q->direction.z};
    else if (q->start.z <= level && q->end.z > level && q->direction.z != 0)
        t = ((int64_t{level} - q->start.z) << 16) / q->direction.z;
    else
        return 1;
    q->distance = round_Saturate32(t);
    return 0;
}

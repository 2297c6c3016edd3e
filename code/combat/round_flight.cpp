// The rounds' flight: once a game step every live round moves along its
// velocity, meets the water, the ground, the objects' hulls and the people's
// bones in that order, and the nearest hit picks its handler.
#include <cmath>
#include <cstdlib>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/hull.h"
#include "combat/round.h"
#include "combat/round_local.h"
#include "gfx/light.h"
#include "particles/particles.h"
#include "render/render.h"
#include "sound/sndtrig_game.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_life.h"
#include "hud/hud.h"
#include "world/obj_hull.h"
#include "world/objclass_types.h"
#include "world/world.h"

namespace {

// Velocities are 16.16 units a step, so this gravity is 167 / 65536, about 0.0025 units of extra
// fall a step.
constexpr int32_t kGravity = 167;         // 16.16 units a step squared
constexpr int32_t kWaterGravity = 20;     // a thrown grenade sinking
constexpr int32_t kSlowInWater = 0x4000;  // 0.25 units a step
constexpr int32_t kBelowWorld = -kFixOne;
constexpr int32_t kFarBelowWorld = -16000 * kFixOne;
constexpr int32_t kHandlerBackOff = 0x400;  // 1/64 unit
constexpr int32_t kIgnoreFuse = 10;
constexpr int32_t kShallowDrop = 0x1999;  // 0.1 units
constexpr uint32_t kEffectFlags = 0xc0000200u;
constexpr int32_t kMaterialObj = 4;
constexpr int32_t kMaterialDirt = 5;

enum class HitKind { None, Water, Terrain, Decoration, Item, Person };

int64_t sq(int64_t v) { return v * v; }

// The components are widened to double before squaring, so large velocities cannot overflow, and a
// length past the 32-bit range saturates. Tiny velocities can still round to 0, which callers must
// catch before dividing.
int32_t roundedSpeed(const FixVec& v) {
    const double x = v.x, y = v.y, z = v.z;
    return round_Saturate32(std::llround(std::sqrt(x * x + y * y + z * z)));
}

// The product is formed in 64 bits and shifted back to 16.16, which rounds negative results
// downwards.
int32_t mul16(int32_t a, int32_t b) { return round_Saturate32((static_cast<int64_t>(a) * b) >> 16); }

// Positions saturate at the edge of the 16.16 range rather than wrap.
int32_t add(int32_t a, int64_t b) { return round_Saturate32(int64_t{a} + b); }

// The point t units along a unit direction: start 10.0, direction 0.5 and t 3.0 give 11.5 on that
// axis.
FixVec along(const FixVec& start, const FixVec& dir, int32_t t) {
    return FixVec{add(start.x, mul16(dir.x, t)), add(start.y, mul16(dir.y, t)), add(start.z, mul16(dir.z, t))};
}

// Null and the do-nothing hook both count as no hook. The answer also decides whether round_Step
// applies gravity and drag itself.
bool hasHook(const Round* r) { return r->controlUpdate != nullptr && r->controlUpdate != round_NoStepHook(); }

void playEffect(Round* r, int32_t material, const FixVec& at, uint32_t flags) {
    AmmoImpact impact{nullptr, nullptr, at.x, at.y, at.z, flags, r};
    ammo_PlayImpact(round_AmmoOf(r->ammoIndex), material, &impact);
}

void trail(Round* r, const AMMODEFS* a, const FixVec& from) {
    if (a->trailParticle == 0) return;
    if (r->particles == nullptr) {
        // Removal leaves age 0, so a round that has just ended in this step does not start a new
        // trail.
        if (r->age == 0) return;
        ParticleEmitterRec e{};
        e.mode = 1;
        e.effect = a->trailParticle;
        e.object = r;
        e.pos = from;
        e.dir = r->velocity;
        r->particles = particle_SpawnEffect(&e, 1);
    } else {
        particle_UpdateAttachedSystem(r);
    }
}

// Sets up the segment of one step for the traces. The speed must not be 0, since it is the
// divisor.
void fillQuery(RoundQuery* q, Round* r, int32_t speed) {
    *q = RoundQuery{};
    q->start = r->pos;
    q->end = FixVec{add(r->pos.x, r->velocity.x), add(r->pos.y, r->velocity.y), add(r->pos.z, r->velocity.z)};
    // The reciprocal turns velocity into a unit direction: speed 2.0 (0x20000) gives 0x8000, or
    // 0.5, and a component of 2.0 then becomes 1.0.
    const int32_t inv = static_cast<int32_t>((int64_t{1} << 32) / speed);  // 65536 / s in 16.16
    q->direction = FixVec{mul16(r->velocity.x, inv), mul16(r->velocity.y, inv), mul16(r->velocity.z, inv)};
    q->length = speed;
    const int32_t* s = &q->start.x;
    const int32_t* e = &q->end.x;
    for (int i = 0; i < 3; ++i) {
        // The first three box entries are the minimum x, y, z and the last three the maximum,
        // whichever way the round flies.
        q->box[i] = s[i] < e[i] ? s[i] : e[i];
        q->box[3 + i] = s[i] < e[i] ? e[i] : s[i];
    }
    // Shrapnel leaves the exclusions empty, so its own shooter can be hit. Other rounds exclude
    // the shooter, the vehicle it is in and what supports that vehicle.
    if (r->roundFlags & kRoundShrapnel) return;
    DCB* owner = dcb_Resolve(r->owner);
    q->excluded[0] = owner;
    if (owner != nullptr && owner->vehicle != nullptr) {
        q->excluded[1] = owner->vehicle;
        q->excluded[2] = dcb_Resolve(owner->vehicle->support);
    }
}

// The terrain's part of the hit search: the best distance when the segment
// meets the ground, -1 when it does not.
int32_t terrainHit(const RoundQuery& q, int32_t speed) {
    FixVec p{};
    if (polytrn_IntersectSegment(&q.start, &q.end, &p) != 0) return -1;
    // Squares of 16.16 values carry 32 fraction bits; dropping 16 leaves a root with 8. The 64
    // added is 0.25 units, and the final shift restores 16.16: a distance of 2.0 gives 512 + 64 =
    // 576, then 0x24000, or 2.25.
    const int64_t sum = (sq(int64_t{p.x} - q.start.x) + sq(int64_t{p.y} - q.start.y) + sq(int64_t{p.z} - q.start.z)) >> 16;
    const int64_t d = (std::llround(std::sqrt(static_cast<double>(sum))) + 64) << 8;
    if (d <= speed) return static_cast<int32_t>(d);
    // The padded distance can overshoot the step although the end is already underground. The hit
    // is then placed by height: with speed 4.0, a start 1.0 above the ground and a drop of 2.0,
    // the answer is 2.0. A drop of 0.1 or less answers the full step, which also keeps the divisor
    // from being 0.
    const int32_t ground = polytrn_GetHeight(q.end.x, q.end.y);
    if (q.end.z < ground) {
        const int64_t h = std::llabs(int64_t{q.start.z} - q.end.z);
        if (h <= kShallowDrop) return speed;
        const int64_t above = std::llabs(int64_t{q.start.z} - ground);
        return round_Saturate32(((int64_t{speed} * ((above << 16) / h)) >> 16));
    }
    return round_Saturate32(d);
}

}  // namespace

// A distinct address that hasHook compares against, so a round can carry a callable hook and still
// fly by the ordinary rules.
CtrlUpdateFn round_NoStepHook() { return static_cast<CtrlUpdateFn>(sys_Nop); }

void round_ApplyDrag(Round* r) {
    const AMMODEFS* a = round_AmmoOf(r->ammoIndex);
    // A factor of 1.0 changes nothing, with or without wind, so it is skipped.
    if (a == nullptr || a->drag == kFixOne) return;
    const int64_t d = a->drag;
    int32_t* v = &r->velocity.x;
    const int32_t* w = &round_Wind.x;
    const bool air = r->pos.z > env_WaterLevel;
    for (int i = 0; i < 3; ++i) {
        // Drag acts on velocity plus wind, and the wind is then taken off again: velocity 10, wind
        // 2 and drag 0.5 give 12 * 0.5 - 2 = 4. At or below the water level the wind plays no
        // part.
        if (air) v[i] = round_Saturate32((((int64_t{v[i]} + w[i]) * d) >> 16) - w[i]);
        else v[i] = round_Saturate32((int64_t{v[i]} * d) >> 16);
    }
}

void round_Whizz(RoundQuery* q, Round* r) {
    const AMMODEFS* a = round_AmmoOf(r->ammoIndex);
    if (a == nullptr || player_LocalObject == nullptr) return;
    const FixVec& l = sound_Listener.pos;
    // Projects the listener onto the flight line; t is the distance from the step's start to the
    // nearest point on it. Negative means the listener is behind the round.
    const int64_t t = ((int64_t{l.x} - q->start.x) * q->direction.x + (int64_t{l.y} - q->start.y) * q->direction.y +
                       (int64_t{l.z} - q->start.z) * q->direction.z) >> 16;
    if (t < 0 || t >= a->whizzDistance) return;
    DCB* owner = dcb_Resolve(r->owner);
    // Within the first unit of the step the effect is held back for a round that excludes its
    // shooter.
    if (owner != nullptr && owner == q->excluded[0] && t < kFixOne) return;
    playEffect(r, kAmmoMaterialZip, along(q->start, q->direction, static_cast<int32_t>(t)), 0xc0000000u);
    if (owner != nullptr && owner->team != player_LocalObject->team) hud_AddHitIndicator(owner, &owner->pos, 1);
    // The mark is set only once the effect has played, so an attempt turned down above can be
    // repeated on a later step.
    r->roundFlags |= kRoundWhizzed;
}

void round_Step(Round* r) {
    const AMMODEFS* a = round_AmmoOf(r->ammoIndex);
    if (a == nullptr || r->age <= 0) {
        round_Remove(r);
        return;
    }
    r->justCreated = 0;
    if (r->roundFlags & kRoundDetonateNow) {
        // The impact and the effect both read the round, so they must come before its removal.
        if (a->kztype != 0) round_PushImpactAt(r, r->pos, nullptr);
        playEffect(r, kMaterialObj, r->pos, kEffectFlags);
        round_Remove(r);
        return;
    }
    const FixVec start = r->pos;
    if (r->roundFlags & kRoundUseOwnMove) {
        // The hook does the moving here: the sweep, gravity and drag below are not reached.
        if (hasHook(r)) r->controlUpdate(r);
        obj_FindSupport(r);
        if (!(r->roundFlags & kRoundNoAge) && --r->age <= 0) round_Remove(r);
        trail(r, a, start);
        return;
    }
    if (hasHook(r)) r->controlUpdate(r);
    if (r->roundFlags & kRoundIgnore) {
        // Ignored rounds stand still while their age runs. A tgrenade goes off when the count
        // reaches 10; others run on to 0 and are removed at the top of a later step.
        if (--r->age > kIgnoreFuse) return;
        if (r->roundFlags & kRoundTGrenade) {
            playEffect(r, kMaterialDirt, r->pos, kEffectFlags);
            obj_FindSupport(r);
            round_Remove(r);
        }
        return;
    }
    if (!(r->roundFlags & kRoundNoCollide) && r->pos.z < kBelowWorld) {
        round_Remove(r);
        return;
    }
    const int32_t speed = roundedSpeed(r->velocity);
    // A nearly stopped round under water is expired, not removed: this step still finishes, and
    // the age test at the top removes it next time.
    if (r->pos.z < env_WaterLevel && speed < kSlowInWater) {
        r->age = 0;
        r->defIndex = 0;
    }
    // Without a direction there is nothing to trace and fillQuery would divide by 0, so the round
    // only gains downward speed.
    if (speed == 0) {
        r->velocity.z = add(r->velocity.z, -kGravity);
        --r->age;
        return;
    }
    RoundQuery q;
    fillQuery(&q, r, speed);
    if (q.end.z < kFarBelowWorld) {
        round_Remove(r);
        return;
    }
    int32_t best = speed;
    HitKind kind = HitKind::None;
    RoundQuery kept = q;
    // A water level of exactly 0 turns the water test off.
    if (env_WaterLevel != 0) {
        RoundQuery w = q;
        if (round_CrossWater(&w) == 0 && w.distance >= 0 && w.distance < best) {
            kind = HitKind::Water;
            best = w.distance;
        }
    }
    if (!(r->roundFlags & kRoundNoCollide) && !(r->flags & DCB_ON_FLOOR)) {
        if (const int32_t t = terrainHit(q, speed); t >= 0) {
            kind = HitKind::Terrain;
            best = t;
        }
    }
    const struct {
        DCB* objects;
        int32_t count;
        HitKind kind;
    } arrays[] = {{dcb_Decorations, dcb_DecorationCount, HitKind::Decoration}, {dcb_Items, dcb_ItemCount, HitKind::Item}};
    for (const auto& array : arrays) {
        // A fresh copy for each array keeps a failed trace from disturbing the query; only a
        // strictly nearer hit is kept for the handler.
        RoundQuery t = q;
        if (array.objects == nullptr) continue;
        if (round_TraceObjects(array.objects, array.count, &t, 1) == 0 && t.hit && t.distance < best) {
            kind = array.kind;
            best = t.distance;
            kept = t;
        }
    }
    {
        RoundQuery t = q;
        if (round_TracePeople(&t, r->radius) == 0 && t.hit && t.distance < best) {
            kind = HitKind::Person;
            best = t.distance;
            kept = t;
        }
    }
    FixVec next = q.end;
    if (kind != HitKind::None) {
        const FixVec at = along(q.start, q.direction, best - kHandlerBackOff);
        switch (kind) {
        case HitKind::Terrain: round_HitTerrain(r, at.x, at.y, at.z); break;
        case HitKind::Decoration:
        case HitKind::Item: round_HitObject(r, at.x, at.y, at.z, kind == HitKind::Item ? 1 : 0, &kept); break;
        case HitKind::Person: round_HitPerson(r, at.x, at.y, at.z, &kept); break;
        case HitKind::Water: round_HitWater(r, at.x, at.y, at.z, &q.direction); break;
        case HitKind::None: break;
        }
        if (kind == HitKind::Person) {
            const DCB* person = kept.objectIndex >= 0 && kept.objectIndex < kDcbPeople ? &dcb_People[kept.objectIndex] : nullptr;
            // The round resumes beyond the body, not inside it: a hit at 2.0 on a person of radius
            // 0.5 continues from about 2.48. An index outside the people table adds no radius.
            next = along(q.start, q.direction, best - kHandlerBackOff + (person != nullptr ? person->radius : 0));
        } else {
            // Resuming 1/64 unit past the surface starts the next segment beyond the face just
            // met.
            next = along(q.start, q.direction, best + kHandlerBackOff);
        }
    }
    // A handler may have removed the round: what follows touches only its
    // own record, which removal leaves whole.
    trail(r, a, start);
    if (!(r->roundFlags & (kRoundFGrenade | kRoundTGrenade | kRoundWhizzed)) && a->whizzDistance > 0) {
        const FixVec& l = sound_Listener.pos;
        const int64_t R = a->whizzDistance;
        // A cheap test before the projection: either end of the step must be near the listener on
        // x, and either end on y. Height is not looked at.
        const bool nearX = std::llabs(int64_t{start.x} - l.x) < R || std::llabs(int64_t{next.x} - l.x) < R;
        const bool nearY = std::llabs(int64_t{start.y} - l.y) < R || std::llabs(int64_t{next.y} - l.y) < R;
        if (nearX && nearY) round_Whizz(&q, r);
    }
    // The position has stayed at the step's start for the handlers and the trail; it must be saved
    // before being overwritten.
    r->prevPose = FixPose{r->pos, r->yaw, r->pitch, r->roll};
    r->pos = next;
    // Gravity and drag come after the move, so they first show in the next step's path.
    if (!hasHook(r)) {
        if (!(r->roundFlags & kRoundNoGravity)) {
            const bool sinking = (r->roundFlags & kRoundTGrenade) && r->pos.z <= env_WaterLevel;
            r->velocity.z = add(r->velocity.z, sinking ? -kWaterGravity : -kGravity);
        }
        round_ApplyDrag(r);
    }
    --r->age;
    if (r->light != 0) light_SetPosition(r->light, &r->pos);
}

void round_StepAll() {
    const uint8_t* active = round_Pool.active;
    for (int32_t w = 0; w < kRoundPool / 4; ++w) {
        uint32_t word;
        __builtin_memcpy(&word, active + 4 * w, 4);
        // Four empty slots are skipped with one comparison. In a mixed group each byte is read
        // just before its step, so earlier steps' changes count.
        if (word == 0) continue;
        for (int32_t i = 4 * w; i < 4 * w + 4; ++i)
            if (active[i]) round_Step(&round_Pool.rounds[i]);
    }
    HeatSourceRing& ring = round_HeatSources;
    for (int32_t i = 0; i < ring.count; ++i) {
        HeatSourceRecord& h = ring.records[i];
        if (h.object.object == nullptr) continue;
        // Only the object is cleared; the slot stays within the count until the ring hands it out
        // again.
        if (--h.countdown <= 0) h.object = DcbRef{};
    }
}

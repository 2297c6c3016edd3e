// Round creation: tracer cadence, instant kill zones, spread, the slot and
// id, the muzzle velocity, the tracer model, the shooter's muzzle marks and
// recoil, and the moving light; removal and the pool's look-ups.
#include <cmath>
#include <cstring>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/round.h"
#include "combat/round_local.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "gfx/light.h"
#include "particles/particles.h"
#include "runtime/game/gameloop.h"
#include "session/session.h"
#include "sound/sound_emit.h"
#include "world/person_ext.h"

namespace {

// A shot enters through round_Add, which sends special ammunition to its own handlers and turns
// the rest into a Round from a fixed ring. The slot is cleared, then given its velocity, shot
// data, model and light, and the shooter is marked and kicked. Rounds own outside resources such
// as emitters, lights and particles, so a slot must pass through round_Remove before it is reused.
// Look-ups work directly on the pool array.
constexpr uint32_t kTracerPause = 248;  // frames between shots that keep the count
constexpr uint32_t kSpreadMultiplayer = 0x2000;
constexpr uint32_t kSpreadSinglePlayer = 0x4000;
constexpr uint32_t kEmitterSlot = 15;
constexpr uint32_t kEmitterLifetime = 10;
constexpr uint32_t kEmitterRate = 0x10000;
constexpr int32_t kEmitterFullVolume = -1;
constexpr int32_t kLightKind = 1;
constexpr int32_t kLightForever = -1;

// The tracer cadence of a person's shots: every N-th round of a burst is
// drawn, beginning with the first after a pause.
bool isTracer(const AMMODEFS* a, DCB* shooter) {
    if (a->tracerRate == 0 || shooter == nullptr || shooter->person == nullptr) return true;
    PersonExt* p = shooter->person;
    const uint32_t now = static_cast<uint32_t>(gameloop_FrameCount);
    // The unsigned difference stays right when the frame counter wraps. With a rate of 3, the
    // first shot after a pause is drawn, the next two are not, and the fourth is.
    if (now - p->lastShotFrame <= kTracerPause) {
        if (++p->tracerCount >= a->tracerRate) p->tracerCount = 0;
    } else {
        p->tracerCount = 0;
    }
    p->lastShotFrame = now;
    return p->tracerCount == 0;
}

// Pushes the impact at the muzzle pose at once; no Round is taken from the pool.
void instantKillZone(const AMMODEFS* a, int32_t ammo, const LaunchPose* pose, DCB* shooter, uint16_t tag) {
    ImpactRecord r{};
    r.pos = pose->pos;
    r.yaw = pose->yaw;
    r.pitch = pose->pitch;
    r.roll = pose->roll;
    r.kzType = a->kztype;
    r.ammo = ammo;
    r.owner = dcb_MakeRef(shooter);
    r.tag = tag;
    round_PushImpact(&r);
}

// The spread in 16.16 degrees this shot gets, 0 for none.
int32_t spreadOf(const AMMODEFS* a, DCB* shooter, const WeaponType* weapon, int32_t aim) {
    // Without a weapon type the ammunition's own error applies, whoever fires. With one, only
    // players get spread, and only if the game option for the current mode is on.
    if (weapon == nullptr) return a->error;
    if (weapon == round_NoSpreadWeapon() || shooter == nullptr || !(shooter->flags & DCB_PLAYER)) return 0;
    const uint32_t on = mp_IsMultiplayer ? kSpreadMultiplayer : kSpreadSinglePlayer;
    if (!(mp_GameOptions & on)) return 0;
    return (aim != 0 || (shooter->flags & DCB_OPTICS)) ? weapon->error_up : weapon->error_hip;
}

// A random turn of the pose within the cone of e degrees, most shots near
// its rim.
void applySpread(LaunchPose* pose, int32_t e) {
    const double r1 = math_Random3();
    const double r2 = math_Random3();
    // 182.04443 is 65536 / 360, so an e of 65536, one degree, gives at most about 11.93 million,
    // 1/360 of a full 32-bit turn. The cosine crowds shots outwards: a middling r1 of 32768
    // already gives 71 percent of the radius.
    const double radius = std::cos(r1 * 1.5707951 / 65536.0) * static_cast<double>(e) * 182.04443;
    const double theta = r2 * 6.2831802 / 65536.0;
    pose->yaw += static_cast<BinAngle>(static_cast<int32_t>(std::trunc(std::sin(theta) * radius)));
    pose->pitch += static_cast<BinAngle>(static_cast<int32_t>(std::trunc(std::cos(theta) * radius)));
}

uint32_t tracerColour(int32_t team) {
    switch (team) {
    case 1: return 0xb9a0a0ffu;
    case 2: return 0xb9ffa0a0u;
    case 3: return 0xb9ffff00u;
    case 4: return 0xb9ff027fu;
    default: return 0xFFFFFFFFu;
    }
}

// The tracer model of the shot: friendly for the local player's team, else
// the foe's (the friendly one when the foe has none). Without a local player
// (a dedicated host) every round counts as a foe's.
int32_t tracerDefinition(const AMMODEFS* a, int32_t team) {
    const bool friendly = player_LocalObject != nullptr && player_LocalObject->team == team;
    if (friendly || a->foeTrcrID == 0) return a->frndlyTrcrID;
    return a->foeTrcrID;
}

void bindModel(Round* r, int32_t definition) {
    // Index 0 and indices out of range leave the round without a model.
    ItemDef* d = definition > 0 && definition < itemdef_Count ? item_GetDef(definition) : nullptr;
    if (d == nullptr) return;
    r->defIndex = static_cast<uint32_t>(definition);
    r->def = d;
    r->model = d->model;
    r->huskModel = d->huskModel;
    r->model3 = d->model3;
    r->controlUpdate = d->update;
    r->hitPoints = d->hitPoints;
    // The emitter is handed addresses inside the pool slot, which is why round_Remove takes an
    // object's emitters away.
    if (d->soundLoops[0] != nullptr)
        sound_StartEmitter(r, d->soundLoops[0], &r->pos, kEmitterSlot, kEmitterLifetime, kEmitterRate,
                           kEmitterFullVolume, &r->velocity);
}

}  // namespace

// Returns 16.16: a velocity of 620 gives 655360, or 10.0. A speedScale of 128 halves that to
// 327680, while 0 and 255 leave it unscaled.
int32_t round_MuzzleSpeed(const AMMODEFS* a, uint8_t speedScale) {
    int64_t s = static_cast<int64_t>(a->velocity) * 65536 / 62;
    if (speedScale >= 1 && speedScale <= 254) s = (s * speedScale * 256) >> 16;
    return round_Saturate32(s);
}

void round_Velocity(FixVec* out, int32_t speed, BinAngle yaw, BinAngle pitch) {
    int32_t sinP, cosP, sinY, cosY;
    math_SinCos(pitch & 0xFFFF0000u, &sinP, &cosP);
    math_SinCos(yaw & 0xFFFF0000u, &sinY, &cosY);
    // The product of two 2.22 values has 44 fraction bits; the shift brings it back to 22, and the
    // next one returns the speed to its own scale.
    const int64_t a = (static_cast<int64_t>(cosP) * cosY) >> 22;
    const int64_t b = (static_cast<int64_t>(cosP) * sinY) >> 22;
    out->x = static_cast<int32_t>((speed * a) >> 22);
    out->y = static_cast<int32_t>((speed * b) >> 22);
    out->z = static_cast<int32_t>((static_cast<int64_t>(speed) * sinP) >> 22);
}

Round* round_TakeSlot(uint16_t tag) {
    RoundPool& p = round_Pool;
    uint32_t id;
    if (p.forcedId != kRoundNoForcedId) {
        id = p.forcedId;
    } else {
        p.idCounter = (p.idCounter + 1) & 511u;
        // The client number sits above nine counter bits: client 3 with counter 5 gives 1541. A
        // forced id leaves the counter alone.
        id = (static_cast<uint32_t>(mp_LocalClient) << 9 | p.idCounter) & 0xFFFFu;
    }
    // The mask wraps the ring only while kRoundPool is a power of two.
    p.ring = (p.ring + 1) & (kRoundPool - 1);
    Round* r = &p.rounds[p.ring];
    // The ring never refuses: what a live round still holds goes with it.
    if (p.active[p.ring]) round_Remove(r);
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->roundId = id;
    dcb_MarkChanged(r);
    p.active[p.ring] = 1;
    r->tag = tag;
    return r;
}

// Expects a slot already cleared by round_TakeSlot: roll is not written, and without a shooter the
// team stays 0.
void round_FillFromShot(Round* r, const LaunchPose* pose, DCB* shooter, int32_t ammo, const AMMODEFS* a) {
    r->roundFlags = a->flags;
    r->pos = pose->pos;
    r->yaw = pose->yaw;
    r->pitch = pose->pitch;
    r->prevPose = FixPose{pose->pos, pose->yaw, pose->pitch, 0};
    r->owner = dcb_MakeRef(shooter);
    r->age = r->maxAge = a->max_age;
    r->ammoIndex = ammo;
    r->radius = a->bullet_radius;
    r->mass = a->bullet_mass;
    if (shooter != nullptr) {
        r->shooterWeapon = shooter->weapon;
        r->team = shooter->team;
        if (shooter->flags & DCB_ON_FLOOR) r->roundFlags |= kRoundNoCollide;
    }
}

// Only sets bits. The first-person draw reads the two muzzle bits to show its flashes.
void round_MarkShooter(DCB* shooter, uint32_t ammoFlags) {
    if (shooter == nullptr) return;
    if (ammoFlags & kRoundMuzzle1) shooter->flags |= kShooterMuzzle1;
    if (ammoFlags & kRoundMuzzle2) shooter->flags |= kShooterMuzzle2;
    if (!(ammoFlags & kRoundSilenced)) shooter->flags |= kShooterAudible;
    shooter->flags |= kShooterFiredThisFrame;
}

void round_Recoil(DCB* shooter, const AMMODEFS* a) {
    if (shooter == nullptr || shooter->def == nullptr || shooter->def->kind != ITEMDEF_KIND_PERSON) return;
    // One unit of recoil is 1/4096 of a turn, so 8 tips the view by about 0.7 degrees.
    shooter->kind.person.lookPitch += static_cast<BinAngle>(a->recoil) << 20;
}

const AMMODEFS* round_AmmoOf(int32_t ammo) {
    if (ammo_Defs == nullptr || ammo < 0 || ammo >= ammo_Count) return nullptr;
    return &ammo_Defs[ammo];
}

// Returns the ring slot, which can itself be 0, the same value as when no round is made. The
// caller's pose is changed by the spread.
int32_t round_Add(LaunchPose* pose, DCB* shooter, int32_t ammo, const WeaponType* weapon, int32_t aim,
                  uint8_t speedScale, uint16_t tag) {
    const AMMODEFS* a = round_AmmoOf(ammo);
    if (a == nullptr || pose == nullptr) return 0;
    // Asked before the special cases, so their shots advance the burst count too.
    const bool tracer = isTracer(a, shooter);
    if (a->flags & kRoundInstantKillZone) {
        instantKillZone(a, ammo, pose, shooter, tag);
        return 0;
    }
    if (a->flags & kRoundDetonateSatchels) {
        explo_DetonateSatchels(shooter);
        return 0;
    }
    if (a->flags & kRoundClaymore) return round_AddClaymorePellets(pose, shooter, ammo, tag);
    if (a->flags & kRoundShotgun) {
        const int32_t slot = round_AddShotgunPellets(pose, shooter, ammo, tag);
        round_Recoil(shooter, a);
        return slot;
    }
    // Must come before the velocity and the fill, so that the round's heading and its flight
    // agree.
    if (const int32_t e = spreadOf(a, shooter, weapon, aim); e != 0) applySpread(pose, e);

    Round* r = round_TakeSlot(tag);
    const int32_t slot = round_Pool.ring;
    round_Velocity(&r->velocity, round_MuzzleSpeed(a, speedScale), pose->yaw, pose->pitch);
    round_FillFromShot(r, pose, shooter, ammo, a);
    r->justCreated = 1;
    // Needs the team that round_FillFromShot has just copied from the shooter.
    if (const int32_t d = tracerDefinition(a, r->team); d != 0) bindModel(r, d);
    if (shooter != nullptr && (shooter->flags & DCB_ON_FLOOR)) r->flags |= DCB_ON_FLOOR;
    r->tracerColour = tracerColour(r->team);
    round_MarkShooter(shooter, a->flags);
    round_Recoil(shooter, a);
    if (a->lightMoveRadius != 0) {
        // The light starts half its radius above the muzzle.
        const FixVec at{pose->pos.x, pose->pos.y, pose->pos.z + (a->lightMoveRadius >> 1)};
        r->light = light_Create(&at, a->lightMoveRadius, a->lightMoveColour, kLightKind, kLightForever);
    }
    // Cleared after binding, so an undrawn round still keeps the definition's hit points, update
    // and sound loop.
    if (!tracer) {
        r->defIndex = 0;
        r->def = nullptr;
        r->model = r->huskModel = r->model3 = nullptr;
    }
    return slot;
}

Round* round_GetRounds() { return round_Pool.rounds; }

// Does not look at the active marks: a removed round keeps its id until its slot is taken again,
// so it can still be found.
Round* round_FindById(uint16_t id) {
    for (Round& r : round_Pool.rounds)
        if (r.roundId == id) return &r;
    return nullptr;
}

int32_t round_IsAirFlare(const DCB*) { return 0; }

// Each handle is cleared once released, so a second call does not release it twice. The record
// itself is not wiped.
void round_Remove(Round* r) {
    if (r == nullptr) return;
    if (r->particles != nullptr) particle_DetachFromObject(r);
    r->particles = nullptr;
    if (r->heatSource != nullptr) round_TrackHeatSource(r, r->heatSource, 0);
    r->heatSource = nullptr;
    if (r->light != 0) light_Free(r->light);
    r->light = 0;
    sound_RemoveObjectEmitters(r);
    dcb_ClearChanged(r);
    const ptrdiff_t slot = r - round_Pool.rounds;
    // The range test covers a Round stored outside the pool, which has no active mark to clear.
    if (slot >= 0 && slot < kRoundPool) round_Pool.active[slot] = 0;
    r->age = 0;
}

// Rounds: every projectile in flight is a Round in a pool of 512, made by
// round_Add from a launch pose, a shooter and an ammunition, and stepped
// once a game step until it hits something or its age runs out. Beside the
// pool live the impact list the kill-zone pass empties every frame and the
// heat-source ring that flares feed and sensors read.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "world/dcb.h"

struct AMMODEFS;
struct LaunchPose;
struct WeaponType;

// The ammunition's flag word as a round carries it, with the two run-time
// bits (detonate-now, whizzed).
constexpr uint32_t kRoundIgnoreDamage = 0x1;
constexpr uint32_t kRoundIgnore = 0x2;
constexpr uint32_t kRoundMuzzle1 = 0x4;
constexpr uint32_t kRoundMuzzle2 = 0x8;
constexpr uint32_t kRoundShrapnel = 0x10;
constexpr uint32_t kRoundSilenced = 0x20;
constexpr uint32_t kRoundWater = 0x40;
constexpr uint32_t kRoundDetonateSatchels = 0x80;
constexpr uint32_t kRoundNoSmoke = 0x100;
constexpr uint32_t kRoundNoCollide = 0x200;
constexpr uint32_t kRoundNoGravity = 0x400;
constexpr uint32_t kRoundHasItem = 0x800;
constexpr uint32_t kRoundInstantKillZone = 0x1000;
constexpr uint32_t kRoundOwnerImmune = 0x2000;
constexpr uint32_t kRoundDetonateNow = 0x4000;
constexpr uint32_t kRoundUseOwnMove = 0x8000;
constexpr uint32_t kRoundNoAge = 0x10000;
constexpr uint32_t kRoundM406he = 0x20000;
constexpr uint32_t kRoundFGrenade = 0x80000;
constexpr uint32_t kRoundTGrenade = 0x100000;
constexpr uint32_t kRoundShotgun = 0x200000;
constexpr uint32_t kRoundClaymore = 0x400000;
constexpr uint32_t kRoundWhizzed = 0x800000;

// The shooter's flag-word marks a shot leaves (DCB::flags).
constexpr uint32_t kShooterMuzzle1 = 0x800;
constexpr uint32_t kShooterMuzzle2 = 0x1000;
constexpr uint32_t kShooterAudible = 0x4000;
constexpr uint32_t kShooterFiredThisFrame = 0x8000000;

// A heat source sensors see: object none = a free record.
struct HeatSourceRecord {
    DcbRef object;
    int32_t heat;  // 16.16
    FixVec pos;
    int32_t countdown;  // steps
};
constexpr int32_t kHeatSources = 128;
// The ring: index is the record handed out last, count grows to 128.
struct HeatSourceRing {
    HeatSourceRecord records[kHeatSources];
    int32_t index;
    int32_t count;
};

// A kill zone to apply: where, of which ammunition and type, who fired, what
// was hit (none: nothing) and the shot's tag.
struct ImpactRecord {
    FixVec pos;
    BinAngle yaw, pitch, roll;
    int32_t kzType;
    int32_t ammo;  // ammunition index
    DcbRef owner;
    DcbRef object;
    uint16_t tag;
};
constexpr int32_t kImpactRecords = 30;
struct ImpactList {
    ImpactRecord records[kImpactRecords];
    int32_t count;
};

// One round: an object record (definition index, position, angles, flags,
// definition and models, previous pose, velocity, radius = bullet radius,
// team, light, ammoIndex, controlUpdate = the step hook, particles = the
// attached trail) and what only a round has.
struct Round : DCB {
    uint32_t roundId;  // u16 in a 32-bit field
    uint32_t roundFlags;  // kRound*
    WeaponSlot* shooterWeapon;
    uint32_t justCreated;  // bit 0: skipped by its first draw
    DcbRef owner;          // the shooter; a freed shooter resolves to none
    uint16_t tag;
    HeatSourceRecord* heatSource;
    int32_t maxAge;  // frames
    uint32_t tracerColour;  // ARGB
    int32_t mass;  // 16.16
    int32_t age;   // frames left
};

constexpr int32_t kRoundPool = 512;
constexpr uint16_t kRoundNoForcedId = 0xFFFF;
// Mission lifetime: the pool, its activity bytes (read four at a time), the
// ring index (the slot handed out last), the 9-bit id counter and the id a
// caller recreating another peer's round forces (kRoundNoForcedId: none).
struct RoundPool {
    Round rounds[kRoundPool];
    alignas(4) uint8_t active[kRoundPool];
    int32_t ring;
    uint32_t idCounter;
    uint16_t forcedId;
};
extern RoundPool round_Pool;
extern ImpactList round_Impacts;
extern HeatSourceRing round_HeatSources;

// Mission load: pool, activity, ring, ids, impact list, heat-source ring,
// hit record and wind cleared, so nothing points at the last mission's
// rounds or objects. The lights, trails and sound emitters rounds held
// are not freed here: the mission's end and restart clear those tables
// first, and a handle freed now could name a new mission's light.
void round_ResetAll();

// The weapon argument that asks for no spread at all.
inline WeaponType* round_NoSpreadWeapon() { return reinterpret_cast<WeaponType*>(static_cast<intptr_t>(-1)); }

// Makes the round(s) of one shot (round_Add may turn the pose's yaw and
// pitch: spread) and answers the slot of the last one made,
// 0 when none was (an instant kill zone, satchels set off, an ammunition
// outside the table). weapon null: the ammunition's own error is the
// spread; aim nonzero: the shooter looks through optics; a speed scale of
// 1..254 scales the muzzle speed by scale / 256.
int32_t round_Add(LaunchPose* pose, DCB* shooter, int32_t ammo, const WeaponType* weapon, int32_t aim,
                  uint8_t speedScale, uint16_t tag);
int32_t round_AddShotgunPellets(LaunchPose* pose, DCB* shooter, int32_t ammo, uint16_t tag);
int32_t round_AddClaymorePellets(LaunchPose* pose, DCB* shooter, int32_t ammo, uint16_t tag);
Round* round_GetRounds();
// The first record in slot order with the id, live or not; none when none.
Round* round_FindById(uint16_t id);
// 1 when the object's step hook is the air flare's (none are made yet).
int32_t round_IsAirFlare(const DCB* object);
// Removal: trail detached, heat record freed, light freed, sound emitters
// gone, changed mark cleared, inactive, age 0. A second removal does
// nothing more.
void round_Remove(Round* round);
// The debris hook of blasts: no debris ammunition exists, so none is made.
int32_t round_SpawnDebrisRound(const FixPose* pose, DCB* owner, int32_t speed);
// An impact record, dropped when the list is full; 1 when kept.
int32_t round_PushImpact(const ImpactRecord* record);

// The tracer model's registers from the drawn object's speed and its
// distance to the view: "TRACER_SCALE" and "TRACER_WIDTH", 0..65535.
void round_SetTracerRegisters(DCB* object);

// The object's heat record: with a record, null when it now belongs to
// another object, countdown 0 frees it, else countdown, position and heat
// 2.0 refreshed; without one, the next ring slot taken and filled.
HeatSourceRecord* round_TrackHeatSource(DCB* object, HeatSourceRecord* record, int32_t countdown);
// The record's object: an array object while its slot is not reused, a
// round while it is live; none otherwise.
DCB* round_HeatSourceObject(const HeatSourceRecord* record);

// What a round asks of neighbours not built yet: every satchel charge of
// the shooter set off (the local player's hit feedback is player.h's).
void explo_DetonateSatchels(DCB* shooter);

// ---- Flight, hits and impacts ----

struct RoundQuery;
struct HitInfo;
// Mission lifetime: the weather's wind vector (16.16), which air drag
// carries rounds with.
extern FixVec round_Wind;
// Every live round one step, then the heat records' countdowns.
void round_StepAll();
void round_Step(Round* round);
// The hit handlers; (x, y, z) is the point 1/64 unit before the hit. kind
// 0 decorations, 1 items.
void round_HitTerrain(Round* round, int32_t x, int32_t y, int32_t z);
void round_HitObject(Round* round, int32_t x, int32_t y, int32_t z, int32_t kind, RoundQuery* hit);
void round_HitPerson(Round* round, int32_t x, int32_t y, int32_t z, RoundQuery* hit);
void round_HitWater(Round* round, int32_t x, int32_t y, int32_t z, const FixVec* direction);
// Impact damage, history marks, scoring and the hit event: 1 when the round
// stops, 0 when it goes on.
int32_t round_ApplyDamage(Round* round, DCB* object, RoundQuery* hit);
// Slows the round through a material of the resistance (16.16) or ends it.
void round_Penetrate(int32_t resistance, Round* round);
// The near-miss effect for the listener.
void round_Whizz(RoundQuery* query, Round* round);
void round_ApplyDrag(Round* round);
void round_FillHitInfo(Round* round, HitInfo* info);

// ---- Impact prediction and automatic lob ----

// Where a prediction round hit: the point (16.16), the kind (kPredict*) and
// the record hit (none for water).
constexpr int32_t kPredictNone = 0, kPredictDecoration = 2, kPredictItem = 3, kPredictPerson = 4,
                  kPredictWater = 5;
struct PredictedImpact {
    FixVec pos;
    int32_t kind;
    DCB* object;
};
// The lobbed ammunition kinds a search applies to.
constexpr uint32_t kRoundLobbed = kRoundM406he | kRoundFGrenade | kRoundTGrenade;
constexpr BinAngle kLobFirstStep = 95443712;  // 8 degrees

// The pitch that lands the shooter's lobbed round (its weapon type's
// round_type) nearest to where its aim meets something: 1 with that pitch
// in *pitch; 0 with the shooter's own pitch there when the search does not
// apply (no shooter or output, ammunition not lobbed, attributes off or the
// character without AutoLob, nothing met within 100 steps, an aim point
// nearer than 30 units). Prediction rounds live on this call's stack and
// touch no pool, list, effect, random stream or network state.
int32_t round_PredictImpact(DCB* shooter, BinAngle* pitch);
// A prediction round of the ammunition from the pose: zeroed, then set up
// as round_Add sets up a plain round without spread, tracer or id (a
// tgrenade's age shortened by (yaw >> 16) & 127). Left zeroed outside the
// loaded table.
void round_InitPredictRound(DCB* shooter, Round* r, LaunchPose* pose, int32_t ammo);
// One flight step against decorations, items, people and the water (not
// the terrain); out gets the hit when the step hits. The TwoSided form
// meets every face both ways.
void round_PredictStep(Round* r, PredictedImpact* out);
void round_PredictStepTwoSided(Round* r, PredictedImpact* out);
// 0 with the distance to the water surface in q->distance when the segment
// crosses the level either way, else 1.
int32_t round_CrossWater(RoundQuery* q);

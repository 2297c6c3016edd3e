// What a round does where it hits: the ground (scorch, a grenade's bounce),
// an object's hull (soft materials slow it, glass breaks), a person, the
// water; impact damage with its history marks and scoring; the impact
// records the kill-zone pass applies; the shared hit record.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/hull.h"
#include "combat/player.h"
#include "combat/round.h"
#include "combat/round_local.h"
#include "hud/hud.h"
#include "mission/history.h"
#include "mission/mission.h"
#include "session/session.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_surface.h"
#include "world/dcb_effects.h"
#include "world/dcb_manage.h"
#include "world/obj_hull.h"
#include "world/person_ext.h"

namespace {

// Bit 0x200 is the one difference between the two flag sets; round_HitWater drops it for
// ammunition with a kill zone.
constexpr uint32_t kEffectFlags = 0xc0000200u;
constexpr uint32_t kEffectFlagsNoArea = 0xc0000000u;
// Added to a surface number to get its effect material: surface 7 (water) plays material 11, the
// same as kMaterialWater.
constexpr int32_t kMaterialOffset = 4;
constexpr int32_t kMaterialPlayer = 2;
constexpr int32_t kMaterialWater = 11;
constexpr int32_t kMaterialFlesh = 23;
constexpr uint32_t kSurfaceWater = 7;
constexpr uint32_t kSurfaceGlass = 15;
constexpr uint32_t kSurfaceFoliage = 17;
constexpr int32_t kPersonResistance = 20 * kFixOne;
constexpr int32_t kHeadBone = 14;
constexpr uint32_t kHeadShot = 0x8000;
constexpr uint32_t kAttributeKeepsAttacker = 0x8000;
constexpr int32_t kEventHit = 1;
constexpr int32_t kEventKilled = 4;
constexpr int32_t kWaterSplash = 0x6000;  // 0.375 units past the surface
constexpr int32_t kRestSpeed = 33;        // 1/256 units a step
constexpr uint32_t kRestFlags = kRoundNoGravity | kRoundIgnore;

// One record shared by all rounds, overwritten by round_HitTerrain and round_ApplyDamage, so what
// round_GetHitInfo returns holds good until the next such hit.
HitInfo g_hit;

// The energy a surface takes from a round, in 16.16. Zero means no slowing at all; whether the
// round stops there is decided by round_ApplyDamage's result.
int32_t resistanceOf(uint32_t surface) {
    switch (surface) {
    case kSurfaceFlesh:
    case kSurfaceGlass: return 20 * kFixOne;
    case kSurfaceCloth:
    case kSurfaceFoliage:
    case kSurfaceWater: return 4 * kFixOne;
    default: return 0;
    }
}

// age counts down from maxAge, so the difference is the steps flown: with maxAge 100 and arm_age
// 10, the round is armed once age has fallen to 90.
bool isArmed(const Round* r, const AMMODEFS* a) { return r->maxAge - r->age >= a->arm_age; }

void impactHere(Round* r, int32_t x, int32_t y, int32_t z, DCB* object) {
    round_PushImpactAt(r, FixVec{x, y, z}, object);
}

// The round r supplies just the ammunition. The source is separate because round_HitObject passes
// a shifted copy of the round instead of the round itself.
void effect(Round* r, int32_t material, int32_t x, int32_t y, int32_t z, uint32_t flags, DCB* hit, DCB* source,
            SegmentQuery* query = nullptr) {
    AmmoImpact impact{query, hit, x, y, z, flags, source};
    ammo_PlayImpact(round_AmmoOf(r->ammoIndex), material, &impact);
}

// The squared speed as the hit rules take it: each square shifted to 16.16
// before the sum.
int64_t speedSquared(const FixVec& v) {
    // The root of this sum is a speed in 1/256 units: 16 units a step is 0x100000, its shifted
    // square 2^24, and the root 4096, or 16 x 256.
    return ((int64_t{v.x} * v.x) >> 16) + ((int64_t{v.y} * v.y) >> 16) + ((int64_t{v.z} * v.z) >> 16);
}

// Mass times speed squared, without the factor of one half, on the same 16.16 scale as the
// resistances it is compared with.
int64_t energyOf(const Round* r) {
    const int64_t s = speedSquared(r->velocity);
    // mass x speed squared leaves 64 bits only for absurd masses: saturated.
    const __int128 e = (static_cast<__int128>(r->mass) * s) >> 16;
    if (e > INT64_MAX) return INT64_MAX;
    if (e < INT64_MIN) return INT64_MIN;
    return static_cast<int64_t>(e);
}

// Tells a charge by its object definition, which must match a tracer id of one of the two named
// ammunitions. round_ApplyDamage uses this to leave charges open to damage from their own team.
bool isCharge(const DCB* object) {
    for (const char* name : {"satchel", "claymore"}) {
        const AMMODEFS* a = round_AmmoOf(ammo_FindByName(name));
        // Ammunition index 0 counts as name not found, even if the table has a record there.
        if (a == nullptr || ammo_FindByName(name) == 0) continue;
        // Definition 0 is ruled out, or an object without one would match an ammunition whose
        // tracer ids are unset.
        const int32_t d = static_cast<int32_t>(object->defIndex);
        if (d != 0 && (d == a->frndlyTrcrID || d == a->foeTrcrID)) return true;
    }
    return false;
}

// Person index 0 does not count as a person owner, so its rounds take the non-AI damage values.
bool isPersonOwner(const DCB* owner) { return owner != nullptr && dcb_PersonToIndex(owner) > 0; }

}  // namespace

HitInfo* round_GetHitInfo() { return &g_hit; }

// Clears the whole record first, so damage, part and object must be set after this call, as
// round_ApplyDamage does.
void round_FillHitInfo(Round* r, HitInfo* info) {
    *info = HitInfo{};
    info->pos = r->pos;
    info->yaw = r->yaw;
    info->pitch = r->pitch;
    info->roll = r->roll;
    info->velocity = r->velocity;
    std::memcpy(info->spin, r->spin, sizeof info->spin);
    info->round = r;
    info->owner = dcb_Resolve(r->owner);
    info->tag = r->tag;
}

// The record holds values and references but no pointer to the round, since callers remove the
// round soon afterwards.
void round_PushImpactAt(Round* r, FixVec at, DCB* object) {
    const AMMODEFS* a = round_AmmoOf(r->ammoIndex);
    if (a == nullptr) return;
    ImpactRecord rec{};
    rec.pos = at;
    rec.yaw = r->yaw;
    rec.pitch = r->pitch;
    rec.roll = r->roll;
    rec.kzType = a->kztype;
    rec.ammo = r->ammoIndex;
    rec.owner = r->owner;
    rec.object = dcb_MakeRef(object);
    rec.tag = r->tag;
    round_PushImpact(&rec);
}

// For a kill zone with no round behind it: angles and object hit stay zero, and the tag is cut to
// 16 bits.
void round_AddImpact(int32_t ammo, const FixVec* point, DCB* owner, int32_t tag) {
    const AMMODEFS* a = round_AmmoOf(ammo);
    if (a == nullptr || point == nullptr) return;
    ImpactRecord rec{};
    rec.pos = *point;
    rec.kzType = a->kztype;
    rec.ammo = ammo;
    rec.owner = dcb_MakeRef(owner);
    rec.tag = static_cast<uint16_t>(tag);
    round_PushImpact(&rec);
}

// Takes the resistance from the round's energy and scales the velocity to the speed that is left,
// keeping its direction. With mass 1.0, speed 5 and resistance 20, energy falls from 25 to 5, the
// ratio is 29286 / 65536 and the speed becomes about 2.23.
void round_Penetrate(int32_t resistance, Round* r) {
    const int64_t e = energyOf(r);
    if (e <= resistance) {
        // A round with too little energy ends here, but a kRoundTGrenade round stays alive with
        // its velocity unchanged.
        if (!(r->roundFlags & kRoundTGrenade)) round_Remove(r);
        return;
    }
    // Mass is the divisor below, and oldSpeed is a divisor too, so both are checked before use.
    if (r->mass <= 0) {
        round_Remove(r);
        return;
    }
    const FixVec& v = r->velocity;
    const int64_t oldSpeed = std::llround(std::sqrt(static_cast<double>(speedSquared(v)))) << 8;
    if (oldSpeed == 0) {
        round_Remove(r);
        return;
    }
    const double left = static_cast<double>(static_cast<__int128>(e - resistance) << 16) / r->mass;
    // The root is in 1/256 units; the shift by 8 brings it to 16.16, matching oldSpeed.
    const int64_t newSpeed = std::llround(std::sqrt(left)) << 8;
    const int64_t ratio = (newSpeed << 16) / oldSpeed;
    // v refers to the velocity being replaced; the new vector is built whole before it is
    // assigned, so all three parts use the old values.
    r->velocity = FixVec{round_Saturate32((v.x * ratio) >> 16), round_Saturate32((v.y * ratio) >> 16),
                         round_Saturate32((v.z * ratio) >> 16)};
}

// Plays the ground effect and scorch, then removes the round, or for a kRoundTGrenade round turns
// the velocity into a bounce.
void round_HitTerrain(Round* r, int32_t x, int32_t y, int32_t z) {
    const AMMODEFS* a = round_AmmoOf(r->ammoIndex);
    if (a == nullptr) return;
    // A round with a kill zone that is not yet armed vanishes with no effect, scorch or impact
    // record. Ammunition without a kill zone skips the arming test.
    if (a->kztype != 0) {
        if (!isArmed(r, a)) {
            round_Remove(r);
            return;
        }
        impactHere(r, x, y, z, nullptr);
    }
    // The effect is placed at the terrain's height under the point, not at the z passed in.
    effect(r, polytrn_GetSurfaceType(x, y) + kMaterialOffset, x, y, polytrn_GetHeight(x, y), kEffectFlags, nullptr, r);
    polytrn_StampScorch(x, y, a->scorch_id);
    // Filled before the bounce changes the velocity, so the shared record keeps the incoming
    // speed.
    round_FillHitInfo(r, &g_hit);
    if (!(r->roundFlags & kRoundTGrenade)) {
        round_Remove(r);
        return;
    }
    FixVec& v = r->velocity;
    // Measured before damping, so the rest test below looks at the speed of arrival.
    const int64_t s8 = std::llround(std::sqrt(static_cast<double>(speedSquared(v))));
    // x and y lose half. z loses one and a half times itself, which reverses and halves it:
    // -0x8000 becomes +0x4000.
    v.x -= static_cast<int32_t>((int64_t{v.x} * 0x8000) >> 16);
    v.y -= static_cast<int32_t>((int64_t{v.y} * 0x8000) >> 16);
    v.z = round_Saturate32(int64_t{v.z} - ((int64_t{v.z} * 0x18000) >> 16));
    // Below 33/256 units a step, about 0.13, a round that was falling comes to rest. It is set on
    // the ground and loses gravity, or it would start to fall again.
    if (s8 < kRestSpeed && v.z > 0) {
        v = FixVec{};
        r->pos.z = polytrn_GetHeightSample(x, y);
        r->roundFlags |= kRestFlags;
    }
}

// A nonzero kind looks the index up among the items, zero among the decorations. An index out of
// range leaves no object, so there is no effect or damage and the round flies on while it has age
// left.
void round_HitObject(Round* r, int32_t x, int32_t y, int32_t z, int32_t kind, RoundQuery* hit) {
    const AMMODEFS* a = round_AmmoOf(r->ammoIndex);
    if (a == nullptr || hit == nullptr) return;
    // Here the arming test covers all ammunition, with or without a kill zone; an unarmed round
    // does no damage.
    if (!isArmed(r, a)) {
        round_Remove(r);
        return;
    }
    DCB* array = kind != 0 ? dcb_Items : dcb_Decorations;
    const int32_t count = kind != 0 ? kDcbItems : kDcbDecorations;
    DCB* object = array != nullptr && hit->objectIndex >= 0 && hit->objectIndex < count ? &array[hit->objectIndex] : nullptr;
    if (object != nullptr && object->def != nullptr) {
        // Stored before round_Penetrate can slow the round, so the person record gets the speed of
        // arrival.
        if (object->person != nullptr) {
            object->person->lastHitVelocity = r->velocity;
            std::memcpy(object->person->lastHitSpin, r->spin, sizeof r->spin);
        }
        if (const int32_t resistance = resistanceOf(hit->surface); resistance != 0) round_Penetrate(resistance, r);
        // Panes break in buildings that are not husks. The mask has 32 bits, so the part index is
        // checked before the shift; part 5 sets 0x20.
        if (hit->surface == kSurfaceGlass && object->def->kind == ITEMDEF_KIND_BUILDING && !(object->flags & DCB_HUSK)) {
            const FixVec point{x, y, z};
            dcb_PlayPaneBreak(object, hit->partIndex, &hit->direction, &point);
            if (hit->partIndex >= 0 && hit->partIndex < 32) object->hiddenParts |= 1u << hit->partIndex;
        }
        // The effect's source is a copy one unit back along the path, so the
        // support it finds is the one the round came from.
        Round copy = *r;
        const double speed = std::sqrt(double(r->velocity.x) * r->velocity.x + double(r->velocity.y) * r->velocity.y +
                                       double(r->velocity.z) * r->velocity.z);
        // A round without speed has no direction to step back along and would divide by zero; its
        // copy keeps the round's position.
        if (speed > 0) {
            copy.pos.x = round_Saturate32(copy.pos.x - std::llround(r->velocity.x / speed * kFixOne));
            copy.pos.y = round_Saturate32(copy.pos.y - std::llround(r->velocity.y / speed * kFixOne));
            copy.pos.z = round_Saturate32(copy.pos.z - std::llround(r->velocity.z / speed * kFixOne));
        }
        obj_FindSupport(&copy);
        effect(r, static_cast<int32_t>(hit->surface) + kMaterialOffset, x, y, z, kEffectFlags, object, &copy);
        if (object == player_LocalObject) effect(r, kMaterialPlayer, x, y, z, kEffectFlags, object, &copy);
    }
    // A result of 1 means the round stops here: its age is spent and its kill zone, if it has one,
    // is set off at the hit point. On 0 it flies on with what speed it has left.
    if (round_ApplyDamage(r, object, hit) == 1) {
        r->age = 0;
        if (a->kztype != 0) impactHere(r, x, y, z, object);
    }
    if (r->age <= 0) round_Remove(r);
}

void round_HitPerson(Round* r, int32_t x, int32_t y, int32_t z, RoundQuery* hit) {
    const AMMODEFS* a = round_AmmoOf(r->ammoIndex);
    if (a == nullptr || hit == nullptr || dcb_People == nullptr) return;
    if (hit->objectIndex < 0 || hit->objectIndex >= kDcbPeople) return;
    DCB* person = &dcb_People[hit->objectIndex];
    // A spent round, or one marked kRoundIgnoreDamage, does no impact damage; the effect and kill
    // zone below are still worked out.
    if (r->age > 0 && !(r->roundFlags & kRoundIgnoreDamage) && round_ApplyDamage(r, person, hit) == 1) r->age = 0;
    // Ammunition with a kill zone is not slowed by a body; other rounds must have energy above 20
    // to go on.
    if (a->kztype == 0) round_Penetrate(kPersonResistance, r);
    if (person == player_LocalObject) {
        effect(r, kMaterialPlayer, x, y, z, kEffectFlags, person, r);
    } else {
        // No flesh effect is played for a member of the local player's group who still has at
        // least half the definition's hit points after this damage: of 100, 50 hides it and 49
        // shows it.
        const bool ownGroup = player_LocalObject != nullptr && person->group == player_LocalObject->group;
        const bool healthy = person->def != nullptr && person->hitPoints * 2 >= person->def->hitPoints;
        if (!(ownGroup && healthy)) effect(r, kMaterialFlesh, x, y, z, kEffectFlags, person, r);
    }
    // The kill zone is set off on the host or in single player, and just when the damage value for
    // this kind of owner is nonzero. Setting it off also ends the round.
    if (a->kztype != 0 && (!mp_IsMultiplayer || mp_IsHost)) {
        DCB* owner = dcb_Resolve(r->owner);
        const bool aiOwner = isPersonOwner(owner) && !(owner->flags & DCB_PLAYER);
        if ((aiOwner ? a->kz_AI_damage : a->kz_damage) != 0) {
            impactHere(r, x, y, z, person);
            r->age = 0;
        }
    }
    if (r->age <= 0) round_Remove(r);
}

// Water ends the round whatever its energy or age.
void round_HitWater(Round* r, int32_t x, int32_t y, int32_t z, const FixVec* direction) {
    const AMMODEFS* a = round_AmmoOf(r->ammoIndex);
    if (a == nullptr) return;
    r->age = 0;
    uint32_t flags = kEffectFlags;
    if (a->kztype != 0) {
        // Compares the ammunition's own limits, not this round's age: the kill zone goes off if
        // the type can arm within its life at all.
        if (a->max_age > a->arm_age) impactHere(r, x, y, z, nullptr);
        flags = kEffectFlagsNoArea;
    }
    // With no direction the splash stays at the hit point. With one straight down, z moves by
    // -0x6000.
    const FixVec d = direction != nullptr ? *direction : FixVec{};
    const auto splash = [](int32_t p, int32_t dir) { return round_Saturate32(p + ((int64_t{dir} * kWaterSplash) >> 16)); };
    effect(r, kMaterialWater, splash(x, d.x), splash(y, d.y), splash(z, d.z), flags, nullptr, r);
    round_Remove(r);
}

// Returns 1 when the round should stop and 0 when it flies on or nothing was hit. The steps run in
// order: damage amount, team rule, history, score, hit points, then the object's own handler.
int32_t round_ApplyDamage(Round* r, DCB* object, RoundQuery* hit) {
    if (object == nullptr || object->def == nullptr || hit == nullptr) return 0;
    const AMMODEFS* a = round_AmmoOf(r->ammoIndex);
    if (a == nullptr) return 0;
    DCB* owner = dcb_Resolve(r->owner);
    int32_t d = 0;
    // A client keeps d at 0, so it takes no hit points and awards no score, but still marks
    // history and calls the handler.
    if (!mp_IsMultiplayer || mp_IsHost)
        d = isPersonOwner(owner) && !(owner->flags & DCB_PLAYER) ? a->impact_AI_damage : a->impact_damage;
    // The threshold is the definition's first armour value; -1 is immune.
    const int32_t threshold = object->def->armour;
    // Armour is a threshold and is not subtracted: at armour 40, a damage of 39 does nothing and
    // 40 counts in full.
    if (threshold == -1 || d < threshold) d = 0;
    const bool protectedNow = object->invulnerable != 0;
    if (protectedNow) d = 0;
    // Doubled after the threshold test, so a head hit of 30 against armour 40 stays 0 and does not
    // become 60.
    if (hit->partIndex == kHeadBone) {
        d = round_Saturate32(int64_t{d} * 2);
        object->flags |= kHeadShot;
    }
    if ((mp_GameOptions & kGameOptionNoTeamDamage) && owner != nullptr && owner->team == object->team && !isCharge(object)) {
        // In multiplayer any shot at a teammate passes without damage, marks or score. In single
        // player the local player's own shots are let through.
        if (mp_IsMultiplayer || owner != player_LocalObject) return 0;
    }
    // Marked for each pairing of group and object, even when the damage is 0.
    if (owner != nullptr) {
        history_MarkHitGroupGroup(owner->group, object->group);
        history_MarkHitObjectGroup(owner->objectId, object->group);
        history_MarkHitGroupObject(owner->group, object->objectId);
        history_MarkHitObjectObject(owner->objectId, object->objectId);
    }
    const bool host = !mp_IsMultiplayer || mp_IsHost;
    // Tested before the subtraction, while hit points are still at least 1, so later hits on an
    // object brought to 0 or below do not score again.
    if (object->hitPoints >= 1 && d >= object->hitPoints && !protectedNow && !(object->flags & (DCB_DEAD | DCB_HUSK))) {
        server_AwardTargetScore(owner, object, 1.0f);
        server_CountTargetDestroyed(owner, object);
        if (host && (object->flags & DCB_PLAYER)) {
            // Set before the killed event, so the handler can read who and what did it.
            object->lastHitWeapon = r->tag;
            object->lastHitBy = owner;
            if (object->classThink != nullptr) object->classThink(object, kEventKilled, 0);
        }
    }
    if (host && d != 0) {
        const int64_t left = int64_t{object->hitPoints} - d;
        // Clamped before the cast to 16 bits: 100 - 40000 would otherwise wrap to 25636 and leave
        // the object alive.
        object->hitPoints = static_cast<int16_t>(left < INT16_MIN ? INT16_MIN : left);
    }
    // Must come before the hit event, as the handler can read the record. The three fields below
    // follow the fill because it clears them.
    round_FillHitInfo(r, &g_hit);
    g_hit.damage = d;
    g_hit.part = hit->partIndex;
    g_hit.object = object;
    if (!(object->def->attributes & kAttributeKeepsAttacker)) object->lastHitBy = owner;
    if (object->classThink != nullptr) object->classThink(object, kEventHit, 0);
    if (object == player_LocalObject && !(object->flags & (DCB_DEAD | DCB_HUSK)) && d != 0) player_HitFlash(object, owner);
    // Cloth, foliage, flesh and water let the round go on; the rest, glass and surface 0 included,
    // stop it.
    switch (hit->surface) {
    case 0: return 1;
    case kSurfaceCloth:
    case kSurfaceFoliage:
    case kSurfaceFlesh:
    case kSurfaceWater: return 0;
    default: return 1;
    }
}

// Round flight on the real pool over the flat ground of an empty terrain:
// gravity and drag, water and ground, arming, supports, soft materials and
// glass, damage and its rules, the grenade's bounce, the near miss, the
// impact list and the heat-source ring.
#include <cstring>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/hull.h"
#include "combat/round.h"
#include "combat/weapon.h"
#include "round_fixture.h"
#include "fakes/round_neighbours_fake.h"
#include "render/render.h"
#include "session/session.h"
#include "sound/sndtrig_game.h"
#include "terrain/polytrn_height.h"
#include "world/dcb.h"

namespace {

// Flies rounds through the real pool and checks where they go, what stops them and what damage
// they do. Launch places a round with a chosen velocity, and HitObjectAt or the neighbours fake's
// person fields plant the hit that the next step is to find, so no real geometry is needed for
// objects and people. Ground and water are met through the flat terrain and env_WaterLevel. Some
// tests skip the step and call round_ApplyDamage, round_HitTerrain or round_ApplyDrag directly to
// check one rule alone. The pool, the lists and the session globals are shared, so the looped
// cases start with round_ResetAll and set the inputs they depend on.
class RoundFlightTest : public RoundPoolTest {
protected:
    void SetUp() override {
        RoundPoolTest::SetUp();
        UseAmmo(2, [](AMMODEFS& a) {
            a.velocity = 62;  // 1.0 unit a step
            a.max_age = 100;
            // 1.0 leaves speed untouched, so a change of velocity in these tests comes from
            // gravity or from a hit, unless a test lowers the drag.
            a.drag = kUnit;
            a.bullet_mass = kUnit / 10;
            a.impact_damage = 25;
            // The damage of a shooter without DCB_PLAYER; a player's round deals impact_damage
            // instead. The two differ so that 90 or 75 hit points left from 100 tells which was
            // used.
            a.impact_AI_damage = 10;
        });
        ammo[1].kztype = 3;
        ammo[1].kz_damage = 40;
        shooter->def->kind = ITEMDEF_KIND_OBJECT;
        // Takes in slots 2 and 3, which the tests use as the target and the local player.
        dcb_PeopleCount = 4;
        sound_Listener.pos = FixVec{-1000 * kUnit, -1000 * kUnit, 0};
    }
    // A round of the ammunition at the point with the velocity, as round_Add
    // leaves it, old enough to be armed unless young.
    Round* Launch(int32_t index, FixVec pos, FixVec velocity, bool young = false) {
        LaunchPose pose{pos, 0, 0, 0};
        const int32_t slot = round_Add(&pose, shooter, index, nullptr, 0, 0, 3);
        Round* r = &round_GetRounds()[slot];
        r->velocity = velocity;
        if (!young) r->age -= 20;
        return r;
    }
    static bool Live(const Round* r) { return round_Pool.active[r - round_GetRounds()] != 0; }
    // The decorations share item definition 2, so the kind given in a later call also changes the
    // earlier ones. The count becomes index + 1, so they should be made in rising order.
    DCB* Decoration(int32_t index, int32_t kind = ITEMDEF_KIND_OBJECT, int16_t hitPoints = 100) {
        DCB* d = &dcb_Decorations[index];
        d->def = item_GetDef(2);
        d->def->kind = kind;
        d->defIndex = 2;
        d->hitPoints = hitPoints;
        dcb_DecorationCount = index + 1;
        return d;
    }
    // Plants the answer in the fake rather than in the pool, so round_ResetAll does not withdraw
    // it and a loop has to plant a hit for each case. Distance is 16.16, and index refers to the
    // decorations.
    void HitObjectAt(int32_t index, int32_t distance, uint32_t surface, int32_t part = 0) {
        RoundNeighboursFake& f = round_NeighboursFake;
        f.objectArray = dcb_Decorations;
        f.objectHitSet = true;
        f.objectHit = RoundQuery{};
        f.objectHit.distance = distance;
        f.objectHit.surface = surface;
        f.objectHit.objectIndex = index;
        f.objectHit.partIndex = part;
    }
};

TEST_F(RoundFlightTest, ALevelRoundFallsByGravityAndKeepsItsSpeedWithoutDrag) {
    ASSERT_EQ(polytrn_GetHeight(0, 0), 0);  // an empty terrain is flat at 0
    Round* r = Launch(0, FixVec{0, 0, 100 * kUnit}, FixVec{kUnit, 0, 0});
    const int32_t age = r->age;
    for (int32_t step = 1; step <= 3; ++step) {
        round_StepAll();
        ASSERT_TRUE(Live(r));
        EXPECT_EQ(r->velocity.x, kUnit);
        // Gravity takes 167 off in each step, in 16.16: after three steps the fall speed is 501,
        // still under a hundredth of a unit a step.
        EXPECT_EQ(r->velocity.z, -167 * step);
        EXPECT_EQ(r->age, age - step);
        EXPECT_EQ(r->justCreated, 0u);
    }
    EXPECT_EQ(r->pos.x, 3 * kUnit);
    // The previous pose is where the latest step began, one step's travel behind the 3 units
    // reached.
    EXPECT_EQ(r->prevPose.pos.x, 2 * kUnit);
    // Drag below 1.0 slows every component, in air against the wind.
    ammo[0].drag = kUnit / 2;
    round_Wind = FixVec{2 * kUnit, 0, 0};
    r->velocity = FixVec{kUnit, 0, 0};
    round_ApplyDrag(r);
    EXPECT_EQ(r->velocity.x, (3 * kUnit) / 2 - 2 * kUnit);
    round_Wind = FixVec{};
}

TEST_F(RoundFlightTest, WaterGroundAndTheWorldsFloorEndRoundsAsTheyShould) {
    // The ground's handler point lies a quarter unit past the hit, less 1/64.
    constexpr int32_t kUnderGround = -(kUnit / 4 - kUnit / 64);
    // The first case falls from 2 units to -1, past water at 1 and ground at 0, and the record
    // must come from the ground although the water is met earlier. The second stops at 0.5, so
    // only the water is reached. Arming makes the difference between the ground cases: the young
    // round vanishes without a record.
    const struct {
        const char* name;
        int32_t water;
        FixVec pos, velocity;
        uint32_t shooterFlags;
        bool young;
        bool live;
        int32_t impacts;
        int32_t impactZ;  // 16.16, checked when an impact is made
    } cases[] = {
        {"water and ground in one step: the ground", kUnit, {0, 0, 2 * kUnit}, {0, 0, -3 * kUnit}, 0, false, false, 1,
         kUnderGround},
        {"water alone", kUnit, {0, 0, 2 * kUnit}, {0, 0, -2 * kUnit + kUnit / 2}, 0, false, false, 1, kUnit},
        {"ground", 0, {0, 0, kUnit}, {0, 0, -2 * kUnit}, 0, false, false, 1, kUnderGround},
        {"ground before arming: gone without a kill zone", 0, {0, 0, kUnit}, {0, 0, -2 * kUnit}, 0, true, false, 0, 0},
        {"fired from a support: through the ground", 0, {0, 0, kUnit}, {0, 0, -2 * kUnit}, DCB_ON_FLOOR, false, true, 0,
         0},
        {"clear air", 0, {0, 0, 10 * kUnit}, {kUnit, 0, 0}, 0, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        round_ResetAll();
        env_WaterLevel = c.water;
        // A young round is in its first step, short of 10, while 0 lets the others count as armed.
        ammo[1].arm_age = c.young ? 10 : 0;
        // Set before the launch, because the support case is about the state the shooter fires in.
        shooter->flags = c.shooterFlags;
        Round* r = Launch(1, c.pos, c.velocity, c.young);
        round_StepAll();
        EXPECT_EQ(Live(r), c.live) << c.name;
        ASSERT_EQ(round_Impacts.count, c.impacts) << c.name;
        if (c.impacts) {
            // The tolerance of 2048 takes in the 1024 by which the water's handler point lies
            // above the surface, yet still tells the surface from the ground's -15360.
            EXPECT_NEAR(round_Impacts.records[0].pos.z, c.impactZ, 0x800) << c.name;
            EXPECT_EQ(round_Impacts.records[0].kzType, 3) << c.name;
            EXPECT_EQ(dcb_Resolve(round_Impacts.records[0].owner), shooter) << c.name;
        }
    }
    // Below -1.0 a colliding round leaves the world; a slow one under water
    // ends after its step.
    round_ResetAll();
    shooter->flags = DCB_ON_FLOOR;
    Round* deep = Launch(0, FixVec{0, 0, -2 * kUnit}, FixVec{kUnit, 0, 0});
    // The shooter on a floor lets a round through the ground, as in the support case. Clearing the
    // flag makes this one collide, which leaving the world at the bottom depends on.
    deep->roundFlags &= ~kRoundNoCollide;
    round_StepAll();
    EXPECT_FALSE(Live(deep));
    env_WaterLevel = 50 * kUnit;
    // 0x3000 is under a fifth of a unit a step. Its end takes two steps: after the first it is
    // still live, with defIndex 0, and the second removes it.
    Round* slow = Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{0x3000, 0, 0});
    round_StepAll();
    EXPECT_TRUE(Live(slow));
    EXPECT_EQ(slow->defIndex, 0u);
    round_StepAll();
    EXPECT_FALSE(Live(slow));
    // An ammunition index outside the table removes the round at once.
    Round* lost = Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    // Changed after the launch, so round_Add still works with a valid index and it is the step
    // that meets the bad one. The table has two records, 0 and 1.
    lost->ammoIndex = 9;
    round_StepAll();
    EXPECT_FALSE(Live(lost));
}

TEST_F(RoundFlightTest, SoftMaterialsSlowTheRoundAndGlassBreaksAndStopsIt) {
    Decoration(0);
    // At a mass of 0.1 the round at 917504 (14 units) leaves with 818426, a loss of 99078, while
    // the faster one at 951329 loses only 94994. With a tenth of that mass the same 951329 is not
    // enough and the round stops. Surfaces 16 and 17 slow a round alike.
    const struct {
        int32_t mass;
        FixVec velocity;
        uint32_t surface;
        bool live;
        int32_t vx;
    } cases[] = {
        {kUnit / 10, {14 * kUnit, 0, 0}, 16, true, 818426},
        {kUnit / 10, {951329, 0, 0}, 16, true, 856335},
        {kUnit / 100, {951329, 0, 0}, 16, false, 0},
        {kUnit / 10, {14 * kUnit, 0, 0}, 17, true, 818426},
    };
    for (const auto& c : cases) {
        round_ResetAll();
        Round* r = Launch(0, FixVec{0, 0, 10 * kUnit}, c.velocity);
        r->mass = c.mass;
        HitObjectAt(0, kUnit / 2, c.surface);
        round_StepAll();
        EXPECT_EQ(Live(r), c.live) << c.mass << " " << c.surface;
        if (c.live) {
            EXPECT_EQ(r->velocity.x, c.vx) << c.mass;
        }
    }
    // A window of a building: the pane goes and the round stops.
    round_ResetAll();
    // Definition 2 now describes a building for decoration 0 too, which does no harm as the
    // planted hits below name index 1.
    DCB* house = Decoration(1, ITEMDEF_KIND_BUILDING);
    Round* r = Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{14 * kUnit, 0, 0});
    HitObjectAt(1, kUnit, 15, 3);
    round_StepAll();
    EXPECT_FALSE(Live(r));
    EXPECT_EQ(round_NeighboursFake.paneBreaks, 1);
    // One bit for each part: the hit on part 3 sets bit 3, which is 8.
    EXPECT_EQ(house->hiddenParts, 1u << 3);
    EXPECT_EQ(house->hitPoints, 90);  // a computer-controlled shooter's damage
    // Before arming an object takes the round without effect or damage.
    round_ResetAll();
    house->hitPoints = 100;
    Round* young = Launch(1, FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0}, true);
    // Set after the launch and still in force, so the arming age is read from the table during the
    // step and not copied into the round.
    ammo[1].arm_age = 10;
    HitObjectAt(1, kUnit / 2, 15, 3);
    round_StepAll();
    EXPECT_FALSE(Live(young));
    EXPECT_EQ(house->hitPoints, 100);
    EXPECT_EQ(round_Impacts.count, 0);
}

TEST_F(RoundFlightTest, DamageFollowsArmourHeadshotsTeamsAndAuthority) {
    DCB* target = &dcb_People[2];
    // A definition apart from the shooter's, so changing the armour here leaves the shooter alone.
    target->def = item_GetDef(3);
    target->defIndex = 3;
    target->team = 2;
    DCB* local = &dcb_People[3];
    const struct {
        const char* name;
        // A threshold, not a reduction: 26 stops a hit of 25 entirely, 25 lets the full 25
        // through, and -1 makes the target immune to any hit.
        int16_t armour;
        // Part 14 is the head and doubles the damage, so 25 becomes 50.
        int32_t part;
        int32_t multiplayer, host;
        uint32_t options;
        // Team 1 is the shooter's own team, from the fixture, so these cases are friendly fire.
        int8_t targetTeam;
        bool ownerIsLocal;
        int32_t hitPoints;  // after the hit, from 100
    } cases[] = {
        {"plain", 0, 0, 0, 1, 0, 2, false, 75},
        {"head", 0, 14, 0, 1, 0, 2, false, 50},
        {"immune", -1, 14, 0, 1, 0, 2, false, 100},
        {"below the threshold", 26, 0, 0, 1, 0, 2, false, 100},
        {"at the threshold", 25, 0, 0, 1, 0, 2, false, 75},
        {"team damage off, multiplayer", 0, 0, 1, 1, 0x200, 1, false, 100},
        {"team damage off, single player, another's round", 0, 0, 0, 1, 0x200, 1, false, 100},
        {"team damage off, single player, the local player's round", 0, 0, 0, 1, 0x200, 1, true, 75},
        {"a client changes no hit points", 0, 0, 1, 0, 0, 2, false, 100},
    };
    for (const auto& c : cases) {
        round_ResetAll();
        round_ResetNeighboursFake();
        target->def->armour = c.armour;
        target->hitPoints = 100;
        target->team = c.targetTeam;
        target->flags = 0;
        mp_IsMultiplayer = c.multiplayer;
        mp_IsHost = c.host;
        mp_GameOptions = c.options;
        // Selects impact_damage, 25, for the whole table; the flag is cleared further down for the
        // AI owner.
        shooter->flags = DCB_PLAYER;
        player_LocalObject = c.ownerIsLocal ? shooter : local;
        Round* r = Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
        RoundQuery q{};
        q.partIndex = c.part;
        q.surface = 19;
        // Called without a step, with a query filled in by hand, so flight and hit detection play
        // no part in the result.
        round_ApplyDamage(r, target, &q);
        EXPECT_EQ(target->hitPoints, c.hitPoints) << c.name;
        // The head mark follows the part that was hit, not the damage: the immune target keeps its
        // 100 hit points and is marked all the same.
        EXPECT_EQ((target->flags & 0x8000) != 0, c.part == 14) << c.name;
    }
    mp_IsMultiplayer = 0;
    mp_IsHost = 1;
    mp_GameOptions = 0;
    // An AI owner deals its own damage; a lethal hit scores once and the
    // hit record tells the class handler what happened.
    shooter->flags = 0;
    target->def->armour = 0;
    // Equal to the AI damage of 10, so the hit brings the target to exactly 0, which must already
    // count as lethal.
    target->hitPoints = 10;
    // Drops the counts from the table above, so the marks and scores below belong to this one hit.
    round_ResetNeighboursFake();
    Round* r = Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    RoundQuery q{};
    q.surface = 19;
    q.partIndex = 5;
    EXPECT_EQ(round_ApplyDamage(r, target, &q), 0);  // flesh: the round goes on
    EXPECT_EQ(target->hitPoints, 0);
    EXPECT_EQ(round_NeighboursFake.scored, 1);
    EXPECT_EQ(round_NeighboursFake.counted, 1);
    EXPECT_EQ(round_NeighboursFake.historyMarks, 4);
    const HitInfo* info = round_GetHitInfo();
    EXPECT_EQ(info->damage, 10);
    EXPECT_EQ(info->part, 5);
    EXPECT_EQ(info->object, target);
    EXPECT_EQ(info->owner, shooter);
    EXPECT_EQ(info->round, r);
    // The tag is the last argument that Launch gives to round_Add, carried by the round into the
    // hit record.
    EXPECT_EQ(info->tag, 3);
    EXPECT_EQ(target->lastHitBy, shooter);
    q.surface = 0;
    // The result tells the caller whether the round ends, 1, or goes on, 0. It differs here with
    // the surface alone, though the target has no hit points left.
    EXPECT_EQ(round_ApplyDamage(r, target, &q), 1);
}

TEST_F(RoundFlightTest, APersonHitTakesDamageAndTheRoundPassesStopsOrLeavesAKillZone) {
    DCB* person = &dcb_People[2];
    person->def = item_GetDef(3);
    person->defIndex = 3;
    person->def->kind = ITEMDEF_KIND_PERSON;
    person->def->hitPoints = 100;
    person->team = 2;
    shooter->flags = DCB_PLAYER;
    // The head shot takes 2 * 25 from 100. With ten times the mass the round still does its 25 but
    // is not stopped. Spawn protection saves the hit points, even from a head shot, without
    // letting the round through.
    const struct {
        const char* name;
        int32_t index;
        int32_t mass;
        int32_t part;
        uint32_t invulnerable;
        bool live;
        int32_t hitPoints;
        int32_t impacts;
    } cases[] = {
        {"a head shot of 25", 0, kUnit / 10, 14, 0, false, 50, 0},
        {"a heavy round flies on", 0, kUnit, 3, 0, true, 75, 0},
        {"spawn protection", 0, kUnit / 10, 14, 30, false, 100, 0},
        {"a kill zone on the person", 1, kUnit / 10, 3, 0, false, 75, 1},
    };
    for (const auto& c : cases) {
        round_ResetAll();
        person->hitPoints = 100;
        person->invulnerable = c.invulnerable;
        RoundNeighboursFake& f = round_NeighboursFake;
        f.personHitSet = true;
        f.personHit = RoundQuery{};
        // Well inside the 14 units flown in the step, so the hit falls within this move.
        f.personHit.distance = 2 * kUnit;
        f.personHit.objectIndex = 2;
        f.personHit.partIndex = c.part;
        f.personHit.surface = 19;
        Round* r = Launch(c.index, FixVec{0, 0, 10 * kUnit}, FixVec{14 * kUnit, 0, 0});
        r->mass = c.mass;
        round_StepAll();
        EXPECT_EQ(Live(r), c.live) << c.name;
        EXPECT_EQ(person->hitPoints, c.hitPoints) << c.name;
        ASSERT_EQ(round_Impacts.count, c.impacts) << c.name;
        if (c.impacts) {
            // A kill zone set off by hitting someone remembers whom it hit, besides where it lies.
            EXPECT_EQ(dcb_Resolve(round_Impacts.records[0].object), person) << c.name;
        }
    }
}

TEST_F(RoundFlightTest, RoundsThatGoOffOrMoveThemselves) {
    // Detonate-now: a kill zone where it is, then gone.
    Round* r = Launch(1, FixVec{kUnit, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    r->roundFlags |= kRoundDetonateNow;
    round_StepAll();
    EXPECT_FALSE(Live(r));
    ASSERT_EQ(round_Impacts.count, 1);
    // Still the launch position: the round goes off before the step moves it, despite its velocity
    // of 1 unit.
    EXPECT_EQ(round_Impacts.records[0].pos.x, kUnit);
    // Its own mover: no gravity, the age runs out, unless it never ages.
    Round* own = Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    own->roundFlags |= kRoundUseOwnMove;
    // Two steps to live: the first leaves 1 and a live round, the second reaches 0 and removes it.
    // Its position and velocity stay put because moving it is left to its own mover.
    own->age = 2;
    round_StepAll();
    EXPECT_TRUE(Live(own));
    EXPECT_EQ(own->velocity.z, 0);
    EXPECT_EQ(own->pos.x, 0);
    round_StepAll();
    EXPECT_FALSE(Live(own));
    Round* ageless = Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    ageless->roundFlags |= kRoundUseOwnMove | kRoundNoAge;
    // An ageing round would be gone after this one step; here the count must not run out.
    ageless->age = 1;
    round_StepAll();
    EXPECT_TRUE(Live(ageless));
    // An ignore round ages out quietly.
    Round* quiet = Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    quiet->roundFlags |= kRoundIgnore;
    // One step takes it from 11 to 10 without moving it, although it has a velocity.
    quiet->age = 11;
    round_StepAll();
    EXPECT_EQ(quiet->pos.x, 0);
    EXPECT_EQ(quiet->age, 10);
}

TEST_F(RoundFlightTest, AThrownGrenadeBouncesAndComesToRest) {
    // The first bounce halves both speeds and turns the fall upward: 1.0 along and 0.5 down become
    // 0.5 along and 0.25 up. At 1/16 of a unit the grenade is too slow to bounce again and stops
    // dead.
    const struct {
        FixVec velocity, after;
        bool rests;
    } cases[] = {
        {{0x10000, 0, -0x8000}, {0x8000, 0, 0x4000}, false},
        {{0x1000, 0, -0x1000}, {0, 0, 0}, true},
    };
    ammo[0].flags = kRoundTGrenade;
    for (const auto& c : cases) {
        round_ResetAll();
        Round* r = Launch(0, FixVec{0, 0, kUnit}, c.velocity);
        round_HitTerrain(r, 0, 0, 0);
        EXPECT_TRUE(Live(r));
        EXPECT_EQ(r->velocity.x, c.after.x);
        EXPECT_EQ(r->velocity.z, c.after.z);
        // Both bits of 0x402 must be set to count as resting; one alone does not.
        EXPECT_EQ((r->roundFlags & 0x402) == 0x402, c.rests);
    }
    // At rest it counts down, and at age 10 it goes off where it lies.
    Round* r = &round_GetRounds()[1];
    // This is the resting grenade of the last case, in slot 1 because the reset empties the pool
    // before each launch, so the resting case has to stay last. From 12 the first step gives 11
    // and the second gives 10, where it goes off.
    r->age = 12;
    round_StepAll();
    EXPECT_TRUE(Live(r));
    round_StepAll();
    EXPECT_FALSE(Live(r));
}

TEST_F(RoundFlightTest, ARoundPassingTheListenerWhizzesOnce) {
    DCB* local = &dcb_People[3];
    local->team = 2;
    player_LocalObject = local;
    ammo[0].whizzDistance = 5 * kUnit;
    // One unit beside the path at x = 3, well within the whizz distance of 5.
    sound_Listener.pos = FixVec{3 * kUnit, kUnit, 10 * kUnit};
    Round* r = Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{2 * kUnit, 0, 0});
    r->roundFlags |= kRoundNoGravity;
    for (int i = 0; i < 4; ++i) round_StepAll();
    EXPECT_NE(r->roundFlags & kRoundWhizzed, 0u);
    // Four steps of 2 units carry the round past the listener and on to x = 8. The whizzed flag
    // keeps the later steps from reporting the same pass again.
    EXPECT_EQ(round_NeighboursFake.hitIndicators, 1);
}

TEST_F(RoundFlightTest, TheImpactListDropsPastThirtyAndTheHeatRingReusesTheOldest) {
    for (int32_t i = 0; i < kImpactRecords + 5; ++i) {
        const FixVec at{i * kUnit, 0, 0};
        round_AddImpact(1, &at, shooter, 2);
    }
    EXPECT_EQ(round_Impacts.count, kImpactRecords);
    // The earliest 30 of the 35 are kept and the late ones dropped, so the last record is the one
    // made at i = 29.
    EXPECT_EQ(round_Impacts.records[29].pos.x, 29 * kUnit);
    round_AddImpact(5, &shooter->pos, shooter, 0);  // outside the table
    round_AddImpact(0, nullptr, shooter, 0);
    EXPECT_EQ(round_Impacts.count, kImpactRecords);

    std::vector<HeatSourceRecord*> records;
    // One more than the ring holds, so the last call wraps round and takes over the first record.
    for (int32_t i = 0; i < kHeatSources + 1; ++i) records.push_back(round_TrackHeatSource(&dcb_Items[i], nullptr, 5));
    EXPECT_EQ(round_HeatSources.count, kHeatSources);
    EXPECT_EQ(records[kHeatSources], records[0]);
    EXPECT_EQ(round_HeatSourceObject(records[0]), nullptr);  // item 0 never lived
    // A caller may hold a record that has since been reused. Passing the object along with it lets
    // the call see that the owner changed, and it returns null instead of refreshing someone
    // else's entry.
    EXPECT_EQ(round_TrackHeatSource(&dcb_Items[0], records[0], 7), nullptr);  // it belongs to another now
    EXPECT_EQ(round_TrackHeatSource(&dcb_Items[1], records[1], 7), records[1]);
    EXPECT_EQ(records[1]->heat, 0x20000);
    EXPECT_EQ(records[1]->countdown, 7);
    // A countdown of 0 gives the record up at once: the pointer still comes back, but its object
    // is cleared.
    EXPECT_EQ(round_TrackHeatSource(&dcb_Items[1], records[1], 0), records[1]);
    EXPECT_EQ(records[1]->object.object, nullptr);
    // The pass counts the records down and frees them at 0.
    for (int i = 0; i < 5; ++i) round_StepAll();
    // Checked on record 2, whose countdown is still the original 5; records 0 and 1 were reused or
    // changed above.
    EXPECT_EQ(records[2]->object.object, nullptr);
}

}  // namespace

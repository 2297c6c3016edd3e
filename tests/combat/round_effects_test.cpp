// What rounds leave behind on the real pool over the flat ground of an
// empty terrain: their trails, the water's splash, the near miss, the
// effects that still play when the impact list is full, kill zones at a
// model's named points, and the pool's reset at mission load.
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/round.h"
#include "combat/weapon.h"
#include "fakes/round_effects_fake.h"
#include "fakes/round_neighbours_fake.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/model_file.h"
#include "render/render.h"
#include "round_fixture.h"
#include "sound/sndtrig_game.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_surface.h"
#include "world/attach.h"

namespace {

// Launches rounds into the real pool, or places impacts at a model's points directly, then
// compares the outcome with what the recording fake and the global lists hold. SetUp extends the
// pool fixture with two ammunition records, equal but for the second's kill zone, so the index
// given to Launch decides whether an impact record can follow. Launch sets a round's position and
// velocity, round_StepAll moves it, and the checks read round_EffectsFake, round_Impacts and the
// round's own fields. The pool, the lists and the fake outlive a single case, so the table-driven
// tests reset both pool and fake before each launch.
class RoundEffectsTest : public RoundPoolTest {
protected:
    void SetUp() override {
        RoundPoolTest::SetUp();
        round_ResetEffectsFake();
        round_UseMaterialEffects();
        UseAmmo(2, [](AMMODEFS& a) {
            a.velocity = 62;  // 1.0 unit a step
            a.max_age = 100;
            a.drag = kUnit;
            a.bullet_mass = kUnit / 10;
        });
        ammo[1].kztype = 3;
        shooter->def->kind = ITEMDEF_KIND_OBJECT;
        // Far from the paths flown near the origin, so that a near miss does not add to the spawn
        // counts of tests about other effects.
        sound_Listener.pos = FixVec{-1000 * kUnit, -1000 * kUnit, 0};
    }
    void TearDown() override {
        // The rows are global and outlast the fixture, so they are blanked here rather than left
        // filled for the next test.
        for (EffectRow& r : ammo_DefaultRows) r = EffectRow{};
        round_ResetEffectsFake();
        RoundPoolTest::TearDown();
    }
    // Goes through round_Add for a properly set up slot, then overwrites the velocity, so neither
    // the pose's angles nor the ammunition's speed decides the path. The pointer refers to the
    // pool itself and stays meaningful after removal, which lets tests inspect a dead round.
    Round* Launch(int32_t index, FixVec pos, FixVec velocity) {
        LaunchPose pose{pos, 0, 0, 0};
        Round* r = &round_GetRounds()[round_Add(&pose, shooter, index, nullptr, 0, 0, 3)];
        r->velocity = velocity;
        // Age counts down, so taking 20 off makes the round 20 steps older.
        r->age -= 20;  // armed
        return r;
    }
    static bool Live(const Round* r) { return round_Pool.active[r - round_GetRounds()] != 0; }
    static int32_t EffectOf(int32_t material) { return kRoundFakeEffectBase + material; }
};

TEST_F(RoundEffectsTest, ATrailIsSpawnedOnceAtTheStartOfTheMoveThenMovedWithTheRound) {
    ammo[0].trailParticle = 9;
    char system;
    // The address of a local serves as a recognisable non-null handle, so the check on
    // r->particles can tell that the spawner's answer was stored.
    round_EffectsFake.trailAnswer = reinterpret_cast<ParticleSystem*>(&system);
    Round* r = Launch(0, FixVec{kUnit, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    round_StepAll();
    ASSERT_EQ(round_EffectsFake.trailSpawns, 1);
    const ParticleEmitterRec& e = round_EffectsFake.lastTrail;
    EXPECT_EQ(e.mode, 1u);
    EXPECT_EQ(e.effect, 9);
    EXPECT_EQ(e.object, r);
    // By now the round itself stands at 2 units; the emitter still has the 1 unit from before the
    // move.
    EXPECT_EQ(e.pos.x, kUnit);  // where the step began
    EXPECT_EQ(e.dir.x, kUnit);
    EXPECT_EQ(r->particles, round_EffectsFake.trailAnswer);
    round_StepAll();
    round_StepAll();
    EXPECT_EQ(round_EffectsFake.trailSpawns, 1);
    // Three steps make one spawn and two updates: the step that spawns the trail does not also
    // count as moving it.
    EXPECT_EQ(round_EffectsFake.attachedUpdates, 2);
    // Removal lets the trail go; a round that ends in its step gets none.
    round_Remove(r);
    EXPECT_EQ(r->particles, nullptr);
    round_ResetEffectsFake();
    // Half a unit up and falling a whole unit, it crosses the ground within its very first step,
    // before a trail could exist from an earlier one.
    Round* grounded = Launch(0, FixVec{0, 0, kUnit / 2}, FixVec{0, 0, -kUnit});
    round_StepAll();
    EXPECT_FALSE(Live(grounded));
    EXPECT_EQ(round_EffectsFake.trailSpawns, 0);
    // An ammunition without a trail spawns none.
    ammo[0].trailParticle = 0;
    Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    round_StepAll();
    EXPECT_EQ(round_EffectsFake.trailSpawns, 0);
}

TEST_F(RoundEffectsTest, TheWaterSplashesPastTheSurfaceAndOnlyAnArmedKillZoneLeavesARecord) {
    // In the second case the round is only some 20 steps old at the surface, far short of 99, and
    // still leaves a record. What decides here is whether arm_age comes before the max_age of 100,
    // not the age reached so far.
    const struct {
        const char* name;
        int32_t index;
        int32_t armAge;
        int32_t impacts;
    } cases[] = {
        {"no kill zone", 0, 0, 0},
        {"a kill zone that arms before it ages out", 1, 99, 1},
        {"a kill zone that never arms", 1, 100, 0},
    };
    for (const auto& c : cases) {
        round_ResetAll();
        round_ResetEffectsFake();
        env_WaterLevel = kUnit;
        ammo[1].arm_age = c.armAge;
        // Falls from 2 units to about 0.5, through the water at 1 but short of the ground at 0, so
        // the water alone ends it.
        Round* r = Launch(c.index, FixVec{0, 0, 2 * kUnit}, FixVec{0, 0, -3 * kUnit / 2});
        round_StepAll();
        EXPECT_FALSE(Live(r)) << c.name;
        EXPECT_EQ(round_Impacts.count, c.impacts) << c.name;
        // One splash of the water's material 3/8 unit under the handler's
        // point (1/64 unit above the surface).
        ASSERT_EQ(round_EffectsFake.spawnCount, 1) << c.name;
        EXPECT_EQ(round_EffectsFake.spawns[0].effect, EffectOf(11)) << c.name;
        // In 16.16 that is 65536 + 1024 - 24576 = 41984, about 0.64 of a unit, with 4 allowed for
        // rounding.
        EXPECT_NEAR(round_EffectsFake.spawns[0].pos.z, kUnit + kUnit / 64 - 3 * kUnit / 8, 4) << c.name;
        EXPECT_EQ(round_EffectsFake.spawns[0].pos.x, 0) << c.name;
    }
}

TEST_F(RoundEffectsTest, ANearMissWhizzesPastTheListenerButNotAtTheShootersOwnMuzzle) {
    player_LocalObject = &dcb_People[3];
    ammo[0].whizzDistance = 5 * kUnit;
    // The first two cases bracket the muzzle exclusion between 0.5 and 1.5 units, and the third
    // shows that shrapnel skips it. The whizz distance itself is already out of range, so the
    // limit is exclusive.
    const struct {
        const char* name;
        int32_t ahead;  // the listener's distance along the path, 16.16
        uint32_t flags;
        bool whizzes;
    } cases[] = {
        {"half a unit ahead of the shooter's own round", kUnit / 2, 0, false},
        {"a unit and a half ahead", 3 * kUnit / 2, 0, true},
        {"half a unit ahead of shrapnel, which excludes no one", kUnit / 2, kRoundShrapnel, true},
        {"behind the round", -kUnit / 2, 0, false},
        {"at the whizz distance", 5 * kUnit, 0, false},
        {"a thrown grenade", 3 * kUnit / 2, kRoundTGrenade, false},
    };
    for (const auto& c : cases) {
        round_ResetAll();
        round_ResetEffectsFake();
        sound_Listener.pos = FixVec{10 * kUnit + c.ahead, 0, 10 * kUnit};
        Round* r = Launch(0, FixVec{10 * kUnit, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
        // Without gravity the path stays level and runs exactly through the listener's point, so
        // the expected effect position is the listener's x.
        r->roundFlags |= c.flags | kRoundNoGravity;
        round_StepAll();
        EXPECT_EQ((r->roundFlags & kRoundWhizzed) != 0, c.whizzes) << c.name;
        ASSERT_EQ(round_EffectsFake.spawnCount, c.whizzes ? 1 : 0) << c.name;
        if (c.whizzes) {
            // The near miss plays where the path passes the listener.
            EXPECT_EQ(round_EffectsFake.spawns[0].effect, EffectOf(3)) << c.name;
            // For the listener 1.5 units ahead the effect is at 11.5, although the step carries
            // the round only from 10 to 11: the pass is found ahead of the round.
            EXPECT_NEAR(round_EffectsFake.spawns[0].pos.x, 10 * kUnit + c.ahead, 2) << c.name;
        }
    }
}

TEST_F(RoundEffectsTest, AFullImpactListDropsTheRecordsButEveryEffectPlays) {
    // A position none of the cases comes near, so a filler record that was overwritten would show
    // by its x.
    const FixVec far{500 * kUnit, 0, 0};
    const struct {
        const char* name;
        FixVec pos, velocity;
        int32_t water;
        uint32_t flags;
        // -1 means the ground: the material is then worked out from the terrain's surface type at
        // run time, which keeps the test free of a fixed type for empty terrain.
        int32_t material;
        int32_t effectZ;  // 16.16
    } cases[] = {
        {"the ground", {0, 0, kUnit / 2}, {0, 0, -kUnit}, 0, 0, -1, 0},
        {"the water", {0, 0, 2 * kUnit}, {0, 0, -3 * kUnit / 2}, kUnit, 0, 11, kUnit + kUnit / 64 - 3 * kUnit / 8},
        {"gone off in the air", {0, 0, 7 * kUnit}, {kUnit, 0, 0}, 0, kRoundDetonateNow, 4, 7 * kUnit},
    };
    for (const auto& c : cases) {
        round_ResetAll();
        round_ResetEffectsFake();
        env_WaterLevel = c.water;
        // Fills the list to its limit before the launch, so the round's own record finds no room
        // and only the effect can show that the impact was handled.
        for (int32_t i = 0; i < kImpactRecords; ++i) round_AddImpact(1, &far, shooter, 0);
        Round* r = Launch(1, c.pos, c.velocity);
        r->roundFlags |= c.flags;
        round_StepAll();
        EXPECT_FALSE(Live(r)) << c.name;
        EXPECT_EQ(round_Impacts.count, kImpactRecords) << c.name;
        for (const ImpactRecord& rec : round_Impacts.records) ASSERT_EQ(rec.pos.x, far.x) << c.name;
        ASSERT_EQ(round_EffectsFake.spawnCount, 1) << c.name;
        const int32_t material = c.material >= 0 ? c.material : polytrn_GetSurfaceType(0, 0) + 4;
        EXPECT_EQ(round_EffectsFake.spawns[0].effect, EffectOf(material)) << c.name;
        EXPECT_NEAR(round_EffectsFake.spawns[0].pos.z, c.effectZ, 4) << c.name;
    }
}

// A model of attach points alone: name and offset (units) each.
struct PointModel {
    // Offsets are given in whole units, not 16.16, and scaled by kFixOne on writing. The buffer
    // gets its full size first, because the record keeps a raw pointer into it.
    explicit PointModel(std::initializer_list<std::pair<const char*, FixVec>> points) {
        bytes.assign(points.size() * kModelAttachPointSize, 0);
        size_t i = 0;
        for (const auto& [name, at] : points) {
            uint8_t* p = bytes.data() + i++ * kModelAttachPointSize;
            gpm_WriteI32(p + kAttachOffset, at.x * kFixOne);
            gpm_WriteI32(p + kAttachOffset + 4, at.y * kFixOne);
            gpm_WriteI32(p + kAttachOffset + 8, at.z * kFixOne);
            std::strncpy(reinterpret_cast<char*>(p + kAttachName), name, 16);
        }
        gpm_WriteI32(record.header.bytes + kModelHdrAttachCount, static_cast<int32_t>(points.size()));
        // The record borrows this object's buffer, so the PointModel must outlive its uses; a
        // copy's record would still point into the original's bytes.
        record.header.blocks.attachPoints = bytes.data();
    }
    ModelRecord record{};
    std::vector<uint8_t> bytes;
};

TEST_F(RoundEffectsTest, KillZonesAtEveryPointOfTheNameCarriedByTheObjectsMatrix) {
    PointModel model({{"kz", {1, 2, 3}}, {"pfx0", {9, 9, 9}}, {"KZ", {-1, 0, 0}}});
    DCB* object = &dcb_Decorations[0];
    object->pos = FixVec{10 * kUnit, 20 * kUnit, 0};
    object->scale = 2 * kUnit;
    // Two matches out of three points: "KZ" counts as "kz", so the name is compared without regard
    // to case.
    round_AddImpactsAtPoints(1, object, &model.record, "kz", 7);
    ASSERT_EQ(round_Impacts.count, 2);
    // Position plus scale times offset: x is 10 + 2 * 1 = 12 for the first point and 10 + 2 * -1 =
    // 8 for the second.
    const FixVec want[2] = {{12 * kUnit, 24 * kUnit, 6 * kUnit}, {8 * kUnit, 20 * kUnit, 0}};
    for (int32_t i = 0; i < 2; ++i) {
        const ImpactRecord& rec = round_Impacts.records[i];
        EXPECT_NEAR(rec.pos.x, want[i].x, 2) << i;
        EXPECT_NEAR(rec.pos.y, want[i].y, 2) << i;
        EXPECT_NEAR(rec.pos.z, want[i].z, 2) << i;
        EXPECT_EQ(rec.kzType, 3) << i;
        EXPECT_EQ(rec.ammo, 1) << i;
        EXPECT_EQ(rec.tag, 7) << i;
        EXPECT_EQ(dcb_Resolve(rec.owner), nullptr) << i;
        EXPECT_EQ(dcb_Resolve(rec.object), nullptr) << i;
    }
    // An object that keeps its matrix is placed by it, not by its pose.
    round_ResetAll();
    object->flags |= DCB_STATIC;
    object->matrix = FixMatrix{};
    // 1 << 22 is 1.0 in the matrix's rotation part, while the translation in column 3 is 16.16.
    for (int a = 0; a < 3; ++a) object->matrix.m[a][a] = 1 << 22;
    object->matrix.m[0][3] = 100 * kUnit;
    round_AddImpactsAtPoints(1, object, &model.record, "pfx0", 0);
    ASSERT_EQ(round_Impacts.count, 1);
    // The matrix gives 100 + 9 = 109; the pose, with its scale of 2, would have given 10 + 2 * 9 =
    // 28.
    EXPECT_NEAR(round_Impacts.records[0].pos.x, 109 * kUnit, 2);
    // No such point, no name, no model, an ammunition outside the table:
    // nothing; past 30 the records are dropped.
    round_ResetAll();
    round_AddImpactsAtPoints(1, object, &model.record, "none", 0);
    round_AddImpactsAtPoints(1, object, &model.record, "", 0);
    round_AddImpactsAtPoints(1, object, nullptr, "kz", 0);
    round_AddImpactsAtPoints(5, object, &model.record, "kz", 0);
    EXPECT_EQ(round_Impacts.count, 0);
    // Twenty calls with two matching points each ask for 40 records, so the limit is passed well
    // before the loop ends.
    for (int32_t i = 0; i < 20; ++i) round_AddImpactsAtPoints(1, object, &model.record, "kz", 0);
    EXPECT_EQ(round_Impacts.count, kImpactRecords);
}

TEST_F(RoundEffectsTest, TheMissionLoadsResetLeavesNothingOfTheLastMissionsRounds) {
    gsys_Scene.caps.drawPrimTLVertex = gsys_Scene.caps.dx6Level = gsys_Scene.caps.dx7Level = 1;
    ammo[0].lightMoveRadius = 4 * kUnit;
    ammo[0].trailParticle = 9;
    char system;
    round_EffectsFake.trailAnswer = reinterpret_cast<ParticleSystem*>(&system);
    Round* r = Launch(0, FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    round_StepAll();
    ASSERT_NE(r->light, 0);
    ASSERT_NE(r->particles, nullptr);
    r->heatSource = round_TrackHeatSource(r, nullptr, 50);
    round_AddImpact(1, &r->pos, shooter, 0);
    RoundQuery q{};
    // Leaves the round and the shooter in the shared hit record, so that the null checks after the
    // reset prove something.
    round_ApplyDamage(r, shooter, &q);
    round_Pool.forcedId = 77;
    round_Wind = FixVec{kUnit, 0, 0};
    // The mission's end cleared the lights, and the next mission's load made
    // one in the slot the round's light had.
    const LightHandle old = r->light;
    light_ClearAll();
    const FixVec at{};
    const LightHandle fresh = light_Create(&at, kUnit, 0xFFFFFF, 1, -1);
    // The case depends on this: the dead round's handle must now name a light that belongs to
    // someone else.
    ASSERT_EQ(fresh, old);

    // The rounds must be wiped without releasing their lights, since r->light is stale here and
    // freeing it would take the new mission's light.
    round_ResetAll();
    EXPECT_NE(light_GetSlot(fresh)->flags & LIGHT_INUSE, 0u);  // not freed through the stale handle
    for (int32_t i = 0; i < kRoundPool; ++i) ASSERT_EQ(round_Pool.active[i], 0) << i;
    const Round zero{};
    // Comparing the whole struct also catches a field that is added to Round later and missed by
    // the reset.
    EXPECT_EQ(std::memcmp(static_cast<const void*>(r), static_cast<const void*>(&zero), sizeof zero), 0);
    EXPECT_EQ(round_Impacts.count, 0);
    EXPECT_EQ(round_HeatSources.count, 0);
    for (const HeatSourceRecord& h : round_HeatSources.records) ASSERT_EQ(h.object.object, nullptr);
    EXPECT_EQ(round_GetHitInfo()->round, nullptr);
    EXPECT_EQ(round_GetHitInfo()->object, nullptr);
    EXPECT_EQ(round_Pool.forcedId, kRoundNoForcedId);
    EXPECT_EQ(round_Wind.x, 0);
    // The next mission's first round takes the first slot with the first id
    // and nothing of the old trail is touched.
    round_ResetEffectsFake();
    round_StepAll();
    EXPECT_EQ(round_EffectsFake.attachedUpdates, 0);
    LaunchPose pose{{0, 0, 10 * kUnit}, 0, 0, 0};
    // Slot 1, not 0, is the first that an empty pool hands out.
    EXPECT_EQ(round_Add(&pose, shooter, 0, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(round_GetRounds()[1].roundId, 1u);
}

}  // namespace

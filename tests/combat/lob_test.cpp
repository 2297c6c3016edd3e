// The automatic lob on the real hull code: a grenade launcher aimed at a
// wall, open ground, the attribute and switch that turn it off, the step
// search, and the fire request that takes the answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "combat/ammo.h"
#include "combat/charattr.h"
#include "combat/combat.h"
#include "combat/round.h"
#include "combat/round_local.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "combat_hulls.h"
#include "hull_world.h"
#include "render/render.h"
#include "runtime/game/process_reset.h"
#include "session/session.h"
#include "testkit/heaps.h"

namespace {

constexpr int32_t U = kFixOne;
// Converts units to fixed point, rounding to the nearest step, so 99.3 becomes lround(99.3 *
// kFixOne) and not a truncated value.
int32_t units(double v) { return static_cast<int32_t>(std::lround(v * U)); }

// Arms one person with a weapon whose round_type 1 picks ammo[1], the shell, while ammo[0] is the
// aim round the tests fire for comparison. Tests change these fields freely, since SetUp fills
// them again for the next one.
class LobTest : public HullWorldTest {
protected:
    void SetUp() override {
        HullWorldTest::SetUp();
        round_ResetAll();
        // Makes definitions 0 to 2 exist: PlaceWall takes number 1 and the shooter number 2.
        for (int i = 0; i < 3; ++i) item_NewDef();
        ItemDef* person = item_GetDef(2);
        person->kind = ITEMDEF_KIND_PERSON;
        // The division by U leaves the plain integer 900, because velocity holds whole units and
        // not fixed point.
        ammo[0].velocity = units(900.0) / U;  // the aim round: fast and straight
        ammo[0].flags = kRoundNoGravity;
        ammo[1].velocity = 124;  // a grenade launcher's shell, 2 units a step
        ammo[1].flags = kRoundM406he;
        for (AMMODEFS& a : ammo) {
            a.drag = U;
            a.max_age = 200;
        }
        // The global table points into this fixture, so TearDown has to clear it before the array
        // goes away.
        ammo_Defs = ammo;
        ammo_Count = 2;
        type.round_type = 1;
        type.flags = kWeaponAutoLob;
        slot.type = &type;
        shooter = &dcb_People[0];
        shooter->defIndex = 2;
        shooter->def = person;
        // The same height as the centre of the wall, so a level straight shot meets its middle.
        shooter->pos = FixVec{0, 0, units(15.0)};
        shooter->weapon = &slot;
        shooter->playerSlot = 1;
        dcb_PeopleCount = 1;
        // Entry 0 belongs to the shooter although its playerSlot is 1: the table is read at the
        // slot less one.
        charattr_Table[0].inUse = 1;
        charattr_Table[0].attributes = CHARATTR_AUTOLOB;
    }
    void TearDown() override {
        ammo_Defs = nullptr;
        ammo_Count = 0;
        env_WaterLevel = 0;
        round_ResetAll();
        HullWorldTest::TearDown();
    }
    // A wall 99.3 units ahead (off the shell's step points), 40 units square, facing the shooter.
    void PlaceWall() {
        DCB* d = &dcb_Decorations[0];
        d->defIndex = 1;
        d->def = item_GetDef(1);
        std::memcpy(d->def->render_function, "gnrc", 4);
        d->def->kind = ITEMDEF_KIND_OBJECT;
        d->model = wall.record();
        d->pos = FixVec{units(99.3), 0, units(15.0)};
        // The bounding radius has to reach the corners of the square: half the diagonal is 20 *
        // 1.414, about 28.3 units, so 40 covers it.
        d->radius = units(40.0);
        dcb_DecorationCount = 1;
    }
    // Where a prediction round of the ammunition at the pitch lands.
    bool Land(int32_t index, BinAngle pitch, bool twoSided, PredictedImpact* hit) {
        // Only the pitch differs from the shooter's own pose, so two landings can be compared by
        // pitch alone.
        LaunchPose pose{shooter->pos, shooter->yaw, pitch, shooter->roll};
        Round r;
        round_InitPredictRound(shooter, &r, &pose, index);
        *hit = PredictedImpact{};
        // A hundred steps at the shell's 2 units a step cover about 200 units, twice the way to
        // the wall. A round that meets nothing by then makes Land return false.
        for (int i = 0; i < 100 && hit->kind == kPredictNone; ++i)
            twoSided ? round_PredictStepTwoSided(&r, hit) : round_PredictStep(&r, hit);
        return hit->kind != kPredictNone;
    }
    // Subtracts and squares in double, since squares of fixed-point distances would overflow 32
    // bits. The result is still in fixed-point steps.
    static double Apart(const FixVec& a, const FixVec& b) {
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    AMMODEFS ammo[2]{};
    WeaponType type{};
    WeaponSlot slot{};
    FaceModel wall{{face_Square(20.0)}};
    DCB* shooter = nullptr;
};

TEST_F(LobTest, AWallAHundredUnitsAwayGetsAPitchLandingOnTheAimPoint) {
    PlaceWall();
    PredictedImpact aim;
    ASSERT_TRUE(Land(0, 0, true, &aim));
    EXPECT_EQ(aim.kind, kPredictDecoration);
    EXPECT_EQ(aim.object, &dcb_Decorations[0]);
    EXPECT_NEAR(aim.pos.x, units(99.3), units(1.0));
    PredictedImpact flat;
    ASSERT_TRUE(Land(1, 0, false, &flat));
    EXPECT_LT(flat.pos.z, aim.pos.z);  // the shell drops short

    // A byte copy of the live round pool. It is compared after the search and the second landing,
    // to show that prediction rounds leave no trace in the pool or in the impact and heat lists.
    const std::vector<uint8_t> pool(reinterpret_cast<uint8_t*>(&round_Pool),
                                    reinterpret_cast<uint8_t*>(&round_Pool) + sizeof round_Pool);
    const int32_t impacts = round_Impacts.count, heat = round_HeatSources.count;
    // A marker value, so the later landing really depends on a pitch written by the search.
    BinAngle pitch = 7;
    ASSERT_EQ(round_PredictImpact(shooter, &pitch), 1);
    PredictedImpact landed;
    ASSERT_TRUE(Land(1, pitch, false, &landed));
    EXPECT_EQ(landed.kind, kPredictDecoration);
    EXPECT_LE(Apart(landed.pos, aim.pos), Apart(flat.pos, aim.pos));
    printf("pitch %u miss %f flat %f\n", pitch, Apart(landed.pos, aim.pos), Apart(flat.pos, aim.pos));
    EXPECT_EQ(std::memcmp(pool.data(), &round_Pool, sizeof round_Pool), 0);
    EXPECT_EQ(round_Impacts.count, impacts);
    EXPECT_EQ(round_HeatSources.count, heat);
}

TEST_F(LobTest, TheFireRequestLobsOnlyAnAutoLobWeapon) {
    PlaceWall();
    for (const uint32_t flags : {kWeaponAutoLob, 0u}) {
        SCOPED_TRACE(flags);
        round_ResetAll();
        wpn_Types[5] = type;
        std::strcpy(wpn_Types[5].name, "LAUNCHER");
        wpn_IndexTypeName(5);
        wpn_Types[5].flags = flags;
        // Pitch 0 goes in, so a pitch other than 0 in the fired round can only come from the lob.
        LaunchPose pose{shooter->pos, 0, 0, 0};
        client_SendFiredRound(&pose, shooter, 0, 2, 5, 0);
        const Round* r = &round_GetRounds()[round_Pool.ring];
        ASSERT_EQ(round_Pool.active[round_Pool.ring], 1);
        EXPECT_EQ(r->ammoIndex, 1);
        // 23860928 is a quarter of kLobFirstStep (95443712 / 4), about 2 degrees when a full turn
        // is 2^32.
        EXPECT_EQ(r->pitch, flags ? 23860928u : 0u);
    }
    // Clears the global entry, which TearDown leaves alone.
    wpn_Types[5] = WeaponType{};
}

TEST_F(LobTest, NoCorrectionWhereItDoesNotApply) {
    // Differs from both 0 and the marker 7, so the check below can tell that a refused lob hands
    // back the shooter's own pitch.
    shooter->pitch = 0x01000000;
    struct Case {
        const char* what;
        bool wall, autoLob, enabled;
        uint32_t flags;
    } cases[] = {
        {"open ground", false, true, true, kRoundM406he},
        {"no AutoLob", true, false, true, kRoundM406he},
        {"attributes off", true, true, false, kRoundTGrenade},
        {"not lobbed", true, true, true, kRoundShotgun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the wall of the case before; PlaceWall sets the count to 1 again where one is
        // wanted.
        dcb_DecorationCount = 0;
        if (c.wall) PlaceWall();
        charattr_Table[0].attributes = c.autoLob ? CHARATTR_AUTOLOB : CHARATTR_MEDIC;
        // The switch outlives a case, so it is written every time; the last case leaves it on.
        charattr_SetEnabled(CHARATTR_CODE_BITS, c.enabled ? 1 : 0);
        ammo[1].flags = c.flags;
        BinAngle pitch = 7;
        EXPECT_EQ(round_PredictImpact(shooter, &pitch), 0);
        EXPECT_EQ(pitch, shooter->pitch);
    }
    BinAngle pitch = 7;
    EXPECT_EQ(round_PredictImpact(nullptr, &pitch), 0);
    EXPECT_EQ(round_PredictImpact(shooter, nullptr), 0);
}

TEST_F(LobTest, AMissThatDoesNotImproveReversesAndHalvesTheStep) {
    int32_t step = kLobFirstStep;
    EXPECT_EQ(step, 95443712);
    // A miss of 100 against 200 is an improvement, so the search goes on with the same step.
    EXPECT_EQ(round_NextLobStep(step, 100, 200), step);
    const int32_t expected[] = {-47721856, 23860928, -11930464};
    for (const int32_t e : expected) {
        // 300 against 200 is worse, so each call turns the step round and halves it: 95443712,
        // -47721856, 23860928, -11930464.
        step = round_NextLobStep(step, 300, 200);
        EXPECT_EQ(step, e);
    }
}

TEST_F(LobTest, CrossingTheWaterEitherWayGivesTheDistanceToTheSurface) {
    env_WaterLevel = units(2.0);
    RoundQuery q{};
    q.start = FixVec{0, 0, units(4.0)};
    q.end = FixVec{0, 0, 0};
    q.direction = FixVec{0, 0, -U};
    // 0 means the path met the surface. From height 4 down to 0 with the water at 2, the distance
    // is 2 units, and the swapped path upwards gives the same.
    ASSERT_EQ(round_CrossWater(&q), 0);
    EXPECT_EQ(q.distance, units(2.0));
    std::swap(q.start, q.end);
    q.direction.z = U;
    ASSERT_EQ(round_CrossWater(&q), 0);
    EXPECT_EQ(q.distance, units(2.0));
    // The path now runs from 0 to 1, wholly under the surface at 2, so there is no crossing and
    // the answer is 1.
    q.end.z = units(1.0);
    EXPECT_EQ(round_CrossWater(&q), 1);
}

}  // namespace

// Line of sight and segment sweeps: the sphere sweep against convex hulls,
// the sight and eye lines, the nearest-object queries and the person in the
// line.
#include <cstring>

#include "fakes/combat_fake.h"
#include "fakes/fake_log.h"
#include "terrain/polytrn_height.h"
#include "world/los.h"
#include "world/obj_hull.h"
#include "world/world_local.h"
#include "world_fake_fixture.h"
#include "world_hulls.h"

namespace {

constexpr int32_t kUnit = 0x10000;
constexpr int32_t kItem0 = kDcbPeople;
constexpr int32_t kDeco0 = kDcbPeople + kDcbItems;

// Objects on the world's arrays with a unit cube (half size 0.5) for a hull.
class LosFixture {
protected:
    static HullModel& Cube() {
        static HullModel cube{{{hull_Box(kHullConvex, 0, 0, 0, kUnit / 2, kUnit / 2, kUnit / 2)}}};
        return cube;
    }
    static DCB* Put(int32_t slot, int32_t def, FixVec at, uint32_t id) {
        DCB* d = dcb_FromIndex(slot);
        d->def = &itemdef_Table[def];
        d->defIndex = static_cast<uint32_t>(def);
        d->objectId = id;
        d->pos = at;
        d->radius = kUnit;
        return d;
    }
    static DCB* Box(int32_t n, FixVec at) {
        DCB* d = Put(kDeco0 + n, kDefCrate, at, static_cast<uint32_t>(100 + n));
        d->model = Cube().record();
        if (dcb_DecorationCount < n + 1) dcb_DecorationCount = n + 1;
        return d;
    }
    static DCB* Item(int32_t n, FixVec at) {
        DCB* d = Put(kItem0 + n, kDefCrate, at, static_cast<uint32_t>(300 + n));
        d->model = Cube().record();
        if (dcb_ItemCount < n + 1) dcb_ItemCount = n + 1;
        return d;
    }
    static DCB* Person(int32_t n, FixVec at, int8_t team) {
        DCB* d = Put(n, kDefSoldier, at, static_cast<uint32_t>(500 + n));
        d->team = team;
        d->hitPoints = 100;
        if (dcb_PeopleCount < n + 1) dcb_PeopleCount = n + 1;
        return d;
    }
};

class Los : public WorldFolderTest, protected LosFixture {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        math_InitSineTable();
        los_ResetContext();
    }
    void TearDown() override {
        los_ResetContext();
        WorldFolderTest::TearDown();
    }
    // Two viewers that stand on supports: no terrain test between them.
    void Viewers() {
        viewer = Person(200, FixVec{-10 * kUnit, 0, 0}, 1);
        target = Person(201, FixVec{10 * kUnit, 0, 0}, 2);
        viewer->flags |= DCB_ON_FLOOR;
        target->flags |= DCB_ON_FLOOR;
    }
    DCB* viewer = nullptr;
    DCB* target = nullptr;
};

TEST_F(Los, TheSweptSphereMeetsTheCubeByItsRadius) {
    Box(0, FixVec{});
    const struct {
        const char* name;
        int32_t offset, radius, hit;
    } cases[] = {
        {"through the centre", 0, 0, 1},
        {"radius 1.0, 0.9 beyond a face", kUnit / 2 + 9 * kUnit / 10, kUnit, 1},
        {"radius 1.0, 1.1 beyond a face", kUnit / 2 + 11 * kUnit / 10, kUnit, 0},
        {"radius 0 in the face plane", kUnit / 2, 0, 1},
        {"radius -0.5 at 0.2 inside", kUnit / 5, -kUnit / 2, 0},
        {"radius -0.5 through the centre", 0, -kUnit / 2, 1},
    };
    for (const auto& c : cases) {
        SegmentQuery q;
        const FixVec from{-5 * kUnit, c.offset, 0}, to{5 * kUnit, c.offset, 0};
        ASSERT_EQ(obj_InitSegmentQuery(&q, &from, &to, c.radius), 0);
        // The cube's sphere must reach the line for the hull to be asked.
        dcb_Decorations[0].radius = 3 * kUnit;
        EXPECT_EQ(los_SegmentVsHulls(dcb_Decorations, dcb_DecorationCount, &q, 0), c.hit ? 0 : 1) << c.name;
        EXPECT_EQ(q.hitFlag, c.hit) << c.name;
    }
}

// A segment that starts on the cube's +x face plane (tested first) and
// leaves outward, beside the cube: clipped to its start, which the +y
// plane then holds outside. Moving the start there instead (as for an end
// outside) would keep the far end and find the cube met.
TEST_F(Los, ASegmentLeavingFromAFacePlaneBesideTheCubeMissesIt) {
    Box(0, FixVec{});
    dcb_Decorations[0].radius = 20 * kUnit;
    const struct {
        FixVec from, to;
        int32_t hit;
    } cases[] = {
        {{kUnit / 2, 2 * kUnit, 0}, {10 * kUnit, -kUnit, 0}, 0},
        {{kUnit / 2, kUnit / 4, 0}, {10 * kUnit, -kUnit, 0}, 1},  // starts on the face itself
        {{10 * kUnit, -kUnit, 0}, {kUnit / 2, 2 * kUnit, 0}, 0},
    };
    for (const auto& c : cases) {
        SegmentQuery q;
        ASSERT_EQ(obj_InitSegmentQuery(&q, &c.from, &c.to, 0), 0);
        EXPECT_EQ(los_SegmentVsHulls(dcb_Decorations, 1, &q, 0), c.hit ? 0 : 1) << c.from.x << "," << c.from.y;
    }
}

TEST_F(Los, AHitEndsTheSegmentAtTheEntryAndTheNearestWins) {
    Box(0, FixVec{3 * kUnit, 0, 0});
    Box(1, FixVec{-2 * kUnit, 0, 0});
    Box(2, FixVec{4 * kUnit, 0, 0});  // beyond the first hit: pruned
    SegmentQuery q;
    const FixVec from{-5 * kUnit, 0, 0}, to{5 * kUnit, 0, 0};
    ASSERT_EQ(obj_InitSegmentQuery(&q, &from, &to, 0), 0);
    EXPECT_EQ(los_SegmentVsHulls(dcb_Decorations, dcb_DecorationCount, &q, 0), 0);
    EXPECT_EQ(q.hitIndex, 1);
    EXPECT_EQ(q.end.x, -2 * kUnit - kUnit / 2);
    EXPECT_EQ(q.hitDist, 2 * kUnit + kUnit / 2);
    EXPECT_EQ(q.length, q.hitDist);
    EXPECT_EQ(q.boxMax[0], q.end.x);
    // With a radius the entry lies a radius before the face.
    ASSERT_EQ(obj_InitSegmentQuery(&q, &from, &to, kUnit / 4), 0);
    los_SegmentVsHulls(dcb_Decorations, dcb_DecorationCount, &q, 0);
    EXPECT_EQ(q.end.x, -2 * kUnit - 3 * kUnit / 4);
}

TEST_F(Los, UntargetedAndDestroyedObjectsBlockButAreRecordedOnlyWhenAsked) {
    DCB* b = Box(0, FixVec{});
    const FixVec from{-5 * kUnit, 0, 0}, to{5 * kUnit, 0, 0};
    for (uint32_t flag : {DCB_NO_TARGET, DCB_HUSK}) {
        b->flags = flag;
        for (int32_t record : {0, 1}) {
            SegmentQuery q;
            ASSERT_EQ(obj_InitSegmentQuery(&q, &from, &to, 0), 0);
            EXPECT_EQ(los_SegmentVsHulls(dcb_Decorations, 1, &q, record), 0) << flag;
            EXPECT_EQ(q.hitFlag, record) << flag;
            EXPECT_EQ(q.end.x, -kUnit / 2) << flag;
        }
    }
}

TEST_F(Los, ObjectsThatCannotBeMetArePassedOver) {
    static ModelRecord bare{};
    const struct {
        const char* name;
        void (*spoil)(DCB*);
    } cases[] = {
        {"carried", [](DCB* d) { d->flags |= DCB_CARRIED; }},
        {"no radius", [](DCB* d) { d->radius = 0; }},
        {"no model", [](DCB* d) { d->model = nullptr; }},
        {"no collision data", [](DCB* d) { d->model = &bare; }},
        {"hidden part", [](DCB* d) { d->hiddenParts = 1; }},
        {"off the line", [](DCB* d) { d->pos.z = 3 * kUnit; }},
    };
    for (const auto& c : cases) {
        DCB* b = Box(0, FixVec{});
        c.spoil(b);
        SegmentQuery q;
        const FixVec from{-5 * kUnit, 0, 0}, to{5 * kUnit, 0, 0};
        ASSERT_EQ(obj_InitSegmentQuery(&q, &from, &to, 0), 0);
        EXPECT_EQ(los_SegmentVsHulls(dcb_Decorations, 1, &q, 1), 1) << c.name;
        EXPECT_EQ(q.hitDist, 10 * kUnit) << c.name;
        dcb_ClearRecords(b, 1);
    }
}

TEST_F(Los, ATeamMateBlocksOnlyPastThreeUnitsAtItsCentre) {
    DCB* shooter = Person(0, FixVec{}, 4);
    const struct {
        int32_t x;
        int8_t team;
        int32_t result, endX;
    } cases[] = {
        {2 * kUnit + 9 * kUnit / 10, 4, 1, 10 * kUnit},
        {3 * kUnit + kUnit / 10, 4, 0, 3 * kUnit + kUnit / 10},
        {2 * kUnit, 5, 0, 10 * kUnit},  // an enemy: hit, the end kept
    };
    for (const auto& c : cases) {
        DCB* p = Person(1, FixVec{c.x, 0, 0}, c.team);
        SegmentQuery q;
        const FixVec from{0, 0, 0}, to{10 * kUnit, 0, 0};
        ASSERT_EQ(obj_InitSegmentQuery(&q, &from, &to, 0), 0);
        q.exclude[0] = shooter;
        EXPECT_EQ(los_SegmentVsHulls(dcb_People, dcb_PeopleCount, &q, 0), c.result) << c.x;
        EXPECT_EQ(q.end.x, c.endX) << c.x;
        dcb_ClearRecords(p, 1);
    }
}

TEST_F(Los, TheSightLineSkipsViewerTargetTheirVehiclesAndWhatIsCarried) {
    Viewers();
    DCB* box = Box(0, FixVec{});
    const FixVec p1 = viewer->pos, p2 = target->pos;
    EXPECT_EQ(los_TestBetween(viewer, target, &p1, &p2, 0), 0);
    viewer->vehicle = box;
    EXPECT_EQ(los_TestBetween(viewer, target, &p1, &p2, 0), 1);
    viewer->vehicle = nullptr;
    viewer->carried = dcb_MakeRef(box);
    EXPECT_EQ(los_TestBetween(viewer, target, &p1, &p2, 0), 1);
    viewer->vehicle = Item(5, FixVec{50 * kUnit, 0, 0});  // a vehicle is excluded in place of what is carried
    EXPECT_EQ(los_TestBetween(viewer, target, &p1, &p2, 0), 0);
    viewer->vehicle = nullptr;
    viewer->carried = DcbRef{};
    target->vehicle = box;
    EXPECT_EQ(los_TestBetween(viewer, target, &p1, &p2, 0), 1);
    target->vehicle = nullptr;
    // Items block too; people never do.
    dcb_ClearRecords(box, 1);
    Item(0, FixVec{kUnit, 0, 0});
    EXPECT_EQ(los_TestBetween(viewer, target, &p1, &p2, 0), 0);
    dcb_ClearRecords(dcb_Items, 1);
    Person(3, FixVec{}, 9);
    EXPECT_EQ(los_TestBetween(viewer, target, &p1, &p2, 0), 1);
    // A segment shorter than 1/4096 unit is clear, box or not.
    Box(0, FixVec{});
    const FixVec a{0, 0, 0}, b{10, 0, 0};
    EXPECT_EQ(los_TestBetween(viewer, target, &a, &b, 0), 1);
}

TEST_F(Los, BelowGroundWithoutAViewerTheObjectsAreStillTested) {
    Box(0, FixVec{0, 0, -2 * kUnit});
    const FixVec p1{-5 * kUnit, 0, -2 * kUnit}, p2{5 * kUnit, 0, -2 * kUnit};
    EXPECT_EQ(los_TestBetween(nullptr, nullptr, &p1, &p2, 0), 0);
    const FixVec q1{-5 * kUnit, 3 * kUnit, -2 * kUnit}, q2{5 * kUnit, 3 * kUnit, -2 * kUnit};
    EXPECT_EQ(los_TestBetween(nullptr, nullptr, &q1, &q2, 0), 1);
}

TEST_F(Los, TheEyeLineTestsBuildingsAmongTheViewersContactsOnly) {
    Viewers();
    DCB* crate = Box(0, FixVec{});
    DCB* house = Box(1, FixVec{5 * kUnit, 0, 0});
    house->def = &itemdef_Table[kDefBuilding];
    house->defIndex = kDefBuilding;
    const FixVec p1 = viewer->pos, p2 = target->pos;
    EXPECT_EQ(los_TestEyeLine(viewer, target, &p1, &p2, 0, 1), 1);  // no contacts: clear
    DCB* contacts[2] = {crate, nullptr};
    viewer->contacts = contacts;
    viewer->contactCount = 1;
    EXPECT_EQ(los_TestEyeLine(viewer, target, &p1, &p2, 0, 0), 1);  // kind 6, not all kinds
    EXPECT_EQ(los_TestEyeLine(viewer, target, &p1, &p2, 0, 1), 0);
    crate->support = dcb_MakeRef(viewer);  // stands on the viewer
    EXPECT_EQ(los_TestEyeLine(viewer, target, &p1, &p2, 0, 1), 1);
    contacts[1] = house;
    viewer->contactCount = 2;
    EXPECT_EQ(los_TestEyeLine(viewer, target, &p1, &p2, 0, 0), 0);
}

TEST_F(Los, NearestObjectAndThePersonInTheLine) {
    DCB* shooter = Person(0, FixVec{}, 4);
    DCB* enemy = Person(1, FixVec{2 * kUnit, 0, 0}, 5);
    const FixVec from{0, 0, 0};
    FixVec end{10 * kUnit, 0, 0};
    // An enemy is the nearest object with the end left where it was.
    EXPECT_EQ(los_NearestObject(shooter, &from, &end), enemy);
    EXPECT_EQ(end.x, 10 * kUnit);
    EXPECT_EQ(los_PersonOnSegment(shooter, &from, &end), nullptr);
    // A box beyond it: still the enemy, the end at the box.
    Box(0, FixVec{6 * kUnit, 0, 0});
    EXPECT_EQ(los_NearestObject(shooter, &from, &end), enemy);
    EXPECT_EQ(end.x, 6 * kUnit - kUnit / 2);
    // A team-mate 4 units out, the enemy nearer and later in the array.
    end = FixVec{10 * kUnit, 0, 0};
    dcb_ClearRecords(enemy, 1);
    DCB* mate = Person(1, FixVec{4 * kUnit, 0, 0}, 4);
    enemy = Person(2, FixVec{2 * kUnit, 0, 0}, 5);
    EXPECT_EQ(los_PersonOnSegment(shooter, &from, &end), mate);
    EXPECT_EQ(end.x, 4 * kUnit);
    end = FixVec{10 * kUnit, 0, 0};
    mate->flags |= DCB_DEAD;
    EXPECT_EQ(los_PersonOnSegment(shooter, &from, &end), nullptr);
    EXPECT_EQ(end.x, 10 * kUnit);
    // Nothing but the box: it, the end at its face.
    dcb_ClearRecords(dcb_People + 1, 2);
    EXPECT_EQ(los_NearestObject(shooter, &from, &end), &dcb_Decorations[0]);
    EXPECT_EQ(end.x, 6 * kUnit - kUnit / 2);
}

TEST_F(Los, CoarseNearestStructureAndTheLineOfFireAnswerFromTheCombatTests) {
    DCB* box = Box(0, FixVec{6 * kUnit, 0, 0});
    DCB* item = Item(0, FixVec{4 * kUnit, 0, 0});
    DCB* person = Person(0, FixVec{5 * kUnit, 0, 0}, 3);
    combat_Fake.traceHits[0] = {box, 6 * kUnit};
    combat_Fake.traceHits[1] = {item, 4 * kUnit};
    combat_Fake.traceHits[2] = {person, 5 * kUnit};
    combat_Fake.traceHitCount = 3;
    const FixVec from{0, 0, 0};
    FixVec end{10 * kUnit, 0, 0};
    los_Context.coarseTests = 1;
    EXPECT_EQ(los_NearestObject(nullptr, &from, &end), item);
    EXPECT_EQ(end.x, 10 * kUnit);
    EXPECT_EQ(los_NearestStructure(nullptr, &from, &end), item);
    combat_Fake.traceHitCount = 1;
    EXPECT_EQ(los_NearestStructure(nullptr, &from, &end), box);
    EXPECT_EQ(los_NearestStructure(box, &from, &end), nullptr);
    // The line of fire ends at the trace's distance along the direction.
    fake_ResetLog();
    EXPECT_EQ(los_TraceLineOfFire(nullptr, &from, &end), box);
    EXPECT_EQ(end.x, 6 * kUnit);
    EXPECT_STREQ(fake_Log.call[0], "round_TraceObjects(1,1)");
    end = FixVec{10 * kUnit, 0, 0};
    EXPECT_EQ(los_TraceLineOfFire(box, &from, &end), nullptr);
    EXPECT_EQ(end.x, 10 * kUnit);
}

// The terrain step on the sample terrain: a short segment just under the
// ground at a sample point.
class LosTerrain : public WorldTerrainTest, protected LosFixture {};

TEST_F(LosTerrain, TheGroundBlocksUnlessBothStandOnSupports) {
    math_InitSineTable();
    const int32_t x = 2000 * kUnit, y = -2000 * kUnit;
    const int32_t h = polytrn_GetHeightSample(x, y);
    const FixVec low1{x, y, h - kUnit / 4}, low2{x, y, h - kUnit / 8};
    DCB* a = Person(0, FixVec{x, y, h}, 1);
    DCB* b = Person(1, FixVec{x, y, h}, 2);
    EXPECT_EQ(los_TestBetween(a, b, &low1, &low2, 0), 0);
    EXPECT_EQ(los_TestBetween(a, b, &low1, &low2, -kUnit / 2), 1);  // raised by 0.5
    a->flags |= DCB_ON_FLOOR;
    EXPECT_EQ(los_TestBetween(a, b, &low1, &low2, 0), 0);
    b->flags |= DCB_ON_FLOOR;
    EXPECT_EQ(los_TestBetween(a, b, &low1, &low2, 0), 1);
    EXPECT_EQ(los_TestBetween(nullptr, b, &low1, &low2, 0), 1);  // below the ground: not tested
    const FixVec high{x, y, h + kUnit / 8};
    EXPECT_EQ(los_TestBetween(nullptr, b, &high, &low2, kUnit / 4), 1);
    const FixVec high2{x, y, h + kUnit / 4};
    EXPECT_EQ(los_TestBetween(nullptr, nullptr, &high, &high2, kUnit / 2), 0);  // lowered under it
}

}  // namespace

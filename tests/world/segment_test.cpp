// Segment queries: the record's filling, the first object a segment meets
// through its convex hulls, and the height probe under a point.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fakes/combat_fake.h"
#include "terrain/polytrn_height.h"
#include "world/obj_segment.h"
#include "world/obj_hull.h"
#include "world_fake_fixture.h"
#include "world_hulls.h"

namespace {

constexpr int32_t kUnit = 0x10000;
constexpr int32_t kDeco0 = kDcbPeople + kDcbItems;

TEST(SegmentQueryFill, LengthDirectionBoxAndTheShortestSegment) {
    const struct {
        FixVec end;
        int32_t result, length, dir[3];
    } cases[] = {
        {{3 * kUnit, 4 * kUnit, 0}, 0, 327680, {39321, 52428, 0}},
        {{15, 0, 0}, 1, 0, {0, 0, 0}},
        {{15, 5, 0}, 0, 16, {61440, 20480, 0}},
        {{11, 11, 0}, 0, 16, {45056, 45056, 0}},
        {{11, 10, 0}, 1, 0, {0, 0, 0}},
        {{-3 * kUnit, 0, -4 * kUnit}, 0, 327680, {-39321, 0, -52428}},
    };
    for (const auto& c : cases) {
        SegmentQuery q;
        std::memset(&q, 0x5A, sizeof q);
        const FixVec start{0, 0, 0};
        EXPECT_EQ(obj_InitSegmentQuery(&q, &start, &c.end, 0x100), c.result) << c.end.x << "," << c.end.y;
        EXPECT_EQ(q.length, c.length);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(q.dir[i], c.dir[i]) << i;
        EXPECT_EQ(q.exclude[0], nullptr);
        if (c.result != 0) continue;
        EXPECT_EQ(q.radius, 0x100);
        EXPECT_EQ(q.boxMin[0], std::min(0, c.end.x) - 0x100);
        EXPECT_EQ(q.boxMax[0], std::max(0, c.end.x) + 0x100);
        EXPECT_EQ(q.boxMax[2], std::max(0, c.end.z) + 0x100);
        EXPECT_EQ(q.boxMin[2], std::min(0, c.end.z) - 0x100);
    }
}

class Segment : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        math_InitSineTable();
    }
    // A decoration with the box model at a place, radius 2.0.
    DCB* Box(int32_t n, FixVec at) {
        DCB* d = Place(kDeco0 + n, &itemdef_Table[kDefCrate], static_cast<uint32_t>(n + 1));
        d->pos = at;
        d->radius = 2 * kUnit;
        d->model = box.record();
        if (dcb_DecorationCount < n + 1) dcb_DecorationCount = n + 1;
        return d;
    }
    int32_t Test(FixVec from, FixVec to, SegmentQuery* q) {
        EXPECT_EQ(obj_InitSegmentQuery(q, &from, &to, 0), 0);
        return obj_SegmentVsObjects(dcb_Decorations, dcb_DecorationCount, q);
    }
    HullModel box{{{hull_Box(kHullConvex, 0, 0, 0, kUnit, kUnit, kUnit)}}};
};

// A box of half-size 1.0 at the origin against segments of each kind.
TEST_F(Segment, ABoxHullIsMetOrMissed) {
    const struct {
        const char* name;
        FixVec from, to;
        int32_t hit;
    } cases[] = {
        {"through", {-5 * kUnit, 0, 0}, {5 * kUnit, 0, 0}, 1},
        {"in a face plane", {-5 * kUnit, kUnit, 0}, {5 * kUnit, kUnit, 0}, 1},
        {"parallel outside", {-5 * kUnit, kUnit + kUnit / 2, 0}, {5 * kUnit, kUnit + kUnit / 2, 0}, 0},
        {"start inside", {kUnit / 2, 0, 0}, {5 * kUnit, 0, 0}, 1},
        {"end inside", {-5 * kUnit, 0, 0}, {0, 0, 0}, 1},
        {"ending short", {-5 * kUnit, 0, 0}, {-kUnit - kUnit / 4, 0, 0}, 0},
        {"diagonal past a corner", {-5 * kUnit, -5 * kUnit / 2, 0}, {5 * kUnit / 2, 5 * kUnit, 0}, 0},
        {"diagonal through", {-4 * kUnit, -3 * kUnit, kUnit / 2}, {4 * kUnit, 3 * kUnit, -kUnit / 2}, 1},
    };
    Box(0, FixVec{});
    for (const auto& c : cases) {
        SegmentQuery q;
        EXPECT_EQ(Test(c.from, c.to, &q), c.hit ? 0 : 1) << c.name;
        EXPECT_EQ(q.hitFlag, c.hit) << c.name;
        if (!c.hit) {
            EXPECT_EQ(q.hitDist, q.length) << c.name;
        }
    }
}

// A segment from a face plane outward, beside the box: clipped to its
// start, which another face then holds outside. Moving the start instead
// (as for an end outside) kept the far end and met the box. The radius is
// wide so that only the hull decides.
TEST_F(Segment, ASegmentLeavingFromAFacePlaneBesideTheBoxMissesIt) {
    const struct {
        const char* name;
        FixVec from, to;
        int32_t hit;
    } cases[] = {
        {"leaving from a face plane beside it", {kUnit, 4 * kUnit, 0}, {20 * kUnit, -2 * kUnit, 0}, 0},
        {"leaving from the face itself", {kUnit, kUnit / 2, 0}, {20 * kUnit, -2 * kUnit, 0}, 1},
        {"arriving at a face plane beside it", {20 * kUnit, -2 * kUnit, 0}, {kUnit, 4 * kUnit, 0}, 0},
    };
    Box(0, FixVec{})->radius = 20 * kUnit;
    for (const auto& c : cases) {
        SegmentQuery q;
        EXPECT_EQ(Test(c.from, c.to, &q), c.hit ? 0 : 1) << c.name;
    }
}

// The distance is to the centre's projection, past the face crossed.
TEST_F(Segment, TheHitDistanceIsToTheCentresProjection) {
    Box(0, FixVec{2 * kUnit, kUnit / 2, 0});
    SegmentQuery q;
    ASSERT_EQ(Test({-5 * kUnit, 0, 0}, {5 * kUnit, 0, 0}, &q), 0);
    EXPECT_EQ(q.hitDist, 7 * kUnit);
    EXPECT_EQ(q.hitIndex, 0);
    EXPECT_EQ(q.hitPart, 0);
    EXPECT_EQ(q.hitFace, 0);
}

TEST_F(Segment, TheFirstInArrayOrderWinsOverANearerOne) {
    Box(0, FixVec{3 * kUnit, 0, 0});
    Box(1, FixVec{-3 * kUnit, 0, 0});
    SegmentQuery q;
    ASSERT_EQ(Test({-5 * kUnit, 0, 0}, {5 * kUnit, 0, 0}, &q), 0);
    EXPECT_EQ(q.hitIndex, 0);
    EXPECT_EQ(q.hitDist, 8 * kUnit);
}

// Each reason a record is passed over, with the same box on the segment.
ModelRecord g_bare{};  // a model without collision data
TEST_F(Segment, RecordsThatCannotBeMetArePassedOver) {
    static HullModel hollow{{{}}};  // a part group without hulls
    static HullModel floorKind{{{hull_Box(kHullFloor, 0, 0, 0, kUnit, kUnit, kUnit)}}};
    const struct {
        const char* name;
        void (*change)(DCB* d, SegmentQuery* q);
        int32_t hit;
    } cases[] = {
        {"as it is", [](DCB*, SegmentQuery*) {}, 1},
        {"no definition index", [](DCB* d, SegmentQuery*) { d->defIndex = 0; }, 0},
        {"carried", [](DCB* d, SegmentQuery*) { d->flags |= DCB_CARRIED; }, 0},
        {"radius 0", [](DCB* d, SegmentQuery*) { d->radius = 0; }, 0},
        {"excluded", [](DCB* d, SegmentQuery* q) { q->exclude[3] = d; }, 0},
        {"no model", [](DCB* d, SegmentQuery*) { d->model = nullptr; }, 0},
        {"part hidden", [](DCB* d, SegmentQuery*) { d->hiddenParts = 1; }, 0},
        {"no definition to give part matrices", [](DCB* d, SegmentQuery*) { d->def = nullptr; }, 0},
        {"no collision data", [](DCB* d, SegmentQuery*) { d->model = &g_bare; }, 0},
        {"no hulls", [](DCB* d, SegmentQuery*) { d->model = hollow.record(); }, 0},
        {"a hull of another kind", [](DCB* d, SegmentQuery*) { d->model = floorKind.record(); }, 0},
        // The husk's hulls are tested while the object is destroyed; the
        // model's otherwise.
        {"husk without hulls", [](DCB* d, SegmentQuery*) { d->flags |= DCB_HUSK; }, 0},
    };
    for (const auto& c : cases) {
        DCB* d = Box(0, FixVec{});
        d->flags = 0;
        d->hiddenParts = 0;
        d->huskModel = hollow.record();
        SegmentQuery q;
        const FixVec from{-5 * kUnit, 0, 0}, to{5 * kUnit, 0, 0};
        ASSERT_EQ(obj_InitSegmentQuery(&q, &from, &to, 0), 0);
        c.change(d, &q);
        EXPECT_EQ(obj_SegmentVsObjects(dcb_Decorations, dcb_DecorationCount, &q), c.hit ? 0 : 1) << c.name;
    }
}

// The segment is taken into the model's space through the pose: a box
// turned by 45 degrees reaches 1.41 across, one scaled by 2.0 reaches 2.0;
// a moving object's stale matrix is rebuilt first.
TEST_F(Segment, TheSegmentIsTakenIntoTheObjectsSpace) {
    const struct {
        const char* name;
        int32_t y;
        BinAngle yaw;
        int32_t scale;
        int32_t hit;
    } cases[] = {
        {"square, passing", kUnit * 13 / 10, 0, 0, 0},
        {"turned, met", kUnit * 13 / 10, 0x20000000, 0, 1},
        {"turned, passing", kUnit * 15 / 10, 0x20000000, 0, 0},
        {"scaled, met", kUnit * 19 / 10, 0, 2 * kUnit, 1},
        {"scaled, passing", kUnit * 21 / 10, 0, 2 * kUnit, 0},
    };
    for (const auto& c : cases) {
        DCB* d = Box(0, FixVec{kUnit, c.y, 0});
        d->radius = 3 * kUnit;
        d->yaw = c.yaw;
        d->scale = c.scale;
        d->flags = 0;
        std::memset(&d->matrix, 0x11, sizeof d->matrix);
        SegmentQuery q;
        EXPECT_EQ(Test({-5 * kUnit, 0, 0}, {5 * kUnit, 0, 0}, &q), c.hit ? 0 : 1) << c.name;
    }
    // A static object keeps the matrix it has: here one placing the box at
    // the origin, away from its position.
    DCB* d = Box(0, FixVec{0, kUnit / 2, 0});
    d->flags = DCB_STATIC;
    math_FixIdentity(&d->matrix);
    d->matrix.m[1][3] = 5 * kUnit;
    SegmentQuery q;
    EXPECT_EQ(Test({-5 * kUnit, 0, 0}, {5 * kUnit, 0, 0}, &q), 1);
    d->matrix.m[1][3] = 0;
    EXPECT_EQ(Test({-5 * kUnit, 0, 0}, {5 * kUnit, 0, 0}, &q), 0);
}

// ---- The height probe.

using SweepTest = WorldTerrainTest;

TEST_F(SweepTest, TheHighestSurfaceUnderAPoint) {
    const int32_t x = 100 * kUnit, y = -100 * kUnit;
    const int32_t ground = polytrn_GetHeight(x, y);
    ASSERT_GT(ground, 0);
    DCB* roof = Place(kDeco0, &itemdef_Table[kDefBuilding], 1);
    dcb_DecorationCount = 1;
    DCB* crate = Place(kDcbPeople, &itemdef_Table[kDefCrate], 2);
    dcb_ItemCount = 1;
    const int32_t z = ground + 10 * kUnit;
    const struct {
        const char* name;
        int32_t roofDistance, crateDistance;  // 0: not met
        int32_t objectsOnly;
        int32_t height;
        DCB* hit;
    } cases[] = {
        {"nothing, terrain", 0, 0, 0, ground, nullptr},
        {"nothing, objects only", 0, 0, 1, z, nullptr},
        {"a roof above the terrain", 4 * kUnit, 0, 0, z - 4 * kUnit, roof},
        {"a roof below the terrain", 12 * kUnit, 0, 0, ground, roof},
        {"a roof below the terrain, objects only", 12 * kUnit, 0, 1, z - 12 * kUnit, roof},
        {"a crate on the roof", 4 * kUnit, 3 * kUnit, 0, z - 3 * kUnit, crate},
        {"a crate under the roof", 4 * kUnit, 5 * kUnit, 0, z - 4 * kUnit, roof},
    };
    for (const auto& c : cases) {
        combat_Fake.traceHitCount = 0;
        if (c.roofDistance) combat_Fake.traceHits[combat_Fake.traceHitCount++] = {roof, c.roofDistance};
        if (c.crateDistance) combat_Fake.traceHits[combat_Fake.traceHitCount++] = {crate, c.crateDistance};
        DCB* hit = reinterpret_cast<DCB*>(&hit);
        const FixVec point{x, y, z};
        EXPECT_EQ(obj_SweepTest(&point, nullptr, &hit, c.objectsOnly), c.height) << c.name;
        EXPECT_EQ(hit, c.hit) << c.name;
    }
    // The excluded object is handed to the trace, which skips it.
    combat_Fake.traceHitCount = 0;
    combat_Fake.traceHits[combat_Fake.traceHitCount++] = {roof, 4 * kUnit};
    DCB* hit = nullptr;
    const FixVec point{x, y, z};
    EXPECT_EQ(obj_SweepTest(&point, roof, &hit, 0), ground);
    EXPECT_EQ(hit, nullptr);
}

}  // namespace

// The ground under an object: the terrain, the supports its probe column
// finds, the tilt under a vehicle, and the sphere pushes of the hulls.
#include <memory>

#include "fakes/gfx_fake.h"
#include "terrain/polytrn_height.h"
#include "world/obj_hull.h"
#include "world_fake_fixture.h"
#include "world_hulls.h"

namespace {

// Sets small box hulls, a model with attach points and a ramp under or beside an object, and
// checks what the ground code reads from them. A height query takes the candidates from the
// object's contacts, looks down a column of spheres and leaves the support it found on the object
// as a ref; with no usable support the terrain answers. Box sizes are half extents, and lengths
// are fixed point with 65536 to the unit. The sine table is filled in each SetUp, before a test
// asks for tilts or turned points.
constexpr int32_t kUnit = 65536;
constexpr int32_t kItemSlot = kDcbPeople;

// An object over a deck: a box whose top is at 3.0, 8 units wide.
class GroundTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        math_InitSineTable();
        deckDef = Define(1, 4200, ITEMDEF_LANDABLE);
        walker = Define(2, 4520, 0, ITEMDEF_KIND_PERSON);
        // Centre 2.0 and half height 1.0 put the top at 3.0; the half width of 4.0 makes the 8
        // units. The object starts one unit above the top, at x 1.0.
        deck = std::make_unique<HullModel>(HullGroups{{hull_Box(kHullConvex, 0, 0, 2 * kUnit, 4 * kUnit, 4 * kUnit, kUnit)}});
        support = Place(kItemSlot, deckDef, 1);
        support->model = deck->record();
        support->radius = 16 * kUnit;
        object = Place(0, walker, 2);
        object->pos = FixVec{kUnit, 0, 4 * kUnit};
    }
    // The object keeps a bare pointer into the near vector, so the pointer and count are taken
    // after the assignment, which may move the storage. Being a member, the vector lasts as long
    // as the test.
    void Near(std::initializer_list<DCB*> objects) {
        near.assign(objects.begin(), objects.end());
        object->contacts = near.data();
        object->contactCount = static_cast<int32_t>(near.size());
    }
    ItemDef *deckDef = nullptr, *walker = nullptr;
    std::unique_ptr<HullModel> deck;
    DCB *support = nullptr, *object = nullptr;
    std::vector<DCB*> near;
};

TEST_F(GroundTest, ASupportsTopIsTheGroundWhenItMaySupport) {
    const struct {
        uint32_t attributes;
        int32_t all, z;
        int32_t ground;
        int32_t supported;
    } cases[] = {
        {ITEMDEF_LANDABLE, 0, 4 * kUnit, 3 * kUnit, 1},
        {0, 0, 4 * kUnit, 0, 0},                // not landable: only with all
        {0, 1, 4 * kUnit, 3 * kUnit, 1},
        {ITEMDEF_POWERUP | ITEMDEF_LANDABLE, 1, 4 * kUnit, 0, 0},  // power-ups never
        {ITEMDEF_LANDABLE, 1, 20 * kUnit, 0, 0},  // the column's 33 centres end 16 units down
    };
    for (const auto& c : cases) {
        deckDef->attributes = c.attributes;
        object->pos.z = c.z;
        Near({support});
        // Starts as a ref to the object itself, so a none afterwards shows that the query cleared
        // the support and did not just leave it alone.
        object->support = dcb_MakeRef(object);
        // The radius 0x8000 is half a unit. From z 20 the last centre stands at 4.0 and reaches
        // down to 3.5, still above the deck's top at 3.0, so the terrain's 0 is the answer.
        EXPECT_EQ(obj_GetGroundHeight(object, 0, 0, 0, 0x8000, c.all), c.ground) << c.attributes << " " << c.z;
        EXPECT_EQ(dcb_Resolve(object->support), c.supported ? support : nullptr);
    }
}

TEST_F(GroundTest, WithoutNearObjectsTheTerrainAnswersAndNothingSupports) {
    object->support = dcb_MakeRef(support);
    EXPECT_EQ(obj_GetGroundHeight(object, 0, 0, 0, 0x8000, 1), 0);
    EXPECT_EQ(dcb_Resolve(object->support), nullptr);
}

TEST_F(GroundTest, AFreedSupportResolvesToNone) {
    Near({support});
    ASSERT_EQ(obj_GetGroundHeight(object, 0, 0, 0, 0x8000, 1), 3 * kUnit);
    dcb_FreeSlot(support);
    // The support is held as a ref, so freeing the slot is enough to make it none; nothing has to
    // visit the objects standing on it.
    EXPECT_EQ(dcb_Resolve(object->support), nullptr);
    // The freed slot in the near list is passed by.
    EXPECT_EQ(obj_GetGroundHeight(object, 0, 0, 0, 0x8000, 1), 0);
}

TEST_F(GroundTest, TheSurfaceUnderAColumnIsUnderItsFirstTouchingSphere) {
    // Centres 1.0 apart from 4.0 down, radius 0.5: the third (3.0) is the
    // first to touch; the ones below sit inside the deck.
    FixVec column[5];
    for (int32_t i = 0; i < 5; ++i) column[i] = FixVec{kUnit, 0, (4 - i) * kUnit};
    FixVec point{};
    // The sphere at 4.0 reaches down only to 3.5, so the one centred at 3.0 is the first to touch.
    // The answer is the deck's top, not the underside of that sphere.
    ASSERT_EQ(hull_SurfaceUnderSpheres(column, 0x8000, 5, support, &point), 1);
    EXPECT_EQ(point.x, kUnit);
    EXPECT_EQ(point.y, 0);
    EXPECT_EQ(point.z, 3 * kUnit);
    // Beside the deck: no touch.
    for (FixVec& c : column) c.x = 6 * kUnit;
    // At x 6.0 the spheres reach in to 5.5, while the deck ends at 4.0.
    EXPECT_EQ(hull_SurfaceUnderSpheres(column, 0x8000, 5, support, &point), 0);
}

TEST_F(GroundTest, ABuildingsDoorPartsAreNoGround) {
    ItemDef* house = Define(3, 4300, ITEMDEF_LANDABLE | ITEMDEF_DOOR, ITEMDEF_KIND_BUILDING);
    house->firstDoor = 1;
    house->kindWord = 1;
    // Group 0 is empty and the box is in group 1, so whatever the column touches must come from
    // the door's group.
    HullModel model(HullGroups{{}, {hull_Box(kHullConvex, 0, 0, 2 * kUnit, 4 * kUnit, 4 * kUnit, kUnit)}});
    support->def = house;
    support->model = model.record();
    FixVec column[3] = {{kUnit, 0, 4 * kUnit}, {kUnit, 0, 3 * kUnit}, {kUnit, 0, 2 * kUnit}};
    FixVec point;
    EXPECT_EQ(hull_SurfaceUnderSpheres(column, 0x8000, 3, support, &point), 0);
    house->firstDoor = 0;  // group 1 is no door now
    EXPECT_EQ(hull_SurfaceUnderSpheres(column, 0x8000, 3, support, &point), 1);
}

TEST_F(GroundTest, SpheresArePushedOutOfConvexHullsAtThePlanesScale) {
    // The ladder hull fills the same space as the convex one but must add nothing: the pushes
    // expected below are those of one hull.
    HullModel unit(HullGroups{{hull_Box(kHullConvex, 0, 0, 0, kUnit, kUnit, kUnit)},
                              {hull_Box(kHullLadder, 0, 0, 0, kUnit, kUnit, kUnit)}});
    support->model = unit.record();
    support->pos = FixVec{};
    const struct {
        FixVec centre;
        int32_t hit;
        FixVec push;
    } cases[] = {
        {{0xE000, 0, 0}, 1, {-24576, 0, 0}},
        {{0, -0xE000, 0}, 1, {0, 24576, 0}},
        {{0x14000, 0, 0}, 0, {0, 0, 0}},
    };
    // The centre 0xE000 is 0.875, which is 0.125 inside the face at 1.0. With the radius of 0.25
    // that makes 0.375, or 24576. The push points inwards, so it is subtracted to move the sphere
    // out, here to 1.25. The last row starts at 1.25 and only touches the face, which is no hit.
    for (const auto& c : cases) {
        const int32_t radius = kUnit / 4;
        // Starts at ones, so the row without a hit shows that the push is written as zero.
        FixVec push{1, 1, 1};
        EXPECT_EQ(hull_CollideSpheres(&c.centre, &radius, 1, support, &push), c.hit);
        EXPECT_EQ(push.x, c.push.x);
        EXPECT_EQ(push.y, c.push.y);
        EXPECT_EQ(push.z, c.push.z);
    }
    // Two spheres in the one part: their pushes add.
    const FixVec two[2] = {{0xE000, 0, 0}, {0xE000, 0, 0}};
    const int32_t radii[2] = {kUnit / 4, kUnit / 4};
    FixVec push;
    EXPECT_EQ(hull_CollideSpheres(two, radii, 2, support, &push), 1);
    EXPECT_EQ(push.x, -2 * 24576);
    // Planes past 1,024 units.
    HullModel far(HullGroups{{hull_Box(kHullConvex, 2000 * kUnit, 0, 0, kUnit, kUnit, kUnit)}});
    support->model = far.record();
    // The hull lies 2000 units from its object's origin, so the radius is raised to nearly 32768
    // units to take it in. The push must match the one near the origin.
    support->radius = 0x7FFF0000;
    const FixVec centre{2000 * kUnit + 0xE000, 0, 0};
    const int32_t radius = kUnit / 4;
    EXPECT_EQ(hull_CollideSpheres(&centre, &radius, 1, support, &push), 1);
    EXPECT_EQ(push.x, -24576);
}

TEST_F(GroundTest, TheTiltResultIsLessTheHullsBottom) {
    HullModel model(HullGroups{{}}, 0x10000);
    object->model = model.record();
    object->pos = FixVec{0, 0, 0};
    BinAngle pitch = 1, roll = 1;
    // The multiplication comes before the shift: 65536 * 240 >> 8 is 61440, so flat ground at 0
    // gives -61440. Without a model, below, nothing is subtracted.
    EXPECT_EQ(obj_GetGroundTilt(object, &pitch, &roll, 1), -(0x10000 * 240 >> 8));
    EXPECT_EQ(pitch, 0u);
    EXPECT_EQ(roll, 0u);
    object->model = nullptr;
    EXPECT_EQ(obj_GetGroundTilt(object, &pitch, &roll, 1), 0);
}

TEST_F(GroundTest, ANamedPointIsItsOffsetThroughTheObjectsMatrixElseThePosition) {
    uint8_t points[2 * kModelAttachPointSize] = {};
    gpm_WriteI32(points + 0, kUnit);                               // "GUN" at (1, 0, 0)
    gpm_WriteI32(points + kModelAttachPointSize + 8, 2 * kUnit);  // "LOOK" at (0, 0, 2)
    static const char* const kNames[] = {"GUN", "LOOK"};
    // The names come from the fake's list and the offsets from the model's block; the position in
    // the list picks the record.
    gfx_GameFake.attachPoints = kNames;
    gfx_GameFake.attachPointCount = 2;
    ModelRecord model{};
    model.header.blocks.attachPoints = points;
    gpm_WriteI32(model.header.bytes + kModelHdrAttachCount, 2);
    object->model = &model;
    object->pos = FixVec{10 * kUnit, 0, 0};
    const struct {
        const char* name;
        int32_t scale;
        FixVec point;
    } cases[] = {
        {"LOOK", 0, {10 * kUnit, 0, 2 * kUnit}},
        {"GUN", 0, {11 * kUnit, 0, 0}},
        {"LOOK", 2 * kUnit, {10 * kUnit, 0, 4 * kUnit}},
        {"SCOPE", 0, {10 * kUnit, 0, 0}},
    };
    for (const auto& c : cases) {
        // A scale of 0 means unscaled, so LOOK stays 2 units up. A scale of 2 units doubles that
        // to 4. SCOPE is in no list and gives the object's position.
        object->scale = c.scale;
        FixVec p{1, 2, 3};
        obj_GetNamedPoint(object, c.name, &p);
        EXPECT_NEAR(p.x, c.point.x, 1) << c.name;
        EXPECT_NEAR(p.y, c.point.y, 1) << c.name;
        EXPECT_NEAR(p.z, c.point.z, 1) << c.name;
    }
    // A point the list names past the model's count is none.
    gpm_WriteI32(model.header.bytes + kModelHdrAttachCount, 1);
    FixVec p;
    obj_GetNamedPoint(object, "LOOK", &p);
    EXPECT_EQ(p.z, 0);
    // The model is a local, so the object lets go of it before it goes out of scope.
    object->model = nullptr;
}

class GroundTerrain : public WorldTerrainTest {
protected:
    void SetUp() override {
        WorldTerrainTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // check before it builds on the terrain.
        if (HasFatalFailure()) return;
        math_InitSineTable();
        vehicle = Place(0, Define(1, 4100, 0, ITEMDEF_KIND_VEHICLE), 1);
    }
    // On the ramp (1/2 in x), south of the flat quadrant.
    void OnTheRamp() { vehicle->pos = FixVec{110 * kUnit, -600 * kUnit, 0}; }
    DCB* vehicle = nullptr;
};

TEST_F(GroundTerrain, TheTiltOnTheRampFollowsTheSlopeAndClamps) {
    // A quarter turn of yaw moves the slope from pitch to roll with the sign reversed: 0xEA000000
    // is minus 0x16000000 in a wrapping 32-bit angle.
    const struct {
        int32_t scale;
        BinAngle yaw;
        BinAngle pitch, roll;
    } cases[] = {
        {1, 0, 0x16000000u, 0},
        {1, 0x40000000u, 0, 0xEA000000u},
        // The same ramp four times as steep: slope 2 passes both clamps.
        {4, 0, 0x28000000u, 0},
        {4, 0x40000000u, 0, 0xD8000000u},
    };
    int32_t scaled = 0;
    for (const auto& c : cases) {
        // The heights are changed in place and not put back, so this runs once and the rows with
        // scale 1 must come first. Heights above 16383 are set to 65535, since 16384 * 4 would
        // wrap to 0.
        if (c.scale != 1 && !scaled) {
            scaled = 1;
            uint16_t* h = polytrn_Maps.heights;
            for (int32_t i = 0; i < 1024 * 1024; ++i) h[i] = static_cast<uint16_t>(h[i] > 16383 ? 65535 : h[i] * 4);
        }
        OnTheRamp();
        vehicle->yaw = c.yaw;
        BinAngle pitch = 1, roll = 1;
        const int32_t mean = obj_GetGroundTilt(vehicle, &pitch, &roll, 1);
        EXPECT_EQ(pitch, c.pitch) << c.scale << " " << c.yaw;
        EXPECT_EQ(roll, c.roll) << c.scale << " " << c.yaw;
        // On an even slope the higher and lower sides balance, so the mean is the height at the
        // centre.
        EXPECT_EQ(mean, polytrn_GetHeight(vehicle->pos.x, vehicle->pos.y));
    }
}

TEST_F(GroundTerrain, AnObjectOnAFloorIgnoresTheTerrain) {
    OnTheRamp();
    const int32_t terrain = polytrn_GetHeight(vehicle->pos.x, vehicle->pos.y);
    // The terrain must stand above 0 here, or the 0 expected once the flag is set would prove
    // nothing.
    ASSERT_GT(terrain, 0);
    EXPECT_EQ(obj_GetGroundHeight(vehicle, 0, 0, 0, kUnit, 1), terrain);
    vehicle->flags |= DCB_ON_FLOOR;
    EXPECT_EQ(obj_GetGroundHeight(vehicle, 0, 0, 0, kUnit, 1), 0);
}

}  // namespace

// People's bodies against the hulls of near objects: the push-out, the
// kinds' contacts, doors, floors, separation, knock-back and hit reaction.
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fakes/session_fake.h"
#include "hud/hud.h"
#include "session/session.h"
#include "world/obj_hull.h"
#include "world/person_ext.h"
#include "world_fake_fixture.h"
#include "world_hulls.h"

namespace {

// The tests build small hull models by hand, hang them on placed objects, and check how spheres
// and people's bodies react to them. The lower layer returns a hit, a push and a set of contact
// bits for a list of spheres; obj_CollidePerson runs a person's two body spheres against his near
// list and turns those results into movement, damage, flags and messages. The later tests cover
// knock-back and the reaction to a hit. Lengths are 16.16 fixed point and angles use the full
// 32-bit circle. Globals such as the local player pointer are put back by the tests that set them.
constexpr int32_t kUnit = 65536;
constexpr int32_t kPeopleSlot = 0;
constexpr int32_t kItemSlot = kDcbPeople;
constexpr int32_t kDecorationSlot = kDcbPeople + kDcbItems;

// Gives each test three definitions, a crate, a building with doors and a soldier, and helpers
// that place them. The host setting matters because damage is taken on the authority only.
class HullTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        math_InitSineTable();
        mp_IsHost = 1;
        crate = Define(1, 4200);
        building = Define(2, 4300, ITEMDEF_DOOR, ITEMDEF_KIND_BUILDING);
        soldierDef = Define(3, 4520, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON);
    }
    // An object of the definition in a slot with the model, at a point.
    DCB* Thing(int32_t slot, ItemDef* def, HullModel* model, FixVec pos, int32_t radius = 64 * kUnit) {
        // The object keeps a pointer into the HullModel, so the model has to outlive every test
        // call made with the object. The default radius of 64 units is large enough that the
        // coarse distance check does not reject the small boxes used here.
        DCB* d = Place(slot, def, static_cast<uint32_t>(slot + 1));
        d->model = model != nullptr ? model->record() : nullptr;
        d->pos = pos;
        d->radius = radius;
        if (slot >= kDecorationSlot && dcb_DecorationCount <= slot - kDecorationSlot)
            dcb_DecorationCount = slot - kDecorationSlot + 1;
        else if (slot >= kItemSlot && slot < kDecorationSlot && dcb_ItemCount <= slot - kItemSlot)
            dcb_ItemCount = slot - kItemSlot + 1;
        return d;
    }
    // A person has no hull model of his own; the collision code works from his position and body
    // spheres. The flags are assigned, not added, so each placement starts from exactly those
    // given.
    DCB* Person(int32_t slot, FixVec pos, uint32_t flags = 0) {
        DCB* p = Thing(slot, soldierDef, nullptr, pos, kUnit);
        p->flags = flags;
        p->hitPoints = 100;
        if (dcb_PeopleCount <= slot) dcb_PeopleCount = slot + 1;
        return p;
    }
    // The person's near list.
    void Near(DCB* person, std::initializer_list<DCB*> objects) {
        // One vector backs every near list, so a second call replaces the list the first person
        // still points to. Set the list just before colliding the person it is meant for.
        near.assign(objects.begin(), objects.end());
        person->contacts = near.data();
        person->contactCount = static_cast<int32_t>(near.size());
    }
    ItemDef *crate = nullptr, *building = nullptr, *soldierDef = nullptr;
    std::vector<DCB*> near;
};

// A unit box (half-size 1.0) of a kind about the origin.
std::unique_ptr<HullModel> UnitBox(uint32_t kind = kHullConvex) {
    // The single hull sits in group 0, the group that bit 0 of hiddenParts hides. The caller must
    // keep the returned pointer while an object uses the model.
    return std::make_unique<HullModel>(HullGroups{{hull_Box(kind, 0, 0, 0, kUnit, kUnit, kUnit)}});
}

TEST_F(HullTest, ASphereInsideABoxIsPushedOutThroughTheNearestFace) {
    // The push is subtracted from the centre, so a sphere near the +x face gets a negative x. At
    // exactly 1.25 the surface lies on the face, and touching is not a hit.
    const struct {
        const char* what;
        FixVec boxAt, centre;
        int32_t hit;
        FixVec push;
    } cases[] = {
        // 0.875 in x of a unit box, radius 0.25: v -786,432 on +x, the push
        // -24,576 takes the centre to 1.25, its surface on the face.
        {"+x", {0, 0, 0}, {0xE000, 0, 0}, 1, {-24576, 0, 0}},
        {"-x", {0, 0, 0}, {-0xE000, 0, 0}, 1, {24576, 0, 0}},
        {"+y", {0, 0, 0}, {0, 0xE000, 0}, 1, {0, -24576, 0}},
        {"-z", {0, 0, 0}, {0, 0, -0xE000}, 1, {0, 0, 24576}},
        {"just touching", {0, 0, 0}, {0x14000, 0, 0}, 0, {0, 0, 0}},
        {"outside the box", {0, 0, 0}, {0, 0x20000, 0}, 0, {0, 0, 0}},
        // Planes past 1,024 units: (d - r) x 32 needs 64 bits.
        {"far off", {1100 * kUnit, 0, 0}, {1100 * kUnit + 0xE000, 0, 0}, 1, {-24576, 0, 0}},
        {"far off, negative", {-3000 * kUnit, 0, 0}, {-3000 * kUnit - 0xE000, 0, 0}, 1, {24576, 0, 0}},
    };
    for (const auto& c : cases) {
        HullModel model(HullGroups{{hull_Box(kHullConvex, c.boxAt.x, c.boxAt.y, c.boxAt.z, kUnit, kUnit, kUnit)}});
        // The hulls are shifted inside the model while the object stays at the origin, so the
        // radius has to be huge for the far rows to get past the distance check.
        DCB* box = Thing(kItemSlot, crate, &model, FixVec{0, 0, 0}, 0x7FFF0000);
        const int32_t radius = kUnit / 4;
        // Junk values, so the misses prove that push and bits are written as zero even when
        // nothing is hit.
        FixVec push{9, 9, 9};
        uint32_t bits = 99;
        EXPECT_EQ(obj_SpheresVsHulls(&c.centre, &radius, 1, box, &push, &bits, 0, nullptr), c.hit) << c.what;
        EXPECT_EQ(push.x, c.push.x) << c.what;
        EXPECT_EQ(push.y, c.push.y) << c.what;
        EXPECT_EQ(push.z, c.push.z) << c.what;
        EXPECT_EQ(bits, 0u) << c.what;
    }
}

TEST_F(HullTest, PlanesOfAnySizeGiveAPushWithinRangeAtTheWorldsEdges) {
    // A model's planes are any 32-bit values: the products and sums stay in
    // range (the sanitizer would stop an overflow) and the push is kept to
    // its bounds.
    const struct {
        // The normals and distances are at the ends of the 32-bit range, as are the centres, so
        // each product is as large as it can be. Hits and misses are paired to show that the sign
        // survives the wide arithmetic.
        std::array<int32_t, 4> plane;
        FixVec centre;
        int32_t hit;
    } cases[] = {
        {{INT32_MIN, 0, 0, INT32_MIN}, {INT32_MAX, INT32_MAX, INT32_MAX}, 1},
        {{INT32_MIN, 0, 0, INT32_MIN}, {INT32_MIN, INT32_MIN, INT32_MIN}, 0},
        {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MIN, INT32_MIN}, 1},
        {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX, INT32_MAX}, 0},
    };
    for (const auto& c : cases) {
        TestHull wild{kHullConvex, 0, {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}, {c.plane}};
        HullModel model(HullGroups{{wild}});
        DCB* thing = Thing(kItemSlot, crate, &model, FixVec{0, 0, 0}, INT32_MAX);
        const int32_t radius = INT32_MAX;
        FixVec push;
        uint32_t bits;
        EXPECT_EQ(obj_SpheresVsHulls(&c.centre, &radius, 1, thing, &push, &bits, 1, nullptr), c.hit);
        // The bound is 2^26, or 1024 units, for this function, and 2^30, or 16384 units, for
        // hull_CollideSpheres below. Callers can add such a push to a position difference without
        // checking it first.
        EXPECT_LE(std::llabs(int64_t{push.x}), (int64_t{1} << 30) >> 4);
        EXPECT_EQ(hull_CollideSpheres(&c.centre, &radius, 1, thing, &push), c.hit);
        EXPECT_LE(std::llabs(int64_t{push.x}), int64_t{1} << 30);
        FixVec point;
        EXPECT_EQ(hull_SurfaceUnderSpheres(&c.centre, INT32_MAX, 1, thing, &point), c.hit);
    }
    // A ladder faces its first plane's normal reversed, the most negative
    // normal included.
    TestHull ladder{kHullLadder, 0, {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
                    {{INT32_MIN, 0, 0, INT32_MIN}}};
    HullModel model(HullGroups{{ladder}});
    DCB* thing = Thing(kItemSlot, crate, &model, FixVec{0, 0, 0}, INT32_MAX);
    const FixVec centre{INT32_MAX, 0, 0};
    const int32_t radius = kUnit;
    FixVec push;
    uint32_t bits;
    // The reversed normal points along +x, whose bearing is 0, so the heading must equal the
    // object's yaw. Negating INT32_MIN in 32 bits would overflow, so the reversal needs a wider
    // type.
    thing->yaw = 0x10000000;
    obj_SpheresVsHulls(&centre, &radius, 1, thing, &push, &bits, 1, nullptr);
    EXPECT_EQ(bits, kContactLadder);
    EXPECT_EQ(hull_Contacts.ladderHeading, 0x10000000u);
}

// Fixes the sign convention for callers: 57344 - (-24576) = 81920, which is the face at 1.0 plus
// the radius of 0.25.
TEST_F(HullTest, TheCentreSubtractsThePushToRestOnTheFace) {
    auto model = UnitBox();
    DCB* box = Thing(kItemSlot, crate, model.get(), FixVec{0, 0, 0});
    FixVec centre{0xE000, 0, 0}, push;
    const int32_t radius = kUnit / 4;
    uint32_t bits;
    ASSERT_EQ(obj_SpheresVsHulls(&centre, &radius, 1, box, &push, &bits, 0, nullptr), 1);
    EXPECT_EQ(centre.x - push.x, 81920);  // 1.25
}

// Each step spoils one condition and leaves the rest as they were, so a result of 0 can be traced
// to that condition alone.
TEST_F(HullTest, NoRadiusNoModelHiddenGroupsOrFarSpheresAreNeverTested) {
    auto model = UnitBox();
    const FixVec centre{0xE000, 0, 0};
    const int32_t radius = kUnit / 4;
    FixVec push;
    uint32_t bits;
    DCB* box = Thing(kItemSlot, crate, model.get(), FixVec{0, 0, 0});
    box->radius = 0;
    EXPECT_EQ(obj_SpheresVsHulls(&centre, &radius, 1, box, &push, &bits, 0, nullptr), 0);
    box->radius = kUnit;  // the centre lies within 1.25 of it
    EXPECT_EQ(obj_SpheresVsHulls(&centre, &radius, 1, box, &push, &bits, 0, nullptr), 1);
    box->pos.z = 2 * kUnit;  // a radius that does not reach the sphere: not tested at all
    EXPECT_EQ(obj_SpheresVsHulls(&centre, &radius, 1, box, &push, &bits, 0, nullptr), 0);
    box->pos.z = 0;
    // Bit 0 hides group 0, where the box's only hull lies, so nothing is left to hit.
    box->hiddenParts = 1;
    EXPECT_EQ(obj_SpheresVsHulls(&centre, &radius, 1, box, &push, &bits, 0, nullptr), 0);
    box->hiddenParts = 0;
    box->model = nullptr;
    EXPECT_EQ(obj_SpheresVsHulls(&centre, &radius, 1, box, &push, &bits, 0, nullptr), 0);
    // A null object is a valid argument and answers 0.
    EXPECT_EQ(obj_SpheresVsHulls(&centre, &radius, 1, nullptr, &push, &bits, 0, nullptr), 0);
}

// The husk flag selects which model is tested. The husk here has no hulls, so the same sphere hits
// before the flag is set and passes after.
TEST_F(HullTest, TheHuskModelAnswersWhileTheObjectShowsIt) {
    auto solid = UnitBox();
    HullModel empty(HullGroups{{}});
    DCB* box = Thing(kItemSlot, crate, solid.get(), FixVec{0, 0, 0});
    box->huskModel = empty.record();
    const FixVec centre{0xE000, 0, 0};
    const int32_t radius = kUnit / 4;
    FixVec push;
    uint32_t bits;
    EXPECT_EQ(obj_SpheresVsHulls(&centre, &radius, 1, box, &push, &bits, 0, nullptr), 1);
    box->flags |= DCB_HUSK;
    EXPECT_EQ(obj_SpheresVsHulls(&centre, &radius, 1, box, &push, &bits, 0, nullptr), 0);
}

// The returned hit and the contact bits are separate results: kind 4 sets a bit without a hit,
// kind 5 is a hit without a push or a bit, and kind 1 is a hit with a push. A caller that looks at
// the return value alone misses ladders, floors and doors.
TEST_F(HullTest, EachKindReportsItsBitAndOnlySolidOnesPush) {
    const struct {
        uint32_t kind, bit;
        int32_t hit, pushes;
    } cases[] = {
        {1, 0, 1, 1},       {4, 0x1, 0, 0},     {5, 0, 1, 0},   {6, 0x4, 0, 0},     {7, 0x8, 0, 0},
        {8, 0x10, 0, 0},    {9, 0x20, 0, 0},    {10, 0x200, 0, 0}, {11, 0, 1, 1},   {15, 0, 1, 1},
        {16, 0x100, 0, 0},  {17, 0x80, 0, 0},   {18, 0x40, 0, 0},  {19, 0, 1, 1},
    };
    for (const auto& c : cases) {
        auto model = UnitBox(c.kind);
        DCB* box = Thing(kItemSlot, crate, model.get(), FixVec{0, 0, 0});
        const FixVec centre{0xE000, 0, 0};
        const int32_t radius = kUnit / 4;
        FixVec push;
        uint32_t bits;
        EXPECT_EQ(obj_SpheresVsHulls(&centre, &radius, 1, box, &push, &bits, 0, nullptr), c.hit) << c.kind;
        EXPECT_EQ(bits, c.bit) << c.kind;
        EXPECT_EQ(push.x != 0, c.pushes != 0) << c.kind;
        // The lookup by kind must agree with the bit the sphere test reports.
        EXPECT_EQ(hull_ContactBit(c.kind), c.bit) << c.kind;
    }
}

// The centre is at 1.5 with radius 0.25, so its surface is at 1.25: outside the face at 1.0 but
// inside 1.375 once the planes are moved out.
TEST_F(HullTest, ALadderIsFoundFromFurtherOffWithTheLadderTest) {
    auto model = UnitBox(kHullLadder);
    DCB* ladder = Thing(kItemSlot, crate, model.get(), FixVec{0, 0, 0});
    const int32_t radius = kUnit / 4;
    FixVec push;
    uint32_t bits;
    // The sphere's surface 0.25 off the +x face: inside only with the
    // planes moved out by 0.375.
    const FixVec off{kUnit + kUnit / 4 + kUnit / 4, 0, 0};
    EXPECT_EQ(obj_SpheresVsHulls(&off, &radius, 1, ladder, &push, &bits, 0, nullptr), 0);
    EXPECT_EQ(bits, 0u);
    // The return value stays 0 for a ladder, so the bit is the sign that hull_Contacts holds a
    // fresh point and heading.
    EXPECT_EQ(obj_SpheresVsHulls(&off, &radius, 1, ladder, &push, &bits, 1, nullptr), 0);
    EXPECT_EQ(bits, kContactLadder);
    // The ladder point: the box's centre, its top less 1.0, 0.25 back
    // along the heading (yaw 0 less the bearing of the first plane's
    // reversed normal, -x: a half turn).
    EXPECT_EQ(hull_Contacts.ladderHeading, 0x80000000u);
    EXPECT_EQ(hull_Contacts.ladderPoint.x, kUnit / 4);
    EXPECT_EQ(hull_Contacts.ladderPoint.y, 0);
    EXPECT_EQ(hull_Contacts.ladderPoint.z, 0);
}

// A building of three groups: 0 walls, 1 and 2 its doors 0 and 1 (first
// door 1 of the definition), each a solid unit box about the origin.
class DoorTest : public HullTest {
protected:
    // A hull group becomes a door by its offset from the definition's firstDoor, and the house's
    // own firstDoor adds the place in door_Records. Group 1 is thus door 0 with record 10, and
    // group 2 is door 1 with record 11.
    void SetUp() override {
        HullTest::SetUp();
        building->firstDoor = 1;
        building->kindWord = 2;
        // Group 1 is solid and group 2 a door hull that sets a bit without blocking, so the hit
        // count below depends on door 0 alone.
        model = std::make_unique<HullModel>(HullGroups{
            {}, {hull_Box(kHullConvex, 0, 0, 0, kUnit, kUnit, kUnit)}, {hull_Box(kHullDoor, 0, 0, 0, kUnit, kUnit, kUnit)}});
        house = Thing(kDecorationSlot, building, model.get(), FixVec{0, 0, 0});
        house->kind.building.firstDoor = 10;
        // Just enough to cover records 10 and 11; a door whose record number is not below this is
        // not treated as a door.
        door_RecordsUsed = 12;
    }
    // Runs one sphere inside the boxes on behalf of a tester whose flags say whether it is a
    // player, and returns 1 if the house blocks it.
    int32_t Hits(uint32_t testerFlags) {
        DCB tester{};
        tester.flags = testerFlags;
        const FixVec centre{0xE000, 0, 0};
        const int32_t radius = kUnit / 4;
        FixVec push;
        uint32_t bits;
        return obj_SpheresVsHulls(&centre, &radius, 1, house, &push, &bits, 0, &tester);
    }
    std::unique_ptr<HullModel> model;
    DCB* house = nullptr;
};

// States 1 and 2 let a soldier through, while 0 and 3 block him. A player is blocked in all four,
// so the tester's flags must reach the hull test.
TEST_F(DoorTest, AnOpeningOrOpenDoorLetsSoldiersThroughButBlocksPlayers) {
    const struct {
        uint32_t state;
        int32_t soldier, player;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 0, 1}, {3, 1, 1}};
    for (const auto& c : cases) {
        door_Records[10].state = c.state;
        EXPECT_EQ(Hits(0), c.soldier) << c.state;
        EXPECT_EQ(Hits(DCB_PLAYER), c.player) << c.state;
    }
}

// The record says open throughout, so a hit means that the group was not accepted as a door. The
// limits are tried one at a time: the filled records, a negative first record and a door count of
// 0. The last call restores them all and gets through.
TEST_F(DoorTest, AGroupIsADoorOnlyWithinTheCountsAndTheFilledRecords) {
    door_Records[10].state = 2;
    // The door's record above those filled: no door, the group blocks.
    door_RecordsUsed = 10;
    EXPECT_EQ(Hits(0), 1);
    door_RecordsUsed = 12;
    house->kind.building.firstDoor = -1;
    EXPECT_EQ(Hits(0), 1);
    house->kind.building.firstDoor = 10;
    building->kindWord = 0;
    EXPECT_EQ(Hits(0), 1);
    building->kindWord = 2;
    EXPECT_EQ(Hits(0), 0);
}

// The door bits fit one 32-bit word, so doors are numbered 0 to 31. With the first door at group
// 1, group 32 is the last that can be one.
TEST_F(DoorTest, ADoorPastTheThirtySecondIsNoDoor) {
    HullGroups groups(35);
    groups[34] = {hull_Box(kHullDoor, 0, 0, 0, kUnit, kUnit, kUnit)};
    groups[33] = {hull_Box(kHullConvex, 0, 0, 0, kUnit, kUnit, kUnit)};
    HullModel many(groups);
    house->model = many.record();
    building->firstDoor = 1;
    building->kindWord = 40;
    // Both the door count of 40 and these 60 records would admit door 32, so the limit of 32 is
    // the one being tested.
    door_RecordsUsed = 60;
    door_Records[10 + 32].state = 2;
    // Group 33 is door 32: not a door, so it blocks while that record is open.
    EXPECT_EQ(Hits(0), 1);
    // Group 34's door hull sets no bit past 31.
    EXPECT_EQ(house->kind.building.doorBits, 0u);
}

TEST_F(DoorTest, ADoorHullSetsItsDoorsBit) {
    Hits(0);
    // Group 2 less the first door group 1 is door 1, so bit 1 is set. The solid hull of door 0
    // leaves no bit.
    EXPECT_EQ(house->kind.building.doorBits, 0x2u);
}

// Floors: a building whose floor hulls (kind 8) all hold the origin.
class FloorTest : public HullTest {
protected:
    // Stacks the given number of floor hulls on the same spot, so a person near the origin stands
    // in all of them. Room words start at 100, which makes each word in a result show the index of
    // the hull it came from.
    DCB* House(int32_t floors, uint32_t flags, int32_t slot = kDecorationSlot) {
        std::vector<TestHull> hulls;
        for (int32_t i = 0; i < floors; ++i) hulls.push_back(hull_Box(kHullFloor, 0, 0, 0, 4 * kUnit, 4 * kUnit, kUnit, flags));
        // The models are held in the fixture because the placed house points into them after this
        // function returns.
        models.push_back(std::make_unique<HullModel>(HullGroups{hulls}));
        DCB* h = Thing(slot, building, models.back().get(), FixVec{0, 0, 0});
        for (int32_t i = 0; i < kDcbRoomWords; ++i) h->kind.building.roomWords[i] = 100 + static_cast<uint32_t>(i);
        return h;
    }
    std::vector<std::unique_ptr<HullModel>> models;
};

// The words are taken in hull order and stop at four: six floors give 100 to 103. Unused places
// are 0.
TEST_F(FloorTest, ASoldierOnAFloorGetsTheFlagAndUpToFourRoomWords) {
    const struct {
        int32_t floors;
        uint32_t flags;
        uint32_t onFloor;
        uint32_t rooms[4];
    } cases[] = {
        {1, 4, DCB_ON_FLOOR, {100, 0, 0, 0}},
        {3, 4, DCB_ON_FLOOR, {100, 101, 102, 0}},
        {6, 4, DCB_ON_FLOOR, {100, 101, 102, 103}},
        // Flags 2 give surface bits 4: a room, but not standing on a floor.
        {2, 2, 0, {100, 101, 0, 0}},
    };
    for (const auto& c : cases) {
        models.clear();
        DCB* house = House(c.floors, c.flags);
        // He starts with the floor flag set, so the last row proves that the flag is cleared when
        // the hulls found are not floors to stand on.
        DCB* soldier = Person(kPeopleSlot, FixVec{kUnit, 0, 0}, DCB_ON_FLOOR);
        obj_FindSupport(soldier);
        EXPECT_EQ(soldier->flags & DCB_ON_FLOOR, c.onFloor) << c.floors;
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(soldier->floorContacts[i], c.rooms[i]) << c.floors << " " << i;
        uint32_t rooms[4];
        int32_t count = -1;
        // The query by position must give the same rooms as the search that writes to the soldier,
        // together with a count that also stops at four.
        obj_FloorContactsAt(&soldier->pos, rooms, &count);
        EXPECT_EQ(count, c.floors < 4 ? c.floors : 4);
        EXPECT_EQ(std::memcmp(rooms, c.rooms, sizeof rooms), 0);
        // Freed before the next round clears the models, as the house must not be tested with a
        // pointer to a destroyed model.
        dcb_FreeSlot(house);
    }
}

// Room words go by a hull's number among all the floor hulls, not among those touched. Sixteen
// hulls at x = 50 use up the words, so the seventeenth, under the soldier, marks him as on a floor
// but has no room to give.
TEST_F(FloorTest, OnlyTheFirstSixteenFloorHullsHaveRoomWords) {
    std::vector<TestHull> hulls;
    for (int32_t i = 0; i < 16; ++i) hulls.push_back(hull_Box(kHullFloor, 50 * kUnit, 0, 0, kUnit, kUnit, kUnit, 4));
    hulls.push_back(hull_Box(kHullFloor, 0, 0, 0, kUnit, kUnit, kUnit, 4));
    HullModel model(HullGroups{hulls});
    Thing(kDecorationSlot, building, &model, FixVec{0, 0, 0});
    DCB* soldier = Person(kPeopleSlot, FixVec{0, 0, 0});
    obj_FindSupport(soldier);
    EXPECT_EQ(soldier->flags & DCB_ON_FLOOR, DCB_ON_FLOOR);
    EXPECT_EQ(soldier->floorContacts[0], 0u);
}

// Two houses share the origin. When the object asking is itself a building, the search takes one
// word from its own hulls, skips the neighbour and leaves the floor flag alone.
TEST_F(FloorTest, ABuildingTakesItsOwnFirstRoomAndOthersArePassedBy) {
    DCB* house = House(2, 4);
    House(2, 4, kDecorationSlot + 1);
    obj_FindSupport(house);
    EXPECT_EQ(house->floorContacts[0], 100u);
    EXPECT_EQ(house->floorContacts[1], 0u);
    EXPECT_EQ(house->flags & DCB_ON_FLOOR, 0u);
}

TEST_F(FloorTest, TheLocalPlayersSurfaceWordTakesTheFloorsBits) {
    House(1, 4);
    DCB* player = Person(kPeopleSlot, FixVec{0, 0, 0}, DCB_PLAYER);
    player_LocalObject = player;
    // Bits 0x3E are rewritten on every search and 0x40 lies outside them. The floor puts back 0x2,
    // which makes 0x42.
    player_SurfaceWord = 0x3E | 0x40;
    obj_FindSupport(player);
    EXPECT_EQ(player_SurfaceWord, 0x40u | 0x2u);
    // The pointer is global and would otherwise still name this test's record in later tests.
    player_LocalObject = nullptr;
}

// Index 0 is the upper sphere and 1 the lower, whose centre lies at the low offset. The expected
// upper height is low - low / 16 + r1 + 0x1000: for the first row 0x8000 - 0x800 + 0xA800 + 0x1000
// = 0x13000.
TEST_F(HullTest, TheBodySpheresFollowTheLowAndHighOffsets) {
    const struct {
        // Only the last row gives a lean; the others take the default 0. Its quarter turn adds
        // (0x1C000 - 0x8000) x 3 / 8 = 0x7800 to r1, and the upper centre rises by the same
        // amount. On a ladder both radii are 0x6000.
        int32_t low, high;
        uint32_t flags;
        int32_t r1, r2, upper, lower;
        int32_t lean = 0;
    } cases[] = {
        {0x8000, 0x1C000, 0, 0xA800, 0x4000, 0x13000, 0x8000},
        {0x4000, 0x8000, 0, 0x9800, 0x1800, 0x4000 - 0x400 + 0x9800 + 0x1000, 0x4000},
        {0x8000, 0x1C000, DCB_LADDER, 0x6000, 0x6000, 0x8000 - 0x800 + 0x6000 + 0x1000, 0x8000},
        // Leaning a quarter turn: r1 grows by (H - L) x 3 / 8.
        {0x8000, 0x1C000, 0, 0xA800 + 0x7800, 0x4000, 0x13000 + 0x7800, 0x8000, 0x40000000},
    };
    for (const auto& c : cases) {
        DCB* p = Person(kPeopleSlot, FixVec{5, 6, 7 * kUnit}, c.flags);
        p->lean = c.lean;
        FixVec centres[2];
        int32_t radii[2];
        obj_BodySpheres(p, c.low, c.high, centres, radii);
        EXPECT_EQ(radii[0], c.r1) << c.low;
        EXPECT_EQ(radii[1], c.r2) << c.low;
        EXPECT_EQ(centres[0].z, 7 * kUnit + c.upper) << c.low;
        EXPECT_EQ(centres[1].z, 7 * kUnit + c.lower) << c.low;
        EXPECT_EQ(centres[0].x, 5);
        EXPECT_EQ(centres[1].y, 6);
    }
}

TEST_F(HullTest, APersonIsPushedOutOfAWallButNotDownOutOfAFloor) {
    // A wall whose +x face is at x = 0, the person's spheres 0.2 into it;
    // then a slab whose top is 0.1 above the lower sphere's bottom.
    HullModel wall(HullGroups{{hull_Box(kHullConvex, -kUnit, 0, kUnit, kUnit, 4 * kUnit, 4 * kUnit)}});
    // The half height puts the slab's top at 0x4000 + 0x1999. The lower sphere, centred at 0x8000
    // with radius 0x4000, ends at 0x4000, so it sinks in by 0x1999.
    HullModel slab(HullGroups{{hull_Box(kHullConvex, 0, 0, -kUnit, 4 * kUnit, 4 * kUnit, kUnit + 0x8000 - 0x4000 + 0x1999)}});
    const struct {
        HullModel* model;
        int32_t pushed;
    } cases[] = {{&wall, 1}, {&slab, 0}};
    for (const auto& c : cases) {
        DCB* thing = Thing(kItemSlot, crate, c.model, FixVec{0, 0, 0});
        // With a lower radius of 0x4000 the sphere's left edge is at -0x3333, 0.2 behind the
        // wall's face at x = 0.
        DCB* p = Person(kPeopleSlot, FixVec{-0x3333 + 0x4000, 0, 0});
        Near(p, {thing});
        const FixVec before = p->pos;
        obj_CollidePerson(p, 0x8000, 0x1C000);
        EXPECT_EQ(p->pos.x != before.x, c.pushed != 0);
        // The height must stay the same in both rows: the collision moves a person sideways, and a
        // floor under his spheres does not lift him here.
        EXPECT_EQ(p->pos.z, before.z);
        if (c.pushed) {
            EXPECT_GT(p->pos.x, before.x);
        }
    }
}

// The crate's hull is of a solid kind, so without the power-up attribute it would push. The
// position must not change for a player or for a soldier.
TEST_F(HullTest, PowerupsAreTakenByPlayersAndFlagsRunTheirRulesWithoutAPush) {
    auto model = UnitBox();
    crate->attributes = ITEMDEF_POWERUP;
    // Slot 0 is the person and 256 the first item slot. A null call means that nothing may be
    // logged.
    const struct {
        uint32_t flags;
        const char* call;
    } cases[] = {{DCB_PLAYER, "powerup_Pickup(0,256)"}, {0, nullptr}};
    for (const auto& c : cases) {
        fake_ResetLog();
        DCB* thing = Thing(kItemSlot, crate, model.get(), FixVec{0, 0, 0});
        // Half a unit down cancels the low offset of 0x8000, so the lower sphere's centre is level
        // with the box's centre. Several tests below use the same spot to make sure of contact.
        DCB* p = Person(kPeopleSlot, FixVec{0x8000, 0, -0x8000}, c.flags);
        Near(p, {thing});
        obj_CollidePerson(p, 0x8000, 0x1C000);
        EXPECT_EQ(p->pos.x, 0x8000);
        if (c.call != nullptr) {
            ASSERT_EQ(fake_Log.count, 1);
            EXPECT_STREQ(fake_Log.call[0], c.call);
        } else {
            EXPECT_EQ(fake_Log.count, 0);
        }
    }
}

// One call takes the amount once, 1, 6 or 50 points, although both body spheres are in the hull.
// Off the host the points stay, since the authority decides on damage.
TEST_F(HullTest, HurtingHullsTakeHitPointsOnTheAuthorityOnly) {
    const struct {
        uint32_t kind;
        int32_t host;
        int16_t left;
    } cases[] = {{kHullHurt1, 1, 99}, {kHullHurt6, 1, 94}, {kHullHurt50, 1, 50}, {kHullHurt50, 0, 100}};
    for (const auto& c : cases) {
        mp_IsHost = c.host;
        auto model = UnitBox(c.kind);
        DCB* thing = Thing(kItemSlot, crate, model.get(), FixVec{0, 0, 0});
        DCB* p = Person(kPeopleSlot, FixVec{0x8000, 0, -0x8000});
        Near(p, {thing});
        obj_CollidePerson(p, 0x8000, 0x1C000);
        EXPECT_EQ(p->hitPoints, c.left) << c.kind << " host " << c.host;
    }
}

// A request needs all three conditions: no start delay left, no overlay and a living person. Each
// of the last three rows breaks just one of them.
TEST_F(HullTest, ACaptureZoneFilesARequestOutsideTheStartDelayAndTheOverlay) {
    const struct {
        int32_t delay, overlay, hitPoints;
        int32_t requested;
    } cases[] = {{0, 0, 100, 1}, {5, 0, 100, 0}, {0, 1, 100, 0}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        fake_ResetLog();
        session_Fake.startDelayLeft = c.delay;
        overlay_LastFlag = c.overlay;
        auto model = UnitBox(kHullCapture);
        DCB* zone = Thing(kItemSlot, crate, model.get(), FixVec{0, 0, 0});
        DCB* p = Person(kPeopleSlot, FixVec{0x8000, 0, -0x8000});
        // Set after placement, because the helper gives every person 100 points. The team of 2 has
        // to appear in the request, behind the zone's slot 256.
        p->hitPoints = static_cast<int16_t>(c.hitPoints);
        p->team = 2;
        Near(p, {zone});
        obj_CollidePerson(p, 0x8000, 0x1C000);
        EXPECT_EQ(fake_Log.count, c.requested) << c.delay << c.overlay << c.hitPoints;
        if (c.requested) {
            EXPECT_STREQ(fake_Log.call[0], "mp_RequestCapture(256,2,0)");
        }
    }
    // This flag is global, and a leftover 1 would block captures in later tests.
    overlay_LastFlag = 0;
}

int32_t g_toggles = 0;
// Stands in for an object's classThink and counts the door message with argument 0, so other
// messages to the object do not disturb the result.
void CountToggle(DCB*, int32_t code, int32_t argument) {
    if (code == kObjMsgToggleDoors && argument == 0) ++g_toggles;
}

// One pass sets the mark's flag, drops a ladder flag left from an earlier step and sends a single
// toggle, even though two spheres lie in the door hull.
TEST_F(HullTest, MarksFloorsAndDoorsSetTheirFlagsAndMessages) {
    HullModel model(HullGroups{{hull_Box(kHullMark6, 0, 0, 0, kUnit, kUnit, kUnit),
                      hull_Box(kHullDoor, 0, 0, 0, kUnit, kUnit, kUnit)}});
    DCB* thing = Thing(kItemSlot, crate, &model, FixVec{0, 0, 0});
    thing->classThink = CountToggle;
    g_toggles = 0;
    DCB* p = Person(kPeopleSlot, FixVec{0x8000, 0, -0x8000}, DCB_LADDER);
    Near(p, {thing});
    obj_CollidePerson(p, 0x8000, 0x1C000);
    EXPECT_EQ(p->flags & DCB_HULL6, DCB_HULL6);
    EXPECT_EQ(p->flags & DCB_LADDER, 0u);  // no ladder touched this step
    EXPECT_EQ(g_toggles, 1);
}

TEST_F(HullTest, ASoldierWithLaddersAttachesAndClimbs) {
    auto model = UnitBox(kHullLadder);
    DCB* ladder = Thing(kItemSlot, crate, model.get(), FixVec{0, 0, 0});
    DCB* p = Person(kPeopleSlot, FixVec{0x8000, 0, -0x8000});
    PersonExt ext{};
    ext.aiFlags = PEXT_LADDERS;
    p->person = &ext;
    Near(p, {ladder});
    obj_CollidePerson(p, 0x8000, 0x1C000);
    EXPECT_EQ(p->flags & DCB_LADDER, DCB_LADDER);
    EXPECT_EQ(p->pos.x, kUnit / 4);  // the ladder point
    EXPECT_EQ(p->pos.z, -0x8000 + kUnit / 4);  // the top is above him: up by 0.25
    // Without the ladder bit a soldier passes the ladder by.
    p->flags |= DCB_DEAD;
    // The first soldier is marked dead beforehand, so that the two do not push each other apart
    // and change the x that is compared below.
    DCB* q = Person(kPeopleSlot + 1, FixVec{0x8000, 0, -0x8000});
    Near(q, {ladder});
    obj_CollidePerson(q, 0x8000, 0x1C000);
    EXPECT_EQ(q->flags & DCB_LADDER, 0u);
    EXPECT_EQ(q->pos.x, 0x8000);
    // The extension is a local variable, so the record must let go of it before the test returns.
    p->person = nullptr;
}

// He already has the ladder flag, so this is the later step: no jump onto the point and no change
// of height, but a turn to the ladder and a slow drift toward it.
TEST_F(HullTest, ASoldierOnALadderTakesItsHeadingAndClimbsTowardItsPoint) {
    auto model = UnitBox(kHullLadder);
    DCB* ladder = Thing(kItemSlot, crate, model.get(), FixVec{0, 0, 0});
    DCB* p = Person(kPeopleSlot, FixVec{0x8000, 0, -0x8000}, DCB_LADDER);
    PersonExt ext{};
    ext.aiFlags = PEXT_LADDERS;
    p->person = &ext;
    p->animState = 33;
    Near(p, {ladder});
    obj_CollidePerson(p, 0x8000, 0x1C000);
    EXPECT_EQ(p->flags & DCB_LADDER, DCB_LADDER);
    // Body, wanted and look angles must all take the heading, a half turn here, not just the yaw.
    for (const BinAngle a : {p->yaw, p->bodyYaw(), p->wantedYaw, p->kind.person.lookYaw}) EXPECT_EQ(a, 0x80000000u);
    // 1/16 along the heading (-x), then a 64th of the way to the point
    // (0.25, 0), rounded: 0x7000 + (0x4000 - 0x7000 + 32) >> 6.
    EXPECT_EQ(p->pos.x, 0x7000 - 192);
    EXPECT_EQ(p->pos.y, 0);
    EXPECT_EQ(p->pos.z, -0x8000);  // already on it: no step on or off
    p->person = nullptr;
}

// No near list is set in this test, so the separation finds the other people by itself. The person
// passed in is moved away from those he overlaps.
TEST_F(HullTest, OverlappingPeopleAreMovedApartByAQuarterOfTheOverlap) {
    // Radii 1.0: R = 0.6 (39,321); 0.25 apart horizontally, each moves
    // (39,321 - 16,384) / 4 = 5,734 away from the other.
    DCB* a = Person(kPeopleSlot, FixVec{0, 0, 0});
    DCB* b = Person(kPeopleSlot + 1, FixVec{0x4000, 0, 0});
    obj_CollidePerson(a, 0, 0x1C000);
    EXPECT_EQ(a->pos.x, -5734);
    EXPECT_EQ(a->pos.y, 0);
    // A dead person, or one out of reach, is not moved away from.
    b->flags |= DCB_DEAD;
    // Back at the start point, so the dead neighbour is at the same overlapping distance that
    // caused the move before.
    a->pos = FixVec{0, 0, 0};
    obj_CollidePerson(a, 0, 0x1C000);
    EXPECT_EQ(a->pos.x, 0);
    // Three in a row part: the outer ones move outward.
    b->flags = 0;
    b->pos = FixVec{0x4000, 0, 0};
    DCB* c = Person(kPeopleSlot + 2, FixVec{-0x4000, 0, 0});
    // The outer two are only 0x8000 apart, less than 39,321, so they overlap each other as well as
    // the one in the middle. All these pushes point outward, which is why the test checks
    // directions and not amounts.
    obj_CollidePerson(b, 0, 0x1C000);
    obj_CollidePerson(c, 0, 0x1C000);
    EXPECT_GT(b->pos.x, 0x4000);
    EXPECT_LT(c->pos.x, -0x4000);
}

// The result is the height of the person's position over whatever carries him. His z is 1.0 +
// 0x3000: over bare terrain the whole value comes back, and over the deck, whose top is at 1.0,
// just 0x3000.
TEST_F(HullTest, TheHeightAboveGroundIsTakenFromTheTerrainOrASupport) {
    HullModel deck(HullGroups{{hull_Box(kHullConvex, 0, 0, 0, 4 * kUnit, 4 * kUnit, kUnit)}});
    DCB* thing = Thing(kItemSlot, crate, &deck, FixVec{0, 0, 0});
    DCB* p = Person(kPeopleSlot, FixVec{0, 0, kUnit + 0x3000});
    // Without a near list: the terrain (none loaded: 0).
    EXPECT_EQ(obj_CollidePerson(p, 0x8000, 0x1C000), kUnit + 0x3000);
    Near(p, {thing});
    EXPECT_EQ(obj_CollidePerson(p, 0x8000, 0x1C000), 0x3000);
    // The support is stored as a reference that has to be resolved, not as a plain pointer.
    EXPECT_EQ(dcb_Resolve(p->support), thing);
}

// The hit comes from x = -10, so it travels along +x. A person facing that way is struck from
// behind and gets 36, one facing the attacker 48. Hits from his own group shrink to 1 and 2, and a
// player gets 1 even from another group.
TEST_F(HullTest, KnockBackTimersFollowTheSideTheHitCameFrom) {
    const struct {
        BinAngle yaw;
        int16_t group;
        uint32_t flags;
        int32_t timer;
    } cases[] = {
        {0, 2, 0, 36},           // from -x toward +x: within a quarter turn of yaw 0
        {0x80000000u, 2, 0, 48},  // facing the other way
        {0, 1, 0, 1},            // the attacker's own group: f x 2 / 4
        {0x80000000u, 1, 0, 2},
        {0, 2, DCB_PLAYER, 1},
    };
    for (const auto& c : cases) {
        DCB* p = Person(kPeopleSlot, FixVec{0, 0, 0}, c.flags);
        p->group = 1;
        p->yaw = c.yaw;
        DCB* attacker = Person(kPeopleSlot + 1, FixVec{-10 * kUnit, 0, 0});
        attacker->group = c.group;
        obj_KnockBack(p, 7, 0, -10 * kUnit, 0, 0, attacker);
        EXPECT_EQ(p->timer, c.timer) << c.yaw << " " << c.group;
        // The second argument is stored as it is in burnState, whatever the timer becomes.
        EXPECT_EQ(p->kind.person.burnState, 7);
    }
}

// The attack point is on the -x side, so the added speed is along +x, with nothing in y.
TEST_F(HullTest, KnockBackKindsAddTheirSpeeds) {
    const struct {
        // Dead people get half of the speed for kind 1, 4608 of 9216, and a quarter for kind 2,
        // 2304. A person who already moves is left alone: upward speed stops kinds 1 and 4, and
        // sideways speed stops kind 2, so repeated hits do not pile up.
        int32_t kind;
        uint32_t flags;
        FixVec start, end;
    } cases[] = {
        {1, 0, {0, 0, 0}, {9216, 0, 5120}},
        {1, DCB_DEAD, {0, 0, 0}, {4608, 0, 2560}},
        {1, 0, {0, 0, 4096}, {0, 0, 4096}},
        {2, 0, {0, 0, 0}, {9216, 0, 0}},
        {2, DCB_DEAD, {0, 0, 0}, {2304, 0, 0}},
        {2, 0, {4000, 100, 0}, {4000, 100, 0}},
        {3, 0, {0, 0, 0}, {1024, 0, 1024}},
        {4, 0, {0, 0, 0}, {1024, 0, 1024}},
        {4, 0, {0, 0, 5000}, {0, 0, 5000}},
    };
    for (const auto& c : cases) {
        DCB* p = Person(kPeopleSlot, FixVec{0, 0, 0}, c.flags);
        p->velocity = c.start;
        obj_KnockBack(p, 0, c.kind, -10 * kUnit, 0, 0, nullptr);
        EXPECT_EQ(p->velocity.x, c.end.x) << c.kind << " " << c.flags;
        EXPECT_EQ(p->velocity.y, c.end.y) << c.kind << " " << c.flags;
        EXPECT_EQ(p->velocity.z, c.end.z) << c.kind << " " << c.flags;
        EXPECT_EQ(p->timer, 0);
    }
    // A person held by its controller is not moved.
    DCB* p = Person(kPeopleSlot, FixVec{0, 0, 0});
    PersonExt ext{};
    // With the holding bit set, even kind 1, which gives 9216 to a free person, must leave the
    // speed at 0.
    ext.aiFlags = PEXT_HOLDING;
    p->person = &ext;
    obj_KnockBack(p, 0, 1, -10 * kUnit, 0, 0, nullptr);
    EXPECT_EQ(p->velocity.x, 0);
    p->person = nullptr;
}

// The flash and the shake amount are the same in every row; the strength depends on the facing and
// on the attacker's group. The team is 1 for both people throughout, so it cannot be what makes
// the difference.
TEST_F(HullTest, AHitOnTheLocalPlayerFlashesAndShakesTheScreen) {
    // These are whole-number divisions: 24576 / 232 and 32768 / 310 both give 105, while a hit
    // from the own group gives 32768 / 93 = 352.
    const struct {
        BinAngle yaw;
        int32_t own;
        int32_t strength;
    } cases[] = {{0, 0, 24576 / 232}, {0x80000000u, 0, 32768 / 310}, {0, 1, 32768 / 93}};
    for (const auto& c : cases) {
        DCB* p = Person(kPeopleSlot, FixVec{0, 0, 0}, DCB_PLAYER);
        p->yaw = c.yaw;
        p->group = 1;
        p->team = 1;
        player_LocalObject = p;
        hud_FlashLevel = 0;
        DCB* attacker = Person(kPeopleSlot + 1, FixVec{-kUnit, 0, 0});
        attacker->group = static_cast<int16_t>(c.own ? 1 : 2);
        attacker->team = 1;
        obj_KnockBack(p, 0, 3, -kUnit, 0, 0, attacker);
        EXPECT_EQ(hud_FlashLevel, 255);
        EXPECT_EQ(hud_ShakeAmount, 40960);
        EXPECT_EQ(hud_ShakeStrength, c.strength) << c.yaw << " " << c.own;
    }
    player_LocalObject = nullptr;
}

// The limits are tested before adding, not after. An alert below 2 gains 2, so 1 becomes 3, and a
// threat below 25 gains 10, so 24 becomes 34. Values at or above the limit stay as they are.
TEST_F(HullTest, AHitRaisesTheAlertAndTheThreatToTheirLimits) {
    const struct {
        int32_t alert, threat;
        int32_t alertAfter, threatAfter;
    } cases[] = {{0, 0, 2, 10}, {1, 20, 3, 30}, {2, 25, 2, 25}, {5, 24, 5, 34}};
    for (const auto& c : cases) {
        DCB* p = Person(kPeopleSlot, FixVec{0, 0, 0});
        DCB* attacker = Person(kPeopleSlot + 1, FixVec{kUnit, 0, 0});
        p->kind.person.alertTime = c.alert;
        p->kind.person.threat = c.threat;
        obj_HitReaction(p, 0, attacker);
        EXPECT_EQ(p->kind.person.alertTime, c.alertAfter);
        EXPECT_EQ(p->kind.person.threat, c.threatAfter);
        EXPECT_EQ(p->kind.person.lastAttacker, attacker);
        // A hit with the person as his own attacker must not replace the attacker remembered from
        // before.
        obj_HitReaction(p, 0, p);  // its own hit changes nothing
        EXPECT_EQ(p->kind.person.lastAttacker, attacker);
    }
    DCB* p = Person(kPeopleSlot, FixVec{0, 0, 0}, DCB_PLAYER);
    player_LocalObject = p;
    // Physics value 3 raises the flash to at least 128 and does not lower a stronger one, so 200
    // stays. Value 1 does not flash. The attacker may be null here.
    const struct {
        int32_t physics, before, after;
    } flashes[] = {{3, 0, 128}, {3, 200, 200}, {1, 0, 0}};
    for (const auto& f : flashes) {
        hud_FlashLevel = f.before;
        obj_HitReaction(p, f.physics, nullptr);
        EXPECT_EQ(hud_FlashLevel, f.after) << f.physics << " " << f.before;
    }
    player_LocalObject = nullptr;
}

}  // namespace

// The object block, record look-ups, converters and generations.
#include <cstdint>
#include <vector>

#include "runtime/sys_clock.h"
#include "world_fake_fixture.h"

namespace {

// Exercises the single block that holds people, items, decorations, markers and waypoints back to
// back, and the ways of naming a record in it: slot, record number, person number, id and DcbRef.
// A slot counts through the whole block, so the kFirst constants add up the capacities of the
// arrays in front. The first test swaps in a clock it can set, because the block's start offset
// comes from the tick count. The other tests use the block without allocating it, so the fixture
// must have done that before the body runs.
uint32_t s_ticks = 0;
uint32_t test_Ticks() { return s_ticks; }
void test_Sleep(uint32_t) {}
const SysClock kTestClock = {test_Ticks, test_Sleep};

constexpr int32_t kFirstItem = kDcbPeople;
constexpr int32_t kFirstDecoration = kFirstItem + kDcbItems;
constexpr int32_t kFirstMarker = kFirstDecoration + kDcbDecorations;
constexpr int32_t kFirstWaypoint = kFirstMarker + kDcbMarkers;

using DcbArrays = WorldTest;

TEST_F(DcbArrays, TheBlockStartsAtAMultipleOfEightFromTheTickCountAndHoldsTheArraysInOrder) {
    // The clock has to be in place before dcb_AllocArrays runs, since the allocation takes its
    // offset from the ticks.
    const SysClock* saved = sys_SetClock(&kTestClock);
    std::vector<int32_t> offsets;
    for (uint32_t ticks : {0u, 4u, 60u, 64u, 0xFFFFFFFFu}) {
        s_ticks = ticks;
        dcb_AllocArrays();
        offsets.push_back(dcb_GetStartOffset());
        EXPECT_EQ(dcb_Items, dcb_People + kDcbPeople);
        EXPECT_EQ(dcb_Decorations, dcb_Items + kDcbItems);
        EXPECT_EQ(dcb_Markers, dcb_Decorations + kDcbDecorations);
        EXPECT_EQ(dcb_Waypoints, dcb_Markers + kDcbMarkers);
        // Reads the last record of the last array, so the block must still have room for all its
        // records behind the largest start offset.
        EXPECT_EQ(dcb_Waypoints[kDcbWaypoints - 1].defIndex, 0u);
    }
    // The loop above checks with EXPECT, which does not return, so the saved clock goes back even
    // when a check has failed.
    sys_SetClock(saved);
    // The offsets fit the low six bits of the ticks with the bottom two dropped, then doubled: 60
    // gives 120, 64 wraps to 0, and all ones leaves 60 and so 120 again.
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 8, 120, 0, 120}));
    dcb_FreeArrays();
    EXPECT_EQ(dcb_People, nullptr);
    EXPECT_EQ(dcb_Waypoints, nullptr);
    EXPECT_EQ(dcb_GetStartOffset(), -1);
    // Without a block nothing is found and every pointer is none.
    EXPECT_EQ(dcb_FindById(0), nullptr);
    EXPECT_EQ(dcb_FromRecordNumber(1), nullptr);
    EXPECT_EQ(dcb_IndexToPerson(1), nullptr);
}

TEST_F(DcbArrays, FindByIdSearchesEveryArrayOverItsCapacityAndSkipsRecordsWithoutADefinition) {
    ItemDef* def = Define(1, 4000);
    DCB* orphan = dcb_FromIndex(3);
    orphan->objectId = 77;  // no definition: never found
    DCB* marker = Place(kFirstMarker + 700, def, 77);
    EXPECT_EQ(dcb_FindById(77), marker);
    // Two records with a definition now share id 77. The person wins although the marker was
    // placed first, because people are searched before markers.
    DCB* person = Place(200, def, 77);
    EXPECT_EQ(dcb_FindById(77), person);
    DCB* waypoint = Place(kFirstWaypoint + 127, def, 0);
    EXPECT_EQ(dcb_FindById(0), waypoint);  // 0 is an id like any other
    EXPECT_EQ(dcb_FindById(78), nullptr);
}

TEST_F(DcbArrays, PointerTestsCompareWithoutReading) {
    const auto* raw = reinterpret_cast<const uint8_t*>(dcb_People);
    const uint8_t outside = 0;
    struct Case {
        const void* p;
        int32_t object;
    } cases[] = {
        {dcb_People, 1},
        {dcb_Items + kDcbItems - 1, 1},
        {dcb_Decorations + 5, 1},
        {dcb_Markers, 0},
        {dcb_Waypoints + 3, 0},
        {raw + 8, 0},  // inside the first record
        {raw - sizeof(DCB), 0},
        {dcb_Waypoints + kDcbWaypoints, 0},  // one past the block
        {&outside, 0},
        {nullptr, 0},
    };
    // An object pointer must be the exact start of a record in people, items or decorations.
    // Markers and waypoints lie in the same block but answer 0.
    for (const Case& c : cases) EXPECT_EQ(dcb_IsObjectPointer(c.p), c.object) << c.p;
    ItemDef* def = Define(1, 4000);
    Place(kFirstMarker, def, 1);
    EXPECT_EQ(dcb_IsLive(dcb_Markers), 1);
    EXPECT_EQ(dcb_IsLive(dcb_Markers + 1), 0);  // no definition
    // Four bytes into the marker that was just found live: lying inside a live record is not
    // enough, the address must be its start.
    EXPECT_EQ(dcb_IsLive(raw + kFirstMarker * sizeof(DCB) + 4), 0);
    EXPECT_EQ(dcb_IsLive(&outside), 0);
}

TEST_F(DcbArrays, EachRecordNumberFormConvertsBothWaysAndBadValuesAreNone) {
    for (int32_t slot : {0, 255, 256, kFirstDecoration, kFirstMarker, kDcbTotal - 1}) {
        DCB* d = dcb_FromIndex(slot);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(dcb_GetIndex(d), slot);
        EXPECT_EQ(dcb_GetRecordNumber(d), static_cast<uint32_t>(slot) + 1);
        EXPECT_EQ(dcb_FromRecordNumber(static_cast<uint32_t>(slot) + 1), d);
        // For people the person number equals the record number, slot plus one. Slots from
        // kDcbPeople up have no person number and give 0.
        EXPECT_EQ(dcb_PersonToIndex(d), slot < kDcbPeople ? slot + 1 : 0);
    }
    for (int32_t i = 1; i <= kDcbPeople; ++i) EXPECT_EQ(dcb_PersonToIndex(dcb_IndexToPerson(i)), i);
    const DCB* middle = reinterpret_cast<const DCB*>(reinterpret_cast<const uint8_t*>(dcb_Items) + 4);
    // The two converters report a miss differently: 0 is a valid slot, so the index uses -1, while
    // record numbers start at 1 and leave 0 free for none.
    EXPECT_EQ(dcb_GetIndex(middle), -1);
    EXPECT_EQ(dcb_GetRecordNumber(middle), 0u);
    EXPECT_EQ(dcb_GetRecordNumber(nullptr), 0u);
    EXPECT_EQ(dcb_PersonToIndex(nullptr), 0);
    EXPECT_EQ(dcb_FromRecordNumber(0), nullptr);
    EXPECT_EQ(dcb_FromRecordNumber(kDcbTotal + 1), nullptr);
    EXPECT_EQ(dcb_FromRecordNumber(0xFFFFFFFFu), nullptr);
    for (int32_t bad : {0, -1, kDcbPeople + 1, INT32_MIN}) EXPECT_EQ(dcb_IndexToPerson(bad), nullptr) << bad;
    for (int32_t bad : {-1, kDcbTotal, INT32_MAX}) EXPECT_EQ(dcb_FromIndex(bad), nullptr) << bad;
}

TEST_F(DcbArrays, ARefGoesStaleOnceItsSlotIsFreedOrTheWorldIsReset) {
    ItemDef* def = Define(1, 4000);
    DCB* a = Place(kFirstItem + 4, def, 10);
    DCB* b = Place(kFirstItem + 5, def, 11);
    const DcbRef ra = dcb_MakeRef(a);
    const DcbRef rb = dcb_MakeRef(b);
    EXPECT_EQ(dcb_Resolve(ra), a);
    dcb_FreeSlot(a);
    EXPECT_EQ(a->defIndex, 0u);
    EXPECT_EQ(a->def, nullptr);
    EXPECT_EQ(a->playerIndex, -1);
    // The freed slot remembers its own record number, which is the slot plus one.
    EXPECT_EQ(a->freedIndex, static_cast<uint32_t>(kFirstItem + 4 + 1));
    EXPECT_EQ(dcb_Resolve(ra), nullptr);
    // Refilling the slot does not bring the old ref back; a new ref works.
    Place(kFirstItem + 4, def, 12);
    EXPECT_EQ(dcb_Resolve(ra), nullptr);
    EXPECT_EQ(dcb_Resolve(dcb_MakeRef(a)), a);
    EXPECT_EQ(dcb_Resolve(rb), b);
    dcb_AdvanceGenerations();
    // b was never freed, yet its ref dies here: advancing the generations also turns refs to
    // occupied slots stale.
    EXPECT_EQ(dcb_Resolve(rb), nullptr);
    EXPECT_EQ(dcb_Resolve(dcb_MakeRef(nullptr)), nullptr);
    // A ref whose pointer is one byte off a record start resolves to none.
    EXPECT_EQ(dcb_Resolve(DcbRef{reinterpret_cast<DCB*>(reinterpret_cast<uint8_t*>(b) + 1), 0}), nullptr);
}

TEST_F(DcbArrays, MotionResetAndTheChangedMark) {
    DCB* d = dcb_FromIndex(kFirstItem);
    d->pos = {1, 2, 3};
    d->yaw = 4;
    d->pitch = 5;
    d->roll = 6;
    d->velocity = {7, 8, 9};
    d->spin[0] = d->spin[1] = d->spin[2] = 10;
    d->prevPose = {{11, 12, 13}, 14, 15, 16};
    dcb_ResetMotion(d);
    // The OR of the three words is zero only when each of them is zero.
    EXPECT_EQ(d->velocity.x | d->velocity.y | d->velocity.z, 0);
    EXPECT_EQ(d->spin[0] | d->spin[1] | d->spin[2], 0u);
    const int32_t* rest = d->kind.vehicle.restPose;
    // The rest pose takes the position and then yaw, pitch and roll as six consecutive words.
    EXPECT_EQ(std::vector<int32_t>(rest, rest + 6), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(d->prevPose.pos.x | d->prevPose.pos.y | d->prevPose.pos.z, 0);
    // Only the position of prevPose is cleared. Its angles must stay, since they are also the
    // storage behind bodyYaw, tiltPitch and kick.
    EXPECT_EQ(d->prevPose.yaw, 14u);
    dcb_MarkChanged(d);
    EXPECT_EQ(d->changed, 1);
    dcb_ClearChanged(d);
    EXPECT_EQ(d->changed, 0);
    dcb_MarkChanged(nullptr);
    dcb_ClearChanged(nullptr);
    dcb_ResetMotion(nullptr);
}

TEST_F(DcbArrays, ReusedWordsReadTheStorageTheyShare) {
    DCB* d = dcb_FromIndex(0);
    d->bodyYaw() = 0x11;
    d->tiltPitch() = 0x22;
    d->kick() = 0x33;
    EXPECT_EQ(d->prevPose.yaw, 0x11u);
    EXPECT_EQ(d->prevPose.pitch, 0x22u);
    EXPECT_EQ(d->prevPose.roll, 0x33u);
    d->setStepZ(-4);
    // The step is signed but lives in an unsigned spin word, so -4 is stored as its two's
    // complement and must come back as -4.
    EXPECT_EQ(d->spin[2], 0xFFFFFFFCu);
    EXPECT_EQ(d->stepZ(), -4);
    d->upfxFlags() = 5;
    EXPECT_EQ(d->containerSlot, 5);
    d->jumpLatch() = 1;
    EXPECT_EQ(d->wantedYaw, 1u);
    d->crosshairObject() = d;
    EXPECT_EQ(d->kind.person.dragLink, d);
}

TEST_F(DcbArrays, TheWorldsProcessResetFreesTheBlockAndClearsTheDoorRecords) {
    // The last element of each array is the one dirtied, so a reset that stopped short of the end
    // would show.
    door_Records[kDoorRecords - 1].state = 2;
    ctrlreg_Values[kCtrlRegCount - 1] = 5;
    world_Reset();
    EXPECT_EQ(dcb_People, nullptr);
    EXPECT_EQ(door_Records[kDoorRecords - 1].state, 0u);
    EXPECT_EQ(ctrlreg_Values[kCtrlRegCount - 1], 0);
}

}  // namespace

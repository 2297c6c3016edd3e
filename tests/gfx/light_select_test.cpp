// Choosing lights for something drawn, on the null executor: gathering for a
// box, selecting for an object, the owner context and the per-segment
// enabling.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "light_fixture.h"

namespace {

using lighttest::kUnit;
using lighttest::LightTest;
using lighttest::SlotOn;
using lighttest::Units;

// The box is two units wide and centred on the origin, so in these tests a light's distance from
// the box's centre is simply the length of its position vector.
const FixVec kBoxMin = Units(-1, -1, -1);
const FixVec kBoxMax = Units(1, 1, 1);

// Reads the table's own list over its full length rather than the count a gather reports, so
// entries past the caller's maximum show too. The mask drops bit 15 of the handle and leaves the
// slot index.
std::vector<uint32_t> Listed() {
    std::vector<uint32_t> v;
    for (int32_t i = 0; i < light_Table.listLength; ++i) v.push_back(light_Table.list[i] & 0x7FFF);
    return v;
}

TEST_F(LightTest, AnOffLightIsNotGatheredUntilItsIntensityRises) {
    const LightHandle h = At(2, 0, 0);
    int32_t count = -1;
    // An intensity this low sets LIGHT_OFF but leaves the light in its slot, so the same handle
    // works again once the intensity is raised.
    light_SetIntensity(h, 0.0005f);
    EXPECT_NE(light_Table.slots[0].flags & LIGHT_OFF, 0u);
    light_GatherForBox(&kBoxMin, &kBoxMax, &count, 4);
    EXPECT_EQ(count, 0);
    light_SetIntensity(h, 0.5f);
    const LightHandle* list = light_GatherForBox(&kBoxMin, &kBoxMax, &count, 4);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], h);
}

// The order by distance has to be stable: slots 1 and 3 at distance 3 come first, then 0, 2 and 4
// at distance 5, in slot order within a tie.
TEST_F(LightTest, LightsAtEqualDistancesKeepTheirSlotOrder) {
    At(0, 5, 0);   // 5
    At(3, 0, 0);   // 3
    At(0, -5, 0);  // 5
    At(0, 0, 3);   // 3
    At(-5, 0, 0);  // 5
    int32_t count = 0;
    light_GatherForBox(&kBoxMin, &kBoxMax, &count, 4);
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{1, 3, 0, 2, 4}));
}

TEST_F(LightTest, BoxesTouchingAtAnEdgeOverlap) {
    At(6, 0, 0, 5);   // reaches x = 1, the box's edge
    At(7, 0, 0, 5);   // stops a unit short
    At(0, 0, -11, 10);
    int32_t count = 0;
    light_GatherForBox(&kBoxMin, &kBoxMax, &count, 4);
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{0, 2}));
}

// 32-bit products of these distances would wrap and misorder them.
TEST_F(LightTest, SquaredDistancesOfFarLightsStayInSixtyFourBits) {
    At(12000, 0, 0, 13000);
    At(-8000, 0, 0, 9000);
    At(0, 15000, 0, 15001);
    int32_t count = 0;
    light_GatherForBox(&kBoxMin, &kBoxMax, &count, 4);
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{1, 0, 2}));
    // A stored distance is the square of the distance, scaled by kUnit once. Casting the first
    // factor makes the whole expected product 64-bit.
    EXPECT_EQ(light_Table.entries[0].distance, int64_t{8000} * 8000 * kUnit);
}

TEST_F(LightTest, AGatherListsEveryLightAndCountsTheFirstMax) {
    for (int32_t i = 0; i < 10; ++i) At(10 - i, 0, 0, 20);  // slot 9 nearest
    int32_t count = 0;
    const LightHandle* list = light_GatherForBox(&kBoxMin, &kBoxMax, &count, 4);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(light_Table.listLength, 10);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(list[i], static_cast<uint32_t>(9 - i) | 0x8000u) << i;
    // All ten are lit, six of them beyond the reported count of 4, to show that disabling walks
    // the full list.
    for (uint32_t i = 0; i < 10; ++i) light_EnableOne(i | 0x8000);
    light_DisableGathered();
    for (uint32_t i = 0; i < 10; ++i) EXPECT_FALSE(SlotOn(i)) << i;
}

TEST_F(LightTest, AGatherStopsAtSixtyFourAndNothingWhileDisabled) {
    for (int32_t i = 0; i < 80; ++i) At(0, 0, 0);
    int32_t count = 0;
    light_GatherForBox(&kBoxMin, &kBoxMax, &count, 100);
    EXPECT_EQ(light_Table.listLength, 64);
    EXPECT_EQ(count, 64);
    light_SetDisabled(1);
    count = -1;
    light_GatherForBox(&kBoxMin, &kBoxMax, &count, 4);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(light_Table.listLength, 0);
    light_SelectForObject(&kBoxMin, &kBoxMax);
    EXPECT_EQ(light_Table.listLength, 0);
}

TEST_F(LightTest, ASelectionConsidersTheFirst63AndEnablesTheNearestFour) {
    // Slots 0-62 at 70 down to 8 units; slots 63-69, nearer still, come too
    // late to be considered.
    for (int32_t i = 0; i < 63; ++i) At(70 - i, 0, 0, 100);
    for (int32_t i = 0; i < 7; ++i) At(1, 0, 0, 100);
    // Slot 65 is outside the considered range and slot 3 is considered but too far; both start lit
    // and the selection has to turn them off.
    light_EnableOne(0x8000 | 65);
    light_EnableOne(0x8000 | 3);
    light_SelectForObject(&kBoxMin, &kBoxMax);
    EXPECT_EQ(light_Table.listLength, 63);
    EXPECT_EQ(light_Table.selectedLength, 4);
    EXPECT_EQ(light_Table.list[0], 0x8000u | 62);
    // Slots 59 to 62 lie at 11, 10, 9 and 8 units, the four smallest distances among those
    // considered.
    for (uint32_t i = 0; i < 70; ++i) EXPECT_EQ(SlotOn(i), i >= 59 && i <= 62) << i;
    light_DisableGathered();
    for (uint32_t i = 0; i < 70; ++i) EXPECT_FALSE(SlotOn(i)) << i;
}

TEST_F(LightTest, ANewSelectionTurnsOffWhatTheLastOneEnabled) {
    At(-50, 0, 0, 5);
    At(50, 0, 0, 5);
    const FixVec leftMin = Units(-51, -1, -1), leftMax = Units(-49, 1, 1);
    const FixVec rightMin = Units(49, -1, -1), rightMax = Units(51, 1, 1);
    light_SelectForObject(&leftMin, &leftMax);
    EXPECT_TRUE(SlotOn(0));
    light_SelectForObject(&rightMin, &rightMax);
    EXPECT_FALSE(SlotOn(0));
    EXPECT_TRUE(SlotOn(1));
    light_SelectForObject(&kBoxMin, &kBoxMax);
    EXPECT_FALSE(SlotOn(0));
    EXPECT_FALSE(SlotOn(1));
}

TEST_F(LightTest, AnOwnedLightMatchesItsOwnerAndPart) {
    // The ints lend two distinct addresses to stand for owners; they hold no DCB and serve for
    // comparison.
    int owners[2];
    const DCB* x = reinterpret_cast<const DCB*>(&owners[0]);
    const DCB* y = reinterpret_cast<const DCB*>(&owners[1]);
    const LightHandle owned = At(0, 0, 0);
    const LightHandle unowned = At(0, 0, 0);
    light_SetOwner(owned, x, 2);
    struct Case {
        const DCB* owner;
        int32_t id, part;
        int32_t ownedMatches;
    };
    // With id 0 the light's 2 is compared with the context part; a nonzero id is compared instead
    // and the part is ignored, so id 2 with part 1 matches and id 3 with part 2 does not.
    for (const Case c : {Case{x, 0, 2, 1}, Case{x, 0, 1, 0}, Case{y, 0, 2, 0}, Case{x, 2, 1, 1}, Case{x, 2, 2, 1},
                         Case{x, 3, 2, 0}, Case{nullptr, 0, 2, 0}}) {
        light_SetContext(c.owner, c.id);
        light_SetContextPart(c.part);
        EXPECT_EQ(light_MatchesContext(owned), c.ownedMatches) << c.id << " " << c.part;
        EXPECT_EQ(light_MatchesContext(unowned), 1);
    }
}

// The device lights only the first eight enabled by index: the scene
// lights below 6 take their share, and the rest go to the nearest matching
// lights.
TEST_F(LightTest, MatchingLightsAreEnabledNearestFirstWithinTheDevicesEight) {
    int owner = 0;
    const DCB* x = reinterpret_cast<const DCB*>(&owner);
    for (int32_t i = 0; i < 9; ++i) At(9 - i, 0, 0, 20);  // slot 8 nearest
    // The context below has id 0 and part 1, so this light's part 5 fails the match and slot 7 is
    // skipped without using up a device light.
    light_SetOwner(0x8007, x, 5);  // second nearest, another part
    int32_t count = 0;
    // The maximum of 4 limits the count, not the list, so the matching below can still enable
    // eight.
    light_GatherForBox(&kBoxMin, &kBoxMax, &count, 4);
    light_SetContext(x, 0);
    light_SetContextPart(1);
    gfx8::Device* d = Ghw::GetDevice();
    struct Case {
        int32_t sceneLights;  // device lights 0.. enabled
        std::vector<uint32_t> on;
    };
    // The share is eight minus the scene lights: 4 leaves four, 0 leaves room for all eight
    // matching lights, 6 leaves two. The last case also needs lights from the case before turned
    // off.
    for (const Case& c : {Case{4, {8, 6, 5, 4}}, Case{0, {8, 6, 5, 4, 3, 2, 1, 0}}, Case{6, {8, 6}}}) {
        for (uint32_t i = 0; i < 6; ++i) d->LightEnable(i, static_cast<int32_t>(i) < c.sceneLights ? 1 : 0);
        EXPECT_EQ(light_EnableMatching(), 1);
        for (uint32_t i = 0; i < 9; ++i) {
            const bool want = std::find(c.on.begin(), c.on.end(), i) != c.on.end();
            EXPECT_EQ(SlotOn(i), want) << "scene lights " << c.sceneLights << " slot " << i;
        }
    }
}

}  // namespace

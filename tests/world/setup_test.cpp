// Object set-up and the link order of a loaded mission.
#include <cstdint>
#include <string>
#include <vector>

#include "world_fixture.h"

namespace {

using ObjectSetup = WorldFolderTest;

TEST_F(ObjectSetup, TheBoxOfAModelsBoundsIsTakenIn64Bits) {
    const struct {
        FixVec min, max;
        int32_t scale;
        FixVec centre;
        int32_t boxRadius;
    } cases[] = {
        {{-0x10000, -0x20000, 0}, {0x10000, 0x20000, 0x20000}, 0, {0, 0, 0x10000}, 159744},
        {{-0x10000, -0x20000, 0}, {0x10000, 0x20000, 0x20000}, 0x20000, {0, 0, 0x20000}, 319488},
        // Bounds at the ends of their words: no sum or difference wraps.
        {{INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX, INT32_MAX}, 0, {-1, -1, -1}, INT32_MAX},
        // Minimums above 0x40000000 and maximums below its negative are held there.
        {{0x50000000, 0, 0}, {-0x50000000, 0, 0}, 0, {0, 0, 0}, 0x40000000},
    };
    for (const auto& c : cases) {
        DCB d{};
        dcb_SetBox(&d, c.min, c.max, 0x30000, c.scale);
        EXPECT_EQ(d.boxCentre.x, c.centre.x);
        EXPECT_EQ(d.boxCentre.y, c.centre.y);
        EXPECT_EQ(d.boxCentre.z, c.centre.z);
        EXPECT_EQ(d.boxRadius, c.boxRadius);
        EXPECT_EQ(d.radius, (c.scale ? 0x60000 : 0x30000) + 0x4000);
    }
}

TEST_F(ObjectSetup, FlagsSignaturesAndPosesByTheDefinition) {
    ItemDef* crate = &itemdef_Table[kDefCrate];
    crate->attributes = ITEMDEF_NO_TARGET | ITEMDEF_EASY;
    crate->heatSig = 101;
    crate->radarSig = 7;
    const struct {
        int32_t mode;
        uint16_t heat, radar;
    } modes[] = {{-1, 50, 3}, {0, 101, 7}};
    for (const auto& m : modes) {
        mission_Rules.gameModeWord = m.mode;
        DCB* d = Place(kDcbPeople, crate, 1);
        d->hitPoints = 0;
        d->radius = 0x12345;  // no model: the record's radius stays
        d->pos = {0x10000, 0x20000, 0x30000};
        d->yaw = 0x40000000;
        dcb_SetupObject(d);
        EXPECT_EQ(d->heatSig, m.heat);
        EXPECT_EQ(d->radarSig, m.radar);
        EXPECT_EQ(d->flags & (DCB_DEAD | DCB_HUSK | DCB_NO_TARGET | DCB_STATIC),
                  DCB_DEAD | DCB_HUSK | DCB_NO_TARGET | DCB_STATIC);
        EXPECT_EQ(d->containerSlot, 255);
        EXPECT_EQ(d->radius, 0x12345);
        EXPECT_EQ(d->prevPose.pos.y, 0x20000);
        EXPECT_EQ(d->prevPose.yaw, 0x40000000u);
        EXPECT_EQ(d->matrix.m[1][3], 0x20000);
    }
    // A person with a control update moves; its extension keeps its pose.
    DCB* person = Place(0, &itemdef_Table[kDefSoldier], 2);
    person->hitPoints = 10;
    person->controlUpdate = itemdef_Table[kDefSoldier].update;
    person->pos = {5, 6, 7};
    person->yaw = 9;
    ASSERT_NE(dcb_AttachPersonExt(person), nullptr);
    dcb_SetupObject(person);
    EXPECT_EQ(person->flags & (DCB_STATIC | DCB_DEAD), 0u);
    EXPECT_EQ(person->person->storedPos.z, 7);
    EXPECT_EQ(person->person->storedYaw, 9u);
}

std::vector<std::string> s_spawns;
void spawn_Record(DCB* d) {
    // Every object of the arrays set up before it was spawned is static or
    // moving; a set-up object has its previous pose.
    const char* array = d < dcb_Items ? "person" : d < dcb_Decorations ? "item" : d < dcb_Markers ? "decoration" : "marker";
    bool itemsReady = true;
    for (int32_t i = 0; i < dcb_ItemCount; ++i) itemsReady = itemsReady && dcb_Items[i].prevPose.pos.x == dcb_Items[i].pos.x;
    s_spawns.push_back(std::string(array) + (itemsReady ? "" : " before the items"));
}

TEST_F(ObjectSetup, LinkingSetsUpDecorationsAndItemsBeforeTheirSpawnsAndPeopleLast) {
    for (int32_t i = 1; i < kDefCount; ++i) itemdef_Table[i].spawn = spawn_Record;
    WriteFile("m.bms", Mission());
    ASSERT_EQ(mission_LoadBms("m.bms", 0), 1);
    s_spawns.clear();
    mission_LinkObjects();
    EXPECT_EQ(s_spawns, (std::vector<std::string>{"decoration", "item", "item", "item", "marker", "marker", "marker",
                                                  "person", "person"}));
    EXPECT_NE(dcb_Decorations[0].flags & DCB_STATIC, 0u);
}

TEST_F(ObjectSetup, PersonExtensionsRunOutCleanly) {
    for (int32_t i = 0; i < kPersonExtCount; ++i) ASSERT_NE(dcb_AttachPersonExt(dcb_FromIndex(i)), nullptr);
    DCB* extra = dcb_FromIndex(kPersonExtCount);
    EXPECT_EQ(dcb_AttachPersonExt(extra), nullptr);
    EXPECT_EQ(extra->person, nullptr);
    EXPECT_EQ(dcb_AttachPersonExt(nullptr), nullptr);
    mission_ResetWorld();
    EXPECT_EQ(personext_Table[0].owner, nullptr);
    EXPECT_STREQ(mission_World.header.name, "No Name Loaded");
}

}  // namespace

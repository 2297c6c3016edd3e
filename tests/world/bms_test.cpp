// Mission files: the check, the full load, the header readers and the
// record conversion, on missions of the mission writer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/crc32.h"
#include "world/bms_stream.h"
#include "testkit/boxes.h"
#include "world_fake_fixture.h"

namespace {

using Bms = WorldFolderTest;

// Gives a record that is zero except for the item id in its first four bytes, lowest byte first:
// 4200 is 0x1068 and becomes 68 10 00 00. Tests then set just the fields they are about.
std::vector<uint8_t> Record(uint32_t itemId) {
    std::vector<uint8_t> r(kBmsRecordSize);
    for (int i = 0; i < 4; ++i) r[static_cast<size_t>(i)] = static_cast<uint8_t>(itemId >> (8 * i));
    return r;
}
// Writes lowest byte first whatever the host's order. There is no bounds check, so at + 4 must not
// pass the end of b.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The object block's bytes. A support ref's generation counts the slot's
// resets, which differ from load to load: it is compared as whether the ref
// resolves to the object it names.
std::vector<uint8_t> BlockBytes() {
    // One copy from dcb_People covers every object array, because people, items, decorations,
    // markers and waypoints lie in one block of kDcbTotal slots.
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(dcb_People),
                               reinterpret_cast<const uint8_t*>(dcb_People + kDcbTotal));
    for (int32_t i = 0; i < kDcbTotal; ++i) {
        const DCB* d = dcb_FromIndex(i);
        // The null test comes first, so an empty ref counts as 0 and is never handed to
        // dcb_Resolve. A live ref gives 1 in both loads, however often its slot was reset.
        const uint32_t resolves = d->support.object != nullptr && dcb_Resolve(d->support) == d->support.object;
        // The 0 or 1 goes over the generation in the copy only; the slots themselves stay as the
        // load left them.
        std::memcpy(bytes.data() + sizeof(DCB) * static_cast<size_t>(i) + offsetof(DCB, support) +
                        offsetof(DcbRef, generation),
                    &resolves, sizeof resolves);
    }
    return bytes;
}

TEST(BmsAngles, CompassDegreesBecomeYawsTruncatedTowardZeroAndWrapping) {
    // The yaw is (90 - degrees) * 65536 / 360, truncated, in the upper 16 bits. For 91 that is
    // -182.04, cut to -182, which is 0xFF4A; rounding down would give 0xFF49. For 1 it is
    // 16201.96, cut to 0x3F49. 450 is a whole turn past 90 and wraps to 0.
    const struct {
        int32_t degrees;
        uint32_t yaw;
    } cases[] = {{90, 0}, {0, 0x40000000}, {180, 0xC0000000}, {91, 0xFF4A0000}, {1, 0x3F490000},
                 {-90, 0x80000000}, {450, 0}, {32767, 0x3B060000}};
    for (const auto& c : cases) EXPECT_EQ(bms_CompassToYaw(c.degrees), c.yaw) << c.degrees;
    EXPECT_EQ(bms_DegreesToAngle(90), 0x40000000u);
    // The plain conversion has no offset of 90 and runs the other way, but truncates alike: -1
    // also gives -182.
    EXPECT_EQ(bms_DegreesToAngle(-1), 0xFF4A0000u);
}

TEST_F(Bms, TheDefaultMissionLoadsEveryPart) {
    WriteFile("m.bms", Mission());
    ASSERT_EQ(mission_CheckBms("m.bms", 0), 1);
    ASSERT_EQ(mission_LoadBms("m.bms", 0), 1);
    EXPECT_EQ(dcb_ItemCount, 3);  // with the carrier's mounted weapon
    EXPECT_EQ(dcb_DecorationCount, 1);
    EXPECT_EQ(dcb_MarkerCount, 3);
    EXPECT_EQ(dcb_PeopleCount, 2);
    const MissionWorld& w = mission_World;
    // The file holds two item records, yet the header kept in the world says three: the mounted
    // weapon is added there as well.
    EXPECT_EQ(w.header.itemCount, 3);
    EXPECT_STREQ(w.header.name, "Default mission");
    DCB* carrier = &dcb_Items[0];
    // Mounted weapons go behind the items read from the file, so the gun is in slot 2 although the
    // carrier is in slot 0.
    DCB* gun = &dcb_Items[2];
    EXPECT_EQ(carrier->def, &itemdef_Table[kDefCarrier]);
    EXPECT_EQ(carrier->yaw, 0u);
    EXPECT_EQ(carrier->eventId, 1);  // the lowest free number
    EXPECT_EQ(gun->def, &itemdef_Table[kDefGun]);
    EXPECT_EQ(dcb_Resolve(gun->support), carrier);
    // The gun takes event number, team and position from its carrier, but not its yaw: the carrier
    // faces 0 and the gun a quarter turn away.
    EXPECT_EQ(gun->containerSlot, 0);
    EXPECT_EQ(gun->eventId, 1);
    EXPECT_EQ(gun->team, carrier->team);
    EXPECT_EQ(gun->yaw, 0x40000000u);  // compass 0
    EXPECT_EQ(gun->pos.x, carrier->pos.x);
    const DCB* building = &dcb_Decorations[0];
    // firstDoor is an index into door_Records. The building's two doors take records 0 and 1, are
    // numbered from 1, and use up one object id each.
    EXPECT_EQ(building->kind.building.firstDoor, 0);
    EXPECT_EQ(door_Records[0].owner, building);
    EXPECT_EQ(door_Records[1].doorNumber, 2u);
    EXPECT_EQ(door_Records[1].maxAngle, 0x40000000u);
    EXPECT_EQ(item_ObjectIdsUsed, 2);
    const DCB* waypoint = &dcb_Markers[0];
    // Distances are 16.16 fixed point, so 0x20000 is 2. Times are counted in steps, 62 to the
    // second, so three seconds are 186.
    EXPECT_EQ(waypoint->radius, 0x20000);
    EXPECT_EQ(waypoint->timer, 3 * 62);
    EXPECT_EQ(waypoint->animState, 1);
    EXPECT_EQ(dcb_Markers[1].radius, 0x10000);  // radius 0 is 1
    const DCB* marker = &dcb_Markers[2];
    EXPECT_STREQ(marker->kind.marker.name, "LZ");
    EXPECT_EQ(marker->animRequest, 7);
    const DCB* player = &dcb_People[0];
    EXPECT_EQ(player->def, &itemdef_Table[kDefPlayer]);
    EXPECT_EQ(player->playerSlot, 0);
    ASSERT_NE(player->person, nullptr);
    // A person and its extra record point at each other; both directions must be set for code that
    // starts from either side.
    EXPECT_EQ(player->person->owner, player);
    const PersonExt* soldier = dcb_People[1].person;
    ASSERT_NE(soldier, nullptr);
    // Accuracy 50 gives 100 / 50 = 2.0 in 16.16 and a loss of 100 - 50. The chance of 40 percent
    // is 0.4 * 65536 = 26214, or 0x6666.
    EXPECT_EQ(soldier->accuracyInv, 0x20000);
    EXPECT_EQ(soldier->accuracyLoss, 50);
    EXPECT_EQ(soldier->chanceA, 0x6666);
    EXPECT_EQ(soldier->sightRange, 100 << 16);
    EXPECT_EQ(soldier->closeRange, 100 << 16);
    EXPECT_EQ(soldier->engageRange, 100 << 16);
    EXPECT_EQ(soldier->currentNode, kNodeNone);
    EXPECT_EQ(w.waypointGroups[1].count, 2);
    EXPECT_EQ(w.waypointGroups[1].markers[1], 1u);
    EXPECT_EQ(w.zoneCount, 1);
    EXPECT_EQ(w.zones[0].maxX, 500 << 16);
    EXPECT_EQ(w.areaCount, 2);
    EXPECT_EQ(w.areas[0].kind, 1u);
    EXPECT_STREQ(w.areas[1].exitName, "m02.bms");
}

// The last argument picks the reader: 1 is the C library and 0 the file manager. Both must feed
// the same bytes to the same conversion.
TEST_F(Bms, TheFileManagerAndTheCLibraryGiveTheSameWorldAndCrc) {
    const std::vector<uint8_t> bytes = Mission();
    WriteFile("m.bms", bytes);
    ASSERT_EQ(mission_CheckBms("m.bms", 1), 1);
    // The CRC covers the whole file, header included, so it can be compared with one computed over
    // the bytes that were written.
    EXPECT_EQ(mission_GetBmsCrc(), crc32_Compute(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(mission_BmsCrcValid(), 1);
    ASSERT_EQ(mission_LoadBms("m.bms", 1), 1);
    const std::vector<uint8_t> first = BlockBytes();
    // Pointers inside the records point into the block and the tables, which
    // stay where they are.
    ASSERT_EQ(mission_LoadBms("m.bms", 0), 1);
    const std::vector<uint8_t> second = BlockBytes();
    EXPECT_TRUE(first == second);
    // A mission found nowhere keeps no CRC.
    EXPECT_EQ(mission_CheckBms("none.bms", 0), 0);
    // The check before this one left a valid CRC. A failed check must replace it, or a caller
    // would take the old mission's CRC for the new one.
    EXPECT_EQ(mission_GetBmsCrc(), 0xccccccccu);
    EXPECT_EQ(mission_BmsCrcValid(), 0);
}

TEST_F(Bms, VersionsAndMagicOnTheFourEntryPoints) {
    // The check and the load take versions 17 and 18, the two header readers only 17. 0x90 has its
    // top bit set, so it must be refused whether the byte is read as signed or unsigned.
    const struct {
        uint8_t version;
        int32_t check, load, header;
    } cases[] = {{16, 0, 0, 0}, {17, 1, 1, 1}, {18, 1, 1, 0}, {0x90, 0, 0, 0}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = Mission("name V\ninfo Hello\n");
        bytes[3] = c.version;
        WriteFile("v.bms", bytes);
        EXPECT_EQ(mission_CheckBms("v.bms", 0), c.check) << int{c.version};
        EXPECT_EQ(mission_LoadBms("v.bms", 0), c.load) << int{c.version};
        uint8_t header[kBmsHeaderSize];
        // The fill shows who wrote the zero: a refused header must be cleared by the reader, since
        // an untouched byte would still be 0x55.
        std::memset(header, 0x55, sizeof header);
        EXPECT_EQ(mission_ReadBmsHeader("v.bms", header), c.header) << int{c.version};
        EXPECT_EQ(header[3], c.header ? c.version : 0);
        char info[16] = {};
        std::memset(header, 0x55, sizeof header);
        EXPECT_EQ(mission_ReadBmsInfo("v.bms", header, info, sizeof info), c.header) << int{c.version};
        EXPECT_STREQ(info, c.header ? "Hello" : "");
    }
    std::vector<uint8_t> bytes = Mission();
    // Only the case of the first letter changes, so the magic is compared exactly.
    bytes[0] = 'b';
    WriteFile("x.bms", bytes);
    EXPECT_EQ(mission_CheckBms("x.bms", 0), 0);
    EXPECT_EQ(mission_LoadBms("x.bms", 0), 0);
}

TEST_F(Bms, TheInfoReaderKeepsToItsBufferAndRefusesABlockCutShort) {
    WriteFile("i.bms", Mission("info 0123456789\n"));
    uint8_t header[kBmsHeaderSize];
    // Four bytes for a text of ten: the reader still succeeds, fills the buffer and leaves no room
    // for a closing zero. The text is therefore compared by length, not as a C string.
    char small[4];
    ASSERT_EQ(mission_ReadBmsInfo("i.bms", header, small, sizeof small), 1);
    EXPECT_EQ(std::string(small, 4), "0123");
    std::vector<uint8_t> bytes = Mission("info 0123456789\n");
    // The header is whole but only five bytes of the info block remain, so the failure comes from
    // the block and not from the header.
    bytes.resize(kBmsHeaderSize + 5);
    WriteFile("i.bms", bytes);
    char info[32];
    EXPECT_EQ(mission_ReadBmsInfo("i.bms", header, info, sizeof info), 0);
    // A negative length is no block.
    bytes = Mission("info 0123456789\n");
    // Byte 579 is the top byte of the block's length, so 0xFF makes the length negative.
    bytes[579] = 0xFF;
    WriteFile("i.bms", bytes);
    // This mark must survive: with no block the reader succeeds and writes nothing to the buffer,
    // so callers have to clear it beforehand.
    info[0] = 'x';
    EXPECT_EQ(mission_ReadBmsInfo("i.bms", header, info, sizeof info), 1);
    EXPECT_EQ(info[0], 'x');
}

// One row of the filter table: the game's settings, then the record's flags, item and team, and
// last whether the record is taken. Flag 0x40 keeps a record to single player games, 0x80 to
// multiplayer ones, 0x10 asks for a least and 0x20 for a greatest number of players.
struct FilterCase {
    const char* name;
    uint32_t flags;
    int32_t multiplayer, maxPlayers, teamCount, gameType;
    uint32_t itemId;
    uint8_t team;
    int32_t taken;
};

TEST_F(Bms, RecordsExistOnlyInTheGamesTheirFlagsAndTeamsAllow) {
    const FilterCase cases[] = {
        {"single only, single", 0x40, 0, 0, 2, 0, 4200, 1, 1},
        {"single only, multi", 0x40, 1, 8, 2, 0, 4200, 1, 0},
        {"multi only, single", 0x80, 0, 0, 2, 0, 4200, 1, 0},
        {"multi only, multi", 0x80, 1, 8, 2, 0, 4200, 1, 1},
        {"min 12, 8 players", 0x10, 1, 8, 2, 0, 4200, 1, 0},
        {"min 12, 12 players", 0x10, 1, 12, 2, 0, 4200, 1, 1},
        {"min 12, single", 0x10, 0, 0, 2, 0, 4200, 1, 0},
        {"max 10, 12 players", 0x20, 1, 12, 2, 0, 4200, 1, 0},
        {"max 10, single", 0x20, 0, 0, 2, 0, 4200, 1, 1},
        {"team 3 of two", 0, 1, 8, 2, 1, 4200, 3, 0},
        {"team 4 of four", 0, 1, 8, 4, 1, 4200, 4, 1},
        {"4Team, type 3 of four", 0, 1, 8, 4, 3, 4600, 1, 1},
        {"4Team, type 2 of four", 0, 1, 8, 4, 2, 4600, 1, 0},
        {"4Team, single", 0, 0, 0, 2, 0, 4600, 1, 0},
        {"own soldier, single", 0, 0, 0, 2, 0, kItemPlayerSoldier, 1, 1},
        {"own soldier, multi", 0, 1, 8, 2, 0, kItemPlayerSoldier, 1, 0},
    };
    for (const FilterCase& c : cases) {
        // The rules are filled by position, and game type comes before the player and team counts
        // here, unlike in FilterCase.
        mission_Rules = BmsGameRules{c.multiplayer, 0, c.gameType, c.maxPlayers, c.teamCount, 0, 0};
        std::vector<uint8_t> r = Record(c.itemId);
        Put32(r, 12, c.flags);
        r[67] = c.team;
        // Byte 68 is the greatest number of players and byte 69 the least. With 12 players a
        // record with flag 0x20 fails the limit of 10; with 8 players one with flag 0x10 fails the
        // minimum of 12.
        r[68] = 10;
        r[69] = 12;
        DCB* d = &dcb_Items[0];
        // Leftover data in the slot: a refused record must clear it, or an object of an earlier
        // mission would seem to live on there.
        d->objectId = 99;
        EXPECT_EQ(dcb_CreateFromRecord(d, r.data(), nullptr), c.taken) << c.name;
        EXPECT_EQ(d->def != nullptr, c.taken == 1) << c.name;
        if (c.taken == 0) {
            EXPECT_EQ(d->objectId, 0u) << c.name;
        }
        // Only the single player's own soldier is the human player's.
        EXPECT_EQ(d->flags & DCB_PLAYER, c.taken == 1 && c.itemId == kItemPlayerSoldier ? DCB_PLAYER : 0u) << c.name;
    }
    // With 0x20 in the second field of the rules even a single player game gets no soldier of the
    // player's own.
    mission_Rules = BmsGameRules{0, 0x20, 0, 0, 2, 0, 0};
    EXPECT_EQ(dcb_CreateFromRecord(&dcb_Items[0], Record(kItemPlayerSoldier).data(), nullptr), 0);
}

TEST_F(Bms, ThinkCountdownsSpreadOverSixtyStepsAndRefusedRecordsCountNone) {
    std::vector<int32_t> countdowns;
    for (int i = 0; i < 9; ++i) {
        std::vector<uint8_t> r = Record(4200);
        if (i == 3) Put32(r, 12, 0x80);  // only in a multiplayer game: refused
        if (dcb_CreateFromRecord(&dcb_Items[i], r.data(), nullptr)) countdowns.push_back(dcb_Items[i].thinkCountdown);
    }
    // Each record taken starts 11 steps after the one before, modulo 60: the seventh is 66 - 60 =
    // 6. Had the refused record in slot 3 counted, 33 would be missing from the list.
    EXPECT_EQ(countdowns, (std::vector<int32_t>{0, 11, 22, 33, 44, 55, 6, 17}));
}

TEST_F(Bms, PersonValuesFromTheRecord) {
    const struct {
        // inv is 100 / accuracy in 16.16, so 25 gives 4.0 and 200 gives 0.5. Zero and negative
        // values can't be divided by and give 1.0. loss is 100 - accuracy kept to 0..100, so -5
        // gives 100 and not 105.
        int32_t accuracy, inv, loss;
    } accuracies[] = {{0, 0x10000, 100}, {25, 0x40000, 75}, {50, 0x20000, 50}, {100, 0x10000, 0},
                      {200, 0x8000, 0}, {-5, 0x10000, 100}};
    for (const auto& a : accuracies) {
        std::vector<uint8_t> r = Record(4520);
        Put32(r, 32, static_cast<uint32_t>(a.accuracy));
        // Every person created takes a record from the table, so each case begins with an empty
        // one.
        personext_ResetAll();
        ASSERT_EQ(dcb_CreateFromRecord(&dcb_People[0], r.data(), nullptr), 1);
        EXPECT_EQ(dcb_People[0].person->accuracyInv, a.inv) << a.accuracy;
        EXPECT_EQ(dcb_People[0].person->accuracyLoss, a.loss) << a.accuracy;
    }
    const struct {
        // With BMS_LOW_CHANCE set, chances above 30 percent lose 0x2666, which is 15 percent. 40
        // gives 0x6666 - 0x2666 = 0x4000, and 31 gives 0x4F5C - 0x2666 = 0x28F6. 30 itself keeps
        // its full 0x4CCC, so it ends up higher than 31.
        int32_t percent, chance;
    } chances[] = {{40, 0x4000}, {30, 0x4CCC}, {31, 0x28F6}, {0, 0}, {100, 0x10000 - 0x2666}};
    mission_World.header.flags = BMS_LOW_CHANCE;
    for (const auto& c : chances) {
        std::vector<uint8_t> r = Record(4520);
        Put32(r, 36, static_cast<uint32_t>(c.percent));
        personext_ResetAll();
        ASSERT_EQ(dcb_CreateFromRecord(&dcb_People[0], r.data(), nullptr), 1);
        EXPECT_EQ(dcb_People[0].person->chanceA, c.chance) << c.percent;
    }
    mission_World.header.flags = 0;
    // Each mission flag goes to its behaviour bit.
    const struct {
        // The bits are not simply copied: 0x4 and 0x8 change places and many others move. 0x20000
        // and 0x10 act elsewhere and must set no behaviour bit.
        uint32_t from, to;
    } flags[] = {{0x1, 0x1},         {0x2, 0x2},         {0x4, 0x8},          {0x8, 0x4},
                 {0x100, 0x10},      {0x200, 0x20},      {0x400, 0x100},      {0x800, 0x200},
                 {0x1000, 0x400},    {0x2000, 0x800},    {0x4000, 0x40000},   {0x8000, 0x8000},
                 {0x10000, 0x10000}, {0x40000, 0x80000}, {0x80000, 0x100000}, {0x100000, 0x200000},
                 {0x20000, 0},       {0x10, 0}};
    for (const auto& f : flags) {
        std::vector<uint8_t> r = Record(4520);
        Put32(r, 12, f.from);
        r[69] = 0;
        // 0x10 asks for a least number of players, so that case runs as a multiplayer game, with
        // the minimum in byte 69 at 0 so that no player count falls short of it.
        mission_Rules.multiplayer = f.from == 0x10;
        personext_ResetAll();
        ASSERT_EQ(dcb_CreateFromRecord(&dcb_People[0], r.data(), nullptr), 1) << f.from;
        EXPECT_EQ(dcb_People[0].person->aiFlags, f.to) << std::hex << f.from;
    }
    EXPECT_EQ(dcb_People[0].kind.person.lookPitch, 0u);
    // The loop leaves its last game rules behind; the record below is meant for a default game.
    mission_Rules = BmsGameRules{};
    std::vector<uint8_t> r = Record(4520);
    Put32(r, 12, 0x20000);
    r[73] = 5;    // waypoint group 5
    r[74] = 40;   // outside 0..31: 0
    r[75] = 90;
    // Ten letters with no zero among them: the label keeps the first eight and closes them itself.
    std::memcpy(r.data() + 109, "ABCDEFGHIJ", 10);
    // Times 62 this would overflow 32 bits, so the result has to stop at INT32_MAX instead of
    // wrapping to a negative time.
    Put32(r, 84, 0x7FFFFFFF);  // seconds: saturated steps
    // Two seconds, which come back as 2 * 62 = 124 steps in times[0].
    r[58] = 2;
    personext_ResetAll();
    ASSERT_EQ(dcb_CreateFromRecord(&dcb_People[0], r.data(), nullptr), 1);
    const PersonExt* p = dcb_People[0].person;
    EXPECT_EQ(p->goalMode, 5u);
    EXPECT_EQ(p->patrolActive, 1u);
    EXPECT_EQ(p->goalIndex, 0u);
    // This angle is kept in 256ths of a turn: 90 * 256 / 360 = 64.
    EXPECT_EQ(p->angleA, 64);
    EXPECT_STREQ(p->label, "ABCDEFGH");
    EXPECT_EQ(p->reactionTime, INT32_MAX);
    EXPECT_EQ(p->times[0], 124);
    EXPECT_EQ(dcb_People[0].kind.person.lookPitch, 0x14000000u);
    EXPECT_EQ(dcb_People[0].animRequest, 0x10000);
    r[73] = static_cast<uint8_t>(-3);  // a negative goal is no patrol
    personext_ResetAll();
    ASSERT_EQ(dcb_CreateFromRecord(&dcb_People[0], r.data(), nullptr), 1);
    EXPECT_EQ(dcb_People[0].person->patrolActive, 0u);
    EXPECT_EQ(dcb_People[0].person->goalMode, 0u);
    // Group and team outside their tables are 0.
    r[72] = 64;
    r[67] = 5;
    ASSERT_EQ(dcb_CreateFromRecord(&dcb_Items[0], r.data(), nullptr), 1);
    EXPECT_EQ(dcb_Items[0].group, 0);
    EXPECT_EQ(dcb_Items[0].team, 0);
}

// The offsets where the parts of the default mission begin.
constexpr int32_t kRecords = 616, kWaypointGroupsAt = kRecords + 8 * 176, kGroupsAt = kWaypointGroupsAt + 17408,
                  kSpareAt = kGroupsAt + 2048, kZonesAt = kSpareAt + 640, kEventsAt = kZonesAt + 32,
                  kAreasAt = kEventsAt + 12, kEnd = kAreasAt + 4 + 2 * 36;

TEST_F(Bms, AMissionCutShortInAnyPartIsRefusedWithTheWorldReset) {
    const std::vector<uint8_t> whole = Mission();
    // Checked first, because the cuts below fall in the intended parts only while the offsets
    // match the file.
    ASSERT_EQ(static_cast<int32_t>(whole.size()), kEnd);
    // At least one cut falls in each part: an empty file, one ending before the version byte, one
    // a single byte short of the header, and at the end one missing just its last byte.
    for (int32_t at : {0, 3, 615, kRecords + 100, kWaypointGroupsAt + 1, kGroupsAt + 31, kSpareAt + 1, kZonesAt + 31,
                       kEventsAt + 11, kAreasAt + 3, kEnd - 1}) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + at);
        WriteFile("cut.bms", bytes);
        // Both readers have to notice the missing bytes, each with its own way of reading.
        for (int32_t stdio : {0, 1}) {
            EXPECT_EQ(mission_LoadBms("cut.bms", stdio), 0) << at;
            EXPECT_EQ(dcb_ItemCount + dcb_DecorationCount + dcb_MarkerCount + dcb_PeopleCount, 0) << at;
            EXPECT_EQ(dcb_Items[0].def, nullptr) << at;
        }
    }
    // Events counted past the end are cut short too.
    std::vector<uint8_t> bytes = whole;
    // Unlike a negative count of records, all bits set here does not mean none: the load fails.
    Put32(bytes, kEventsAt, 0xFFFFFFFF);
    WriteFile("cut.bms", bytes);
    EXPECT_EQ(mission_LoadBms("cut.bms", 0), 0);
}

TEST_F(Bms, CountsOverTheirLimitsKeepTheFirstRecordsAndTheLaterPartsInPlace) {
    BoxRecorder boxes;
    std::string description = kBmsDefaultDescription;
    // With the two organics of the default mission this makes 260, four more than the table holds.
    for (int i = 0; i < 258; ++i) description += "organic 4520 object=" + std::to_string(100 + i) + "\n";
    WriteFile("many.bms", Mission(description));
    ASSERT_EQ(mission_CheckBms("many.bms", 0), 1);
    EXPECT_EQ(boxes.boxes(), (std::vector<std::string>{"Error|Too many organics 260 (max is 256)"}));
    ASSERT_EQ(mission_LoadBms("many.bms", 0), 1);
    EXPECT_EQ(dcb_PeopleCount, 256);
    // Slots 0 and 1 hold the default people, so slot 255 is the 254th one added, with i = 253 and
    // object 353.
    EXPECT_EQ(dcb_People[255].objectId, 353u);
    // The areas lie behind all the records. They come out right only if the four surplus records
    // are stepped over and not read as the next part.
    EXPECT_EQ(mission_World.areaCount, 2);
    EXPECT_STREQ(mission_World.areas[1].exitName, "m02.bms");
    // A negative count is no records.
    BmsWriteMission m;
    ASSERT_EQ(bmswrite_Parse("", &m), "");
    // Entry 2 is the marker count. The writer puts the override in the header whatever records the
    // mission has.
    m.countOverride[2] = -2;
    WriteFile("neg.bms", bmswrite_Write(m));
    ASSERT_EQ(mission_LoadBms("neg.bms", 0), 1);
    EXPECT_EQ(dcb_MarkerCount, 0);
}

TEST_F(Bms, EverySlotALoadLeavesIsZeroAfterAFullerMission) {
    std::string description = kBmsDefaultDescription;
    for (int i = 0; i < 300; ++i) description += "organic 4520 object=" + std::to_string(100 + i) + "\n";
    for (int i = 0; i < 40; ++i) description += "item 4200 object=" + std::to_string(500 + i) + "\n";
    WriteFile("many.bms", Mission(description));
    WriteFile("default.bms", Mission());
    std::vector<uint8_t> old = Mission();
    old[3] = 16;
    WriteFile("old.bms", old);
    const std::vector<uint8_t> zero(sizeof(DCB));
    // Gives the first slot from the given one on that has a byte set, or -1. It searches to the
    // end of the block and not of one array, so callers must judge whose slot it found.
    const auto zeroFrom = [&](int32_t slot) {
        for (; slot < kDcbTotal; ++slot)
            if (std::memcmp(dcb_FromIndex(slot), zero.data(), zero.size()) != 0) return slot;
        return -1;
    };
    const struct {
        const char* name;
        // A good mission, one refused for its version and one that does not exist: each must clear
        // what the fuller mission left.
        int32_t loaded;
    } next[] = {{"default.bms", 1}, {"old.bms", 0}, {"missing.bms", 0}};
    for (const auto& n : next) {
        // Loaded anew for each case, as the case before has cleared the slots.
        ASSERT_EQ(mission_LoadBms("many.bms", 0), 1);
        ASSERT_EQ(dcb_PeopleCount, kDcbPeople);
        // No count tells how many waypoint slots are in use, so one is dirtied by hand and the
        // count of 0 below demands that the whole array is clear.
        dcb_Waypoints[5].objectId = 9;
        ASSERT_EQ(mission_LoadBms(n.name, 0), n.loaded) << n.name;
        const DCB* arrays[] = {dcb_People, dcb_Items, dcb_Decorations, dcb_Markers, dcb_Waypoints};
        const int32_t counts[] = {dcb_PeopleCount, dcb_ItemCount, dcb_DecorationCount, dcb_MarkerCount, 0};
        const int32_t limits[] = {kDcbPeople, kDcbItems, kDcbDecorations, kDcbMarkers, kDcbWaypoints};
        for (int a = 0; a < 5; ++a) {
            const int32_t first = dcb_GetIndex(arrays[a]);
            const int32_t dirty = zeroFrom(first + counts[a]);
            // A dirty slot past this array's limit belongs to a later one, where used slots are
            // allowed; that array is checked from its own count in its turn.
            EXPECT_TRUE(dirty == -1 || dirty >= first + limits[a]) << n.name << " array " << a << " slot " << dirty;
        }
    }
}

// The whole table is copied, used or not, so a record left dirty above those the mission takes is
// found too.
std::vector<uint8_t> PersonBytes() {
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(personext_Table),
                                reinterpret_cast<const uint8_t*>(personext_Table + kPersonExtCount));
}
// The door records field by field (their padding is nobody's).
bool DoorsEqual(const std::vector<DoorRecord>& a) {
    for (int32_t i = 0; i < kDoorRecords; ++i) {
        const DoorRecord& x = a[static_cast<size_t>(i)];
        const DoorRecord& y = door_Records[i];
        if (x.state != y.state || x.progress != y.progress || x.openRate != y.openRate || x.maxAngle != y.maxAngle ||
            x.owner != y.owner || x.doorNumber != y.doorNumber)
            return false;
    }
    return true;
}

// A slot is not zeroed before the fields the conversion writes: what an
// earlier mission left in every slot, person record and door record it used
// must still be gone, byte for byte, after the next load.
TEST_F(Bms, ALoadOverAnEarlierMissionsLeftoversGivesTheWorldOfALoadIntoZeroedMemory) {
    std::string description = kBmsDefaultDescription;
    description += "item 4600 object=20 pos=1,2,3\n";  // "4Team": refused in this game, its slot zeroed
    description += "organic 4520 object=21 pos=5,6,0 team=1 group=3 accuracy=25 goal=2 label=Bravo\n";
    WriteFile("m.bms", Mission(description));
    ASSERT_EQ(mission_LoadBms("m.bms", 0), 1);
    // Two items of the default mission, the refused one and the mounted weapon. A refused record
    // still keeps its slot, so slot 2 is empty and the weapon comes after it.
    ASSERT_EQ(dcb_ItemCount, 4);
    ASSERT_EQ(dcb_Items[2].def, nullptr);
    const std::vector<uint8_t> block = BlockBytes();
    const std::vector<uint8_t> people = PersonBytes();
    const std::vector<DoorRecord> doors(door_Records, door_Records + kDoorRecords);
    // Zero repeats the plain case as a control. The other two fill every field, pointers included,
    // with values that any missed write would leave in the compare.
    for (const uint8_t garbage : {0x00, 0xFF, 0xA5}) {
        std::memset(static_cast<void*>(dcb_People), garbage, sizeof(DCB) * kDcbTotal);
        std::memset(static_cast<void*>(personext_Table), garbage, sizeof(PersonExt) * 40);
        // The mark has to cover the garbage: the reset clears records up to it, so 40 dirty
        // records with a lower mark would not be reached.
        personext_Used = 40;
        std::memset(static_cast<void*>(door_Records), garbage, sizeof(DoorRecord) * 90);
        door_RecordsUsed = 90;
        ASSERT_EQ(mission_LoadBms("m.bms", 0), 1) << int{garbage};
        EXPECT_TRUE(BlockBytes() == block) << int{garbage};
        EXPECT_TRUE(PersonBytes() == people) << int{garbage};
        EXPECT_TRUE(DoorsEqual(doors)) << int{garbage};
    }
}

TEST_F(Bms, TheResetClearsEveryDoorAndPersonRecordTakenAndNoneAbove) {
    WriteFile("m.bms", Mission());
    ASSERT_EQ(mission_LoadBms("m.bms", 0), 1);
    EXPECT_EQ(door_RecordsUsed, 2);
    EXPECT_EQ(personext_Used, 2);
    ASSERT_NE(door_Records[1].owner, nullptr);
    // Called directly, without a load after it, so nothing but the reset can have cleared the
    // records checked below.
    mission_ResetWorld();
    EXPECT_EQ(door_RecordsUsed, 0);
    EXPECT_EQ(personext_Used, 0);
    EXPECT_EQ(door_Records[0].owner, nullptr);
    EXPECT_EQ(door_Records[1].doorNumber, 0u);
    EXPECT_EQ(personext_Table[1].owner, nullptr);
    // Whoever fills a record above the mark raises it, and the reset then
    // reaches it.
    door_Records[500].state = 2;
    // The marks are counts, so index 500 needs 501; with 500 the reset would stop just before the
    // record.
    door_RecordsUsed = 501;
    personext_Table[700].aiFlags = 1;
    personext_Used = 701;
    mission_ResetWorld();
    EXPECT_EQ(door_Records[500].state, 0u);
    EXPECT_EQ(personext_Table[700].aiFlags, 0u);
}

// Files longer than the whole-file buffer takes are read part by part,
// through the same checks, into the same world.
TEST_F(Bms, AFileTooLongToReadWholeLoadsTheSameWorldPartByPart) {
    const std::vector<uint8_t> bytes = Mission();
    WriteFile("m.bms", bytes);
    std::vector<uint8_t> longer = bytes;
    // Sixteen bytes over the limit force the reading by parts. The filler is not zero and lies
    // behind the last area, so it must be ignored, not taken for more data.
    longer.resize(static_cast<size_t>(kBmsWholeFileLimit) + 16, 0x5A);
    WriteFile("long.bms", longer);
    ASSERT_EQ(mission_LoadBms("m.bms", 0), 1);
    const std::vector<uint8_t> block = BlockBytes();
    const int32_t zones = mission_World.zoneCount;
    const int32_t areas = mission_World.areaCount;
    for (const int32_t useStdio : {0, 1}) {
        ASSERT_EQ(mission_LoadBms("long.bms", useStdio), 1) << useStdio;
        EXPECT_TRUE(BlockBytes() == block) << useStdio;
        EXPECT_EQ(mission_World.zoneCount, zones);
        EXPECT_EQ(mission_World.areaCount, areas);
        EXPECT_STREQ(mission_World.areas[1].exitName, "m02.bms");
    }
}

TEST_F(Bms, TablesKeepTheirLimits) {
    BmsWriteMission m;
    ASSERT_EQ(bmswrite_Parse(kBmsDefaultDescription, &m), "");
    bmswrite_SetZones(&m, 130);
    bmswrite_SetAreas(&m, 131);
    std::vector<uint8_t> bytes = bmswrite_Write(m);
    // Each waypoint group takes 136 bytes with its count at offset 4. Groups 2, 3 and 4 get a
    // count over the limit of 32, a count of one, and a negative count, which is read as none.
    Put32(bytes, kWaypointGroupsAt + 136 * 2 + 4, 40);  // waypoint count 40
    Put32(bytes, kWaypointGroupsAt + 136 * 3 + 4, 1);    // count 1: stops at its waypoint
    Put32(bytes, kWaypointGroupsAt + 136 * 4 + 4, 0xFFFFFFFF);
    WriteFile("big.bms", bytes);
    ASSERT_EQ(mission_LoadBms("big.bms", 0), 1);
    EXPECT_EQ(mission_World.zoneCount, 128);
    // Zones are numbered from 1, so id 128 in the last entry shows that the first 128 of the 130
    // were kept, in order.
    EXPECT_EQ(mission_World.zones[127].id, 128u);
    EXPECT_EQ(mission_World.areaCount, 128);
    EXPECT_EQ(mission_World.waypointGroups[2].count, 32);
    EXPECT_EQ(mission_World.waypointGroups[3].flags & 1, 1u);
    EXPECT_EQ(mission_World.waypointGroups[4].count, 0);
}

TEST_F(Bms, NamesWithoutTheirZeroAreCutToTheirFields) {
    std::string description = "marker 6088 text=ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\n";
    std::vector<uint8_t> bytes = Mission(description);
    // Bytes 4 to 67 are the whole 64 byte name field. With no zero left in it the last letter
    // gives way to one, and 63 remain.
    for (int i = 4; i < 68; ++i) bytes[static_cast<size_t>(i)] = 'N';
    for (int i = 220; i < 251; ++i) bytes[static_cast<size_t>(i)] = 'E';
    WriteFile("names.bms", bytes);
    ASSERT_EQ(mission_LoadBms("names.bms", 0), 1);
    EXPECT_EQ(std::string(mission_World.header.name), std::string(63, 'N'));
    EXPECT_EQ(std::string(mission_World.header.environment), std::string(31, 'E'));
    EXPECT_EQ(std::string(dcb_Markers[0].kind.marker.name), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

TEST_F(Bms, DoorsStopAtThirtyAndWhenObjectIdsRunOut) {
    // Sets the building's number of doors to 45, past the 30 that one building may have.
    itemdef_Table[kDefBuilding].kindWord = 45;
    std::vector<uint8_t> r = Record(4300);
    ASSERT_EQ(dcb_CreateFromRecord(&dcb_Decorations[0], r.data(), nullptr), 1);
    EXPECT_EQ(item_ObjectIdsUsed, 30);
    EXPECT_EQ(door_Records[29].doorNumber, 30u);
    // Thirty ids are gone, so a limit of 31 leaves a single one: the second building gets only its
    // first door, in record 30, and the third gets none and keeps -1.
    combat_Fake.objectIdLimit = 31;
    ASSERT_EQ(dcb_CreateFromRecord(&dcb_Decorations[1], r.data(), nullptr), 1);
    EXPECT_EQ(dcb_Decorations[1].kind.building.firstDoor, 30);
    EXPECT_EQ(door_Records[30].owner, &dcb_Decorations[1]);
    ASSERT_EQ(dcb_CreateFromRecord(&dcb_Decorations[2], r.data(), nullptr), 1);
    EXPECT_EQ(dcb_Decorations[2].kind.building.firstDoor, -1);
}

TEST_F(Bms, AttachedWeaponsStopAtTheItemLimit) {
    std::string description;
    for (int i = 0; i < 1199; ++i) description += "item 4200\n";
    // This makes 1201 item records for 1200 slots. The first carrier takes the last slot, so its
    // weapon finds no room and must be left out without writing past the array.
    description += "item 4100\nitem 4100\n";
    WriteFile("full.bms", Mission(description));
    ASSERT_EQ(mission_LoadBms("full.bms", 0), 1);
    EXPECT_EQ(dcb_ItemCount, kDcbItems);
    // Bad "addeweap" entries are passed over.
    itemdef_Table[kDefCarrier].weapons[1].defIndex = 5000;
    std::strcpy(itemdef_Table[kDefCarrier].weapons[1].attachName, "BAD");
    WriteFile("bad.bms", Mission("item 4100\n"));
    ASSERT_EQ(mission_LoadBms("bad.bms", 0), 1);
    // The carrier and its good first weapon: a bad entry is skipped without ending the list or the
    // load.
    EXPECT_EQ(dcb_ItemCount, 2);
}

}  // namespace

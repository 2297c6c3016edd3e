// Mission files whose events part lies: counts past the file, ranges that
// leave their arrays, zones past the table, and parameters outside theirs.
// The events part is written here little-endian, after the default
// mission's zones, in place of the one the mission writer made.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "events_fixture.h"
#include "mkbms/bms_write.h"
#include "runtime/mem.h"
#include "world/bms.h"

namespace {

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The default mission up to its events part, the given bytes in its place,
// then its areas.
std::vector<uint8_t> WithEventsPart(const std::vector<uint8_t>& part) {
    BmsWriteMission m;
    EXPECT_EQ(bmswrite_Parse(kBmsDefaultDescription, &m), "");
    const std::vector<uint8_t> bytes = bmswrite_Write(m);
    size_t at = kBmsHeaderSize + m.records.size() * kBmsRecordSize + 128 * kBmsWaypointGroupSize +
                64 * kBmsGroupRecordSize + 32 * kBmsSpareRecordSize + m.zones.size() * kBmsZoneSize;
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), part.begin(), part.end());
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 12), bytes.end());
    return out;
}

std::vector<uint8_t> Counts(uint32_t events, uint32_t triggers, uint32_t actions) {
    std::vector<uint8_t> part;
    Put32(&part, events);
    Put32(&part, triggers);
    Put32(&part, actions);
    return part;
}

// What the actions could change: every group's record and each object's
// hit points, team and group.
std::vector<int64_t> Snapshot() {
    std::vector<int64_t> v;
    for (const GroupRecord& g : mission_World.groups) v.insert(v.end(), {g.state, g.liveCount, g.speed});
    for (DCB* array : {dcb_People, dcb_Items, dcb_Decorations}) {
        const int32_t count =
            array == dcb_People ? dcb_PeopleCount : array == dcb_Items ? dcb_ItemCount : dcb_DecorationCount;
        for (int32_t i = 0; i < count; ++i) v.insert(v.end(), {array[i].hitPoints, array[i].team, array[i].group});
    }
    return v;
}

using HostileEvents = EventsTest;

// Counts that pass the file refuse the whole mission file; nothing stays
// allocated.
TEST_F(HostileEvents, CountsPastTheFileRefuseTheMission) {
    ASSERT_EQ(LoadBytes(WithEventsPart(Counts(0, 0, 0))), 1);
    uint32_t blocks, bytes, gaps;
    mem_GetStats(&blocks, &bytes, &gaps);
    for (const std::vector<uint8_t>& part :
         {Counts(0x7FFFFFFF, 0, 0), Counts(4, 0, 0), Counts(0, 0xFFFFFFFF, 0), Counts(0, 0, 1000),
          Counts(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)}) {
        EXPECT_EQ(LoadBytes(WithEventsPart(part)), 0);
        EXPECT_EQ(mission_EventTables.events, nullptr);
        EXPECT_EQ(mission_EventTables.eventCount, 0u);
        uint32_t after;
        mem_GetStats(&after, &bytes, &gaps);
        EXPECT_EQ(after, blocks);
    }
}

// An event whose first trigger or action plus its count (read as a signed
// byte) leaves its array is never stepped; its bytes stay as loaded, and a
// saved game's records written over them are checked again.
TEST_F(HostileEvents, RangesThatLeaveTheirArraysAreNeverStepped) {
    const char* const cases[] = {
        "event first=50\naction 5 p1=1 p2=1\n",
        "event triggers=-1\naction 5 p1=1 p2=1\n",
        "event firstaction=2\naction 5 p1=1 p2=1\n",
        "event actions=2\naction 5 p1=1 p2=1\n",
        "event first=1\ntrigger 2 4 p1=200\naction 5 p1=1 p2=1\n",
    };
    for (const char* c : cases) {
        ASSERT_EQ(Load(events_Mission(c)), 1) << c;
        const MissionEvent stored = Event(0);
        mission_StepEvent(&Event(0));
        mission_RunEventsQuarter();
        EXPECT_EQ(mission_SwitchBits, 0u) << c;
        EXPECT_EQ(mission_EvalConditions(&Event(0)), 0) << c;
        EXPECT_EQ(std::memcmp(&stored, &Event(0), sizeof stored), 0) << c;
        Event(0).firstTrigger = 0;
        Event(0).triggerCount = 0;
        Event(0).firstAction = 0;
        Event(0).actionCount = 1;
        mission_CheckEventRanges();
        mission_StepEvent(&Event(0));
        EXPECT_EQ(mission_SwitchBits, 2u) << c;
        mission_SwitchBits = 0;
    }
}

// Only 128 zones are kept: a trigger on the 150th is disabled, one on the
// 100th finds its index.
TEST_F(HostileEvents, ZonesPastTheTableAreNotFound) {
    std::string zones;
    for (int i = 1; i <= 200; ++i) zones += "zone " + std::to_string(i) + " 0 10 0 10 0 0\n";
    ASSERT_EQ(Load(events_Mission(zones + "event\ntrigger 2 10 p1=7 p2=150\ntrigger 2 10 p1=7 p2=100\n")), 1);
    EXPECT_EQ(mission_World.zoneCount, 128);
    EXPECT_EQ(Trigger(0).kind, 0u);
    EXPECT_EQ(Trigger(1).kind, 2u);
    EXPECT_EQ(Trigger(1).p2, 100u);  // after the default mission's zone 1
    EXPECT_EQ(Trigger(1).flags & kTriggerUseZ, 0u);
}

// Parameters outside their tables answer false or do nothing.
TEST_F(HostileEvents, ParametersOutsideTheirTables) {
    ASSERT_EQ(Load(kBmsDefaultDescription), 1);
    for (const MissionTrigger& t :
         {MissionTrigger{0, 1, 4, 64, 0, 0, {}}, MissionTrigger{0, 1, 9, 64, 0, 0, {}},
          MissionTrigger{0, 1, 4, 0xFFFFFFFF, 0, 0, {}}, MissionTrigger{0, 1, 11, 2, 64, 0, {}},
          MissionTrigger{0, 1, 10, 2, 7, 0, {}}, MissionTrigger{0, 2, 11, 8, 64, 0, {}},
          MissionTrigger{0, 2, 10, 8, 128, 0, {}}, MissionTrigger{0, 3, 0, 0, 0, 0, {}},
          MissionTrigger{0, 4, 0, 40, 0, 0, {}}})
        EXPECT_EQ(mission_EvalCondition(&t), 0) << t.kind << "/" << t.code << "/" << t.p1 << "/" << t.p2;
    const std::vector<int64_t> before = Snapshot();
    for (const MissionAction& a : {MissionAction{{0, 2, 0, 64, 0, 0, 0, 0}}, MissionAction{{0, 11, 0, 64, 30, 0, 0, 0}},
                                   MissionAction{{0, 16, 0, 64, 3, 0, 0, 0}}, MissionAction{{0, 34, 0, 0, 0, 0, 0, 0}},
                                   MissionAction{{0, 32, 0, 64, 0, 0, 0, 0}}, MissionAction{{0, 33, 0, -1, 0, 0, 0, 0}},
                                   MissionAction{{0, 30, 0, 64, 0, 0, 0, 0}}})
        mission_DoAction(&a);
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace

// Reads untrusted bytes as a mission file's events part, in place of the
// events mission's (the mission writer's bytes before and after it, with
// zones 55 and 56): the
// mission loads through the C library or is refused, then its start
// events, 64 host server frames (four quarters of the events, every
// trigger and action they reach, on the world's objects) and its end
// events run. Whatever the bytes, the tables keep their counts, an event
// is stepped only when its ranges keep to their arrays, every in-zone
// trigger and zone command of such an event names a loaded zone, and the
// events' reset gives the heap back what it held before.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "combat/combat.h"
#include "fuzz_support.h"
#include "fuzz_world.h"
#include "mission/events.h"
#include "mkbms/bms_write.h"
#include "session/session.h"
#include "world/bms.h"
#include "world/group.h"

namespace {

std::vector<uint8_t> s_before, s_after;

int32_t box_Quiet(void*, const char*, const char*, uint32_t) { return kSysIdOk; }

// The events mission's bytes around its events part, which follows the
// zones.
void fuzz_Setup() {
    sys_SetMessageBoxHook(box_Quiet);
    fuzz_InitHeaps();
    fuzz_EnterScratchFolder("/tmp/kestrel_eventsXXXXXX");
    dcb_AllocArrays();
    fuzz_Define(1, 4100, 0, ITEMDEF_KIND_VEHICLE, 100);
    fuzz_Define(2, 4200, 0, ITEMDEF_KIND_OBJECT, 100);
    fuzz_Define(3, 4300, ITEMDEF_DOOR, ITEMDEF_KIND_BUILDING, 100);
    fuzz_Define(4, kItemWaypoint, 0, ITEMDEF_KIND_OBJECT, 100);
    fuzz_Define(5, kItemNamedMarker, 0, ITEMDEF_KIND_OBJECT, 100);
    fuzz_Define(6, 4999, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON, 100);
    fuzz_Define(7, 4520, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON, 100);
    itemdef_Count = 8;
    BmsWriteMission m;
    fuzz_Check(bmswrite_Parse(kBmsEventsDescription, &m).empty());
    const std::vector<uint8_t> bytes = bmswrite_Write(m);
    const size_t at = kBmsHeaderSize + m.records.size() * kBmsRecordSize + kWaypointGroups * kBmsWaypointGroupSize +
                      kMissionGroups * kBmsGroupRecordSize + kBmsSpareRecords * kBmsSpareRecordSize +
                      m.zones.size() * kBmsZoneSize;
    s_before.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    const size_t part = 12 + m.events.size() * kBmsEventSize + m.triggers.size() * kBmsTriggerSize +
                        m.actions.size() * kBmsActionSize;
    s_after.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + part), bytes.end());
}

bool fits(uint32_t first, int8_t count, uint32_t size) {
    return count >= 0 && uint64_t{first} + static_cast<uint64_t>(count) <= size;
}

void fuzz_CheckTables() {
    const MissionEventTables& t = mission_EventTables;
    fuzz_Check(t.eventCount == 0 || (t.events != nullptr && t.usable != nullptr));
    for (uint32_t i = 0; i < t.eventCount; ++i) {
        const MissionEvent& e = t.events[i];
        const bool usable = fits(e.firstTrigger, e.triggerCount, t.triggerCount) &&
                            fits(e.firstAction, e.actionCount, t.actionCount);
        fuzz_Check(usable == (t.usable[i] != 0));
        if (!usable) continue;
        for (int32_t k = 0; k < e.triggerCount; ++k) {
            const MissionTrigger& g = t.triggers[e.firstTrigger + static_cast<uint32_t>(k)];
            if ((g.kind == 1 || g.kind == 2) && g.code == 10) fuzz_Check(g.p2 < uint32_t(mission_World.zoneCount));
        }
    }
    fuzz_Check(mission_Outcome.quarter < 4);
}

void fuzz_Live() {
    for (DCB* array : {dcb_People, dcb_Items, dcb_Decorations}) {
        const int32_t count =
            array == dcb_People ? dcb_PeopleCount : array == dcb_Items ? dcb_ItemCount : dcb_DecorationCount;
        for (int32_t i = 0; i < count; ++i)
            if (array[i].defIndex != 0) array[i].hitPoints = 100;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_Setup(), true);
    (void)ready;
    if (size > 0x100000) return 0;
    std::vector<uint8_t> file = s_before;
    file.insert(file.end(), data, data + size);
    file.insert(file.end(), s_after.begin(), s_after.end());
    fuzz_WriteFile("m.bms", file.data(), file.size());
    item_ObjectIdsUsed = 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    if (mission_LoadBms("m.bms", 1) == 1) {
        fuzz_Live();
        mission_CountGroupMembers();
        fuzz_CheckTables();
        mission_PendingSignals = 0xFFFFFFFF;
        mission_RunStartEvents();
        for (int i = 0; i < 64; ++i) server_Frame();
        mission_RunEndEvents();
        fuzz_CheckTables();
    } else {
        fuzz_Check(mission_EventTables.events == nullptr && mission_EventTables.eventCount == 0);
    }
    mission_ResetEvents();
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}

// Reads untrusted bytes as a mission file: the check through the file
// manager, then the full load through the C library, with definitions that
// have doors, a mounted weapon and person extensions. Whatever the bytes,
// the counts keep to their arrays, every record in use points at the
// definition table, the tables keep to their limits, names are terminated,
// and the heap holds what it held before.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "combat/combat.h"
#include "fuzz_support.h"
#include "fuzz_world.h"
#include "world/bms.h"
#include "world/person_ext.h"
#include "world/world.h"

namespace {

// The limit reports answer at once and say nothing.
int32_t box_Quiet(void*, const char*, const char*, uint32_t) { return kSysIdOk; }

void fuzz_Setup() {
    sys_SetMessageBoxHook(box_Quiet);
    fuzz_InitHeaps();
    fuzz_EnterScratchFolder("/tmp/kestrel_bmsXXXXXX");
    dcb_AllocArrays();
    fuzz_Define(1, 4100, 0, ITEMDEF_KIND_VEHICLE);
    itemdef_Table[1].weapons[0].defIndex = 2;
    std::strcpy(itemdef_Table[1].weapons[0].attachName, "GUN");
    fuzz_Define(2, 4150, ITEMDEF_EWEAP, ITEMDEF_KIND_OBJECT);
    fuzz_Define(3, 4300, ITEMDEF_DOOR, ITEMDEF_KIND_BUILDING);
    itemdef_Table[3].kindWord = 30;
    fuzz_Define(4, 4520, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON);
    fuzz_Define(5, 4999, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON);
    fuzz_Define(6, kItemWaypoint, 0, ITEMDEF_KIND_OBJECT);
    fuzz_Define(7, kItemNamedMarker, 0, ITEMDEF_KIND_OBJECT);
    itemdef_Count = 8;
}

bool terminated(const char* s, size_t size) { return strnlen(s, size) < size; }

void fuzz_CheckArray(const DCB* array, int32_t count, int32_t capacity) {
    fuzz_Check(count >= 0 && count <= capacity);
    for (int32_t i = 0; i < capacity; ++i) {
        const DCB& d = array[i];
        if (d.def == nullptr) continue;
        fuzz_Check(i < count);
        fuzz_Check(d.def >= itemdef_Table && d.def < itemdef_Table + kItemDefMax);
        fuzz_Check(d.group >= 0 && d.group < kMissionGroups && d.team >= 0 && d.team <= 4);
        fuzz_Check(terminated(d.kind.marker.name, sizeof d.kind.marker.name) || d.defIndex != 7);
        if (d.person != nullptr) fuzz_Check(d.person->owner == &d);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_Setup(), true);
    (void)ready;
    if (size > 0x200000) return 0;
    fuzz_WriteFile("m.bms", data, size);
    item_ObjectIdsUsed = 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    mission_CheckBms("m.bms", 0);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    const int32_t loaded = mission_LoadBms("m.bms", 1);
    fuzz_Check(loaded == 0 || loaded == 1);
    fuzz_CheckArray(dcb_Items, dcb_ItemCount, kDcbItems);
    fuzz_CheckArray(dcb_Decorations, dcb_DecorationCount, kDcbDecorations);
    fuzz_CheckArray(dcb_Markers, dcb_MarkerCount, kDcbMarkers);
    fuzz_CheckArray(dcb_People, dcb_PeopleCount, kDcbPeople);
    const MissionWorld& w = mission_World;
    fuzz_Check(w.zoneCount >= 0 && w.zoneCount <= kZoneMax && w.areaCount >= 0 && w.areaCount <= kAreaMax);
    for (const WaypointGroup& g : w.waypointGroups) fuzz_Check(g.count >= 0 && g.count <= kWaypointsPerGroup);
    for (int32_t i = 0; i < w.areaCount; ++i) {
        fuzz_Check(terminated(w.areas[i].exitName, sizeof w.areas[i].exitName));
        fuzz_Check(w.areas[i].min.x <= w.areas[i].max.x && w.areas[i].min.z <= w.areas[i].max.z);
    }
    fuzz_Check(terminated(w.header.name, sizeof w.header.name) && terminated(w.header.terrain, sizeof w.header.terrain));
    if (loaded == 0) fuzz_Check(dcb_ItemCount == 0 && dcb_PeopleCount == 0);
    uint8_t header[kBmsHeaderSize];
    char info[64];
    mission_ReadBmsInfo("m.bms", header, info, sizeof info);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}

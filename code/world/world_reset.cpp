// The world emptied before a mission load and when a game restarts.
#include <cstring>

#include "ai/ai.h"
#include "combat/combat.h"
#include "mission/mission.h"
#include "world/bms.h"
#include "world/person_ext.h"
#include "world/world.h"
#include "world/world_local.h"

void dcb_ClearRecords(DCB* first, int32_t count) {
    if (first != nullptr && count > 0) std::memset(static_cast<void*>(first), 0, sizeof(DCB) * static_cast<size_t>(count));
}

void mission_ResetWorldButRecords() {
    ai_FreeAllControllers();
    ai_CreateTeams();
    MissionWorld& w = mission_World;
    const uint32_t crc = w.crc;
    const int32_t crcValid = w.crcValid;
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.crc = crc;
    w.crcValid = crcValid;
    dcb_AdvanceGenerations();
    personext_ResetAll();
    door_ResetRecords();
    dcb_PeopleCount = dcb_ItemCount = dcb_DecorationCount = dcb_MarkerCount = 0;
    item_ObjectIdsUsed = 0;
    mission_ResetEvents();
    static const char kNoName[] = "No Name Loaded";
    std::memcpy(w.header.bytes + 4, kNoName, sizeof kNoName);
    std::memcpy(w.header.name, kNoName, sizeof kNoName);
}

void mission_ResetWorld() {
    mission_ResetWorldButRecords();
    dcb_ClearRecords(dcb_People, kDcbTotal);
}

// The world emptied before a mission load and when a game restarts.
#include <cstring>

#include "ai/ai.h"
#include "combat/combat.h"
#include "mission/mission.h"
#include "world/bms.h"
#include "world/person_ext.h"
#include "world/world.h"

void mission_ResetWorld() {
    ai_FreeAllControllers();
    ai_CreateTeams();
    MissionWorld& w = mission_World;
    const uint32_t crc = w.crc;
    const int32_t crcValid = w.crcValid;
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.crc = crc;
    w.crcValid = crcValid;
    if (dcb_People != nullptr) std::memset(static_cast<void*>(dcb_People), 0, sizeof(DCB) * kDcbTotal);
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

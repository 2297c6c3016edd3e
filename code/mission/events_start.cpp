// The start events, stepped once by the mission load (on its own, so that
// a fake can record it).
#include "mission/events.h"

void mission_RunStartEvents() {
    MissionEventTables& t = mission_EventTables;
    for (uint32_t i = 0; i < t.eventCount; ++i)
        if (t.events[i].flags & kEventStart) mission_StepEvent(&t.events[i]);
}

// The end events, stepped once when the mission ends (on its own, so that a
// fake can record it).
#include "mission/events.h"

void mission_RunEndEvents() {
    MissionEventTables& t = mission_EventTables;
    for (uint32_t i = 0; i < t.eventCount; ++i)
        if (t.events[i].flags & kEventEnd) mission_StepEvent(&t.events[i]);
}

// The mission events' tests: the world's fixture on the real world, sound
// and session code, the neighbours that are not built yet recording their
// calls (events_neighbours_fake.h). A mission of a description is written
// and loaded with its objects alive and its groups counted; the mission's
// string table is made from a source; the host's server frames run. Every
// definition has 100 hit points.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/events_neighbours_fake.h"
#include "mission/events.h"
#include "world_fixture.h"

class EventsTest : public WorldTerrainTest {
protected:
    // The mission written as "m.bms" and loaded; 1 when it loaded.
    int32_t Load(const std::string& description);
    // Bytes as "m.bms" and loaded.
    int32_t LoadBytes(const std::vector<uint8_t>& bytes);
    // The mission's string table from a mkstrtab source.
    static void Table(const std::string& source);
    static void ServerFrames(int32_t n);
    // The object of the id among the people, items and decorations.
    static DCB* Object(uint32_t id);
    static MissionEvent& Event(uint32_t i) { return mission_EventTables.events[i]; }
    static MissionTrigger& Trigger(uint32_t i) { return mission_EventTables.triggers[i]; }
    static MissionAction& Action(uint32_t i) { return mission_EventTables.actions[i]; }
};

// A description of the default mission's objects (ids 1..8, the soldier in
// group 2) followed by more lines.
std::string events_Mission(const std::string& lines);

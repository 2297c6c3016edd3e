// How the AI fake answers the person set-up's team join, for the world's
// tests.
#pragma once

#include <cstdint>

struct AIController;
struct DCB;

// ai_GetController hands each person one controller of its own, kept until
// the reset, and ai_GetTeam the team of an id 0..kAiFakeTeams-1; a test
// turns either off to see the join do without it. Each records its call
// with the person's objectId ("ai_GetController(8)", "ai_GetTeam(3)",
// "AITeam::AddMember(3,8)").
constexpr int32_t kAiFakeTeams = 64;
constexpr int32_t kAiFakeControllers = 2048;
struct AiFakeSetup {
    int32_t controllers = 1;
    int32_t teams = 1;
    uint16_t brainIndex = 7;       // every brain's place in the brain table
    int32_t nearestWaypoint = 4;  // the nearest waypoint of any group
    int32_t aloft = 0;            // every object stands on the ground
};
extern AiFakeSetup ai_Fake;
// The setup, the controllers handed out and the teams' members back to none.
void ai_ResetFake();
// The person a controller of the fake was made for; none for any other.
DCB* ai_FakePersonOf(const AIController* controller);
// The team a controller last joined, -1 for none.
int32_t ai_FakeTeamOf(const AIController* controller);

// Mission groups and object commands: the bookkeeping of the 64 groups
// (mission_World.groups), the setters and commands the mission's events and
// script use, the three action dispatchers, the action codes, and the
// conditions they test.
//
// Group numbers outside 1..63, zones at or above the count loaded,
// waypoint groups at or above 128 and start waypoints above 32 do nothing
// (conditions answer 0) and write one line to the error log.
#pragma once

#include <cstdint>

#include "world/dcb.h"

// A mission action: word 1 the target kind, 2 the action code, 3 the group,
// object id or box, 4 and 5 the values, 6 a time (16.16 seconds); a box
// action's x range is words 3..5, its y range words 6..7.
constexpr int32_t kMissionActionWords = 8;
struct MissionAction {
    int32_t words[kMissionActionWords];
};
constexpr int32_t kActionTargetGroup = 3;
constexpr int32_t kActionTargetObject = 21;
constexpr int32_t kActionTargetBoxTeam2 = 12;
constexpr int32_t kActionTargetBoxTeam1 = 13;
// A zone condition: the zone, the group or object id, and flag 8 (the z
// range counts too).
struct ZoneCondition {
    int32_t zone;
    int32_t target;  // group number or object id
    uint32_t flags;
};
constexpr uint32_t kZoneConditionUseZ = 0x8;
// The marker item whose animRequest is the marker number.
constexpr uint32_t kItemMoveMarker = 6088;
// The steps a code-22 action keeps a soldier cautious, and the extension's
// AI word that counts them.
constexpr int32_t kCautiousSteps = 3720;
constexpr int32_t kCautiousWord = 0;

// km/h as 16.16 units per second: (((v x 256000) / 60) x 256) / 60, each
// division truncated toward zero, in 64 bits and saturated.
int32_t mission_KmhToSpeed(int32_t kmh);

// Bookkeeping.
void mission_CountGroupMembers();
void mission_RecountGroupLive();
void mission_SetGroupNormal(int32_t n);
void mission_SetGroupCautious(int32_t n);
void mission_AlertGroup(int32_t n);
void mission_SetGroupSpeed(int32_t n, int32_t kmh);
void mission_MoveGroupMembers(int32_t a, int32_t b);
void mission_SetGroupTeam(int32_t n, int32_t team);
void mission_SetObjectGroup(uint32_t id, int32_t n);
void mission_SetObjectTeam(uint32_t id, int32_t team);
void mission_SetObjectSpeed(uint32_t id, int32_t kmh);

// Commands.
void mission_DestroyGroup(int32_t n);
void mission_KillObject(uint32_t id);
void mission_RemoveGroupObjects(int32_t n);
void mission_RemoveObject(uint32_t id);
void mission_MoveGroupToMarker(int32_t n, int32_t marker);
void mission_MoveObjectToMarker(uint32_t id, int32_t marker);
void mission_SendGroupToWaypoints(int32_t n, int32_t group, int32_t start);
void mission_SendObjectToWaypoints(uint32_t id, int32_t group, int32_t start);
// The scripted insertions at a target marker: two soldiers who follow the
// person of the object id, or a helicopter with two soldiers flown in from
// above the player.
void mission_SpawnEscort(uint32_t id, int32_t marker);
void mission_SpawnInsertion(uint32_t id, int32_t marker);

// The dispatchers and the action codes 1..42 (others do nothing).
void mission_ApplyGroupAction(const MissionAction* action);
void mission_ApplyObjectAction(const MissionAction* action);
void mission_ApplyBoxAction(const MissionAction* action);
void dcb_ApplyActionCode(const MissionAction* action, DCB* object);

// Conditions: 1 or 0; an id or group of 0 gives 0.
int32_t mission_IsObjectAlive(uint32_t id);
int32_t mission_ObjectHasHitPoints(uint32_t id, int32_t n);
int32_t mission_ObjectDamagedBy(uint32_t id, int32_t n);
int32_t mission_ObjectUndamaged(uint32_t id);
int32_t mission_ObjectAlertIs(uint32_t id, int32_t state);
int32_t mission_PersonCarriesGroup(uint32_t id, int32_t n);
int32_t mission_GroupCarriesGroup(int32_t a, int32_t b);
int32_t mission_GroupInZone(const ZoneCondition* condition);
int32_t mission_ObjectInZone(const ZoneCondition* condition);

// Of the soldier code: the person put into its start state (mode 0: as at
// a spawn).
void org_ResetAtSpawn(DCB* person, int32_t mode);
// Of the soldier code: the value of action code 31 handed to a soldier of
// control code "org0" or "org1".
void org_SetActionValue(DCB* soldier, int32_t value);

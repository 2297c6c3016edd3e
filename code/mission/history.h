// The mission history: what has happened so far, kept as bits that only the
// world's code sets and the mission's triggers test. Subjects are mission
// groups (an object's group word) and object ids (the mission file's
// number). Every matrix is a table of rows of u32 words; bit b of a row is
// bit (b & 31) of its word b >> 5.
//
//   reached waypoint, by group      64 groups x 128 waypoint groups, a word each:
//                                   the bit is the waypoint number & 31
//   reached waypoint, by object     128 object ids x 128 waypoint groups
//   spotted, hit, engaged, each in four shapes:
//     group to group                row group a (64), bits group b (64)
//     object to group               row object id a (64), bits group b (128)
//     group to object               row object id b (64), bits group a (128)
//     object to object              row object id a (128), bits object id b (128)
//
// A mark whose row or bit lies outside its matrix is dropped (negative
// subjects among them), and a test of one is false. Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t kHistoryGroups = 64;
constexpr uint32_t kHistoryObjects = 128;
constexpr uint32_t kHistoryWaypointGroups = 128;

// The 14 matrices, in the order saved games keep them: the two
// reached-waypoint ones, then spotted, hit and engaged in the four shapes.
enum HistoryMatrix : uint32_t {
    kHistGroupWaypoint,
    kHistObjectWaypoint,
    kHistSpotGroupGroup,
    kHistSpotObjectGroup,
    kHistSpotGroupObject,
    kHistSpotObjectObject,
    kHistHitGroupGroup,
    kHistHitObjectGroup,
    kHistHitGroupObject,
    kHistHitObjectObject,
    kHistEngageGroupGroup,
    kHistEngageObjectGroup,
    kHistEngageGroupObject,
    kHistEngageObjectObject,
    kHistMatrices
};

// Mission lifetime: the matrices, cleared when the mission's events are
// reset.
struct MissionHistory {
    uint32_t groupWaypoint[kHistoryGroups][kHistoryWaypointGroups];
    uint32_t objectWaypoint[kHistoryObjects][kHistoryWaypointGroups];
    struct Relation {
        uint32_t groupGroup[64][2];
        uint32_t objectGroup[64][4];
        uint32_t groupObject[64][4];
        uint32_t objectObject[128][4];
    } relations[3];  // spotted, hit, engaged
};
extern MissionHistory mission_History;

// A matrix's rows and words per row, and its first word.
struct HistoryShape {
    uint32_t rows, words;
};
HistoryShape history_Shape(HistoryMatrix matrix);
uint32_t* history_Words(HistoryMatrix matrix);

// Bit `bit` of row `row` set, and tested (0 or 1); a row or bit outside the
// matrix does nothing and tests 0. The reached-waypoint matrices take the
// bit as waypoint group x 32 + (waypoint & 31).
void history_SetBit(HistoryMatrix matrix, uint32_t row, uint32_t bit);
int32_t history_TestBit(HistoryMatrix matrix, uint32_t row, uint32_t bit);

// The setters the world calls.
void history_MarkGroupWaypoint(int32_t group, int32_t waypointGroup, int32_t waypoint);
void history_MarkObjectWaypoint(uint32_t id, int32_t waypointGroup, int32_t waypoint);
void history_MarkSpotGroupGroup(int32_t groupA, int32_t groupB);
void history_MarkHitGroupGroup(int32_t groupA, int32_t groupB);
void history_MarkEngageGroupGroup(int32_t groupA, int32_t groupB);
void history_MarkSpotObjectGroup(uint32_t idA, int32_t groupB);
void history_MarkHitObjectGroup(uint32_t idA, int32_t groupB);
void history_MarkEngageObjectGroup(uint32_t idA, int32_t groupB);
void history_MarkSpotGroupObject(int32_t groupA, uint32_t idB);
void history_MarkHitGroupObject(int32_t groupA, uint32_t idB);
void history_MarkEngageGroupObject(int32_t groupA, uint32_t idB);
void history_MarkSpotObjectObject(uint32_t idA, uint32_t idB);
void history_MarkHitObjectObject(uint32_t idA, uint32_t idB);
void history_MarkEngageObjectObject(uint32_t idA, uint32_t idB);

// The testers the triggers read: a reached waypoint, and a relation of its
// matrix with the row and bit subjects as the setter takes them.
int32_t history_TestWaypoint(HistoryMatrix matrix, uint32_t row, uint32_t waypointGroup, uint32_t waypoint);
int32_t history_TestRelation(HistoryMatrix matrix, uint32_t row, uint32_t bit);

// Every matrix cleared; the whole reached-waypoint row (all 128 waypoint
// groups) of a group or of an object id.
void history_ClearAll();
void history_ClearGroupWaypoints(uint32_t group);
void history_ClearObjectWaypoints(uint32_t id);

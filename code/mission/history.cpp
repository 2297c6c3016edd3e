// The mission history's bit matrices: marks, tests and the clears.
#include "mission/history.h"

#include <cstring>

// Every mark and test works on this one object. The setters and testers turn their subjects into a
// row and a bit, then history_SetBit and history_TestBit check both against history_Shape before
// they index what history_Words returns. Those two functions must therefore agree with the arrays
// of MissionHistory for each matrix, or a checked index could still land in the wrong place. The
// object has static storage, so it starts as all zeros: nothing has happened yet.
MissionHistory mission_History;

namespace {

// Counted from kHistSpotGroupGroup, a matrix number divided by this picks spotted, hit or engaged,
// and the remainder picks the shape. The enum's order must keep to that.
constexpr uint32_t kRelationMatrices = 4;

// Subjects come in signed (group words) and unsigned (object ids); a
// negative one is as far outside every matrix as a huge one.
uint32_t subject(int32_t v) { return static_cast<uint32_t>(v); }

// A waypoint mark's bit: the waypoint group's word, the waypoint's bit of it;
// a waypoint group of 128 or more lies past the row.
uint32_t waypointBit(uint32_t waypointGroup, uint32_t waypoint) {
    // Group 3 with waypoint 37 gives 3 * 32 + 5 = 101. The early UINT32_MAX fails the later range
    // check; without it a huge group could wrap, as 0x08000000 * 32 is 0 in 32 bits, and hit a
    // real bit.
    return waypointGroup >= kHistoryWaypointGroups ? UINT32_MAX : waypointGroup * 32 + (waypoint & 31);
}

}  // namespace

HistoryShape history_Shape(HistoryMatrix matrix) {
    switch (matrix) {
        case kHistGroupWaypoint: return {kHistoryGroups, kHistoryWaypointGroups};
        case kHistObjectWaypoint: return {kHistoryObjects, kHistoryWaypointGroups};
        default: break;
    }
    // No row is below 0 rows, so an unknown matrix is turned away before the null pointer from
    // history_Words could be used.
    if (matrix >= kHistMatrices) return {0, 0};
    // kHistHitGroupObject is 8: (8 - 2) % 4 is 2, so 64 rows of 4 words.
    switch ((matrix - kHistSpotGroupGroup) % kRelationMatrices) {
        case 0: return {64, 2};
        case 1: return {64, 4};
        case 2: return {64, 4};
        default: return {128, 4};
    }
}

uint32_t* history_Words(HistoryMatrix matrix) {
    MissionHistory& h = mission_History;
    if (matrix == kHistGroupWaypoint) return &h.groupWaypoint[0][0];
    if (matrix == kHistObjectWaypoint) return &h.objectWaypoint[0][0];
    if (matrix >= kHistMatrices) return nullptr;
    // For the same matrix 8, (8 - 2) / 4 is 1, the hit relation.
    MissionHistory::Relation& r = h.relations[(matrix - kHistSpotGroupGroup) / kRelationMatrices];
    switch ((matrix - kHistSpotGroupGroup) % kRelationMatrices) {
        case 0: return &r.groupGroup[0][0];
        case 1: return &r.objectGroup[0][0];
        case 2: return &r.groupObject[0][0];
        default: return &r.objectObject[0][0];
    }
}

void history_SetBit(HistoryMatrix matrix, uint32_t row, uint32_t bit) {
    const HistoryShape s = history_Shape(matrix);
    // A negative subject arrives here as a huge unsigned number and is dropped by the same
    // comparison.
    if (row >= s.rows || bit >= s.words * 32) return;
    // In the spotted group-to-group matrix, row 3 and bit 40 give word 3 * 2 + 1 = 7 and mask 1 <<
    // 8.
    history_Words(matrix)[row * s.words + (bit >> 5)] |= 1u << (bit & 31);
}

int32_t history_TestBit(HistoryMatrix matrix, uint32_t row, uint32_t bit) {
    const HistoryShape s = history_Shape(matrix);
    if (row >= s.rows || bit >= s.words * 32) return 0;
    return (history_Words(matrix)[row * s.words + (bit >> 5)] >> (bit & 31)) & 1;
}

void history_MarkGroupWaypoint(int32_t group, int32_t waypointGroup, int32_t waypoint) {
    history_SetBit(kHistGroupWaypoint, subject(group), waypointBit(subject(waypointGroup), subject(waypoint)));
}

void history_MarkObjectWaypoint(uint32_t id, int32_t waypointGroup, int32_t waypoint) {
    history_SetBit(kHistObjectWaypoint, id, waypointBit(subject(waypointGroup), subject(waypoint)));
}

// Marks run one way: a's row gets b's bit, and b's row is left alone.
void history_MarkSpotGroupGroup(int32_t a, int32_t b) { history_SetBit(kHistSpotGroupGroup, subject(a), subject(b)); }
void history_MarkEngageGroupGroup(int32_t a, int32_t b) {
    history_SetBit(kHistEngageGroupGroup, subject(a), subject(b));
}
// This shape has 64 object rows, so an id of 64 or more is dropped here though the
// object-to-object matrices take it.
void history_MarkSpotObjectGroup(uint32_t a, int32_t b) { history_SetBit(kHistSpotObjectGroup, a, subject(b)); }
void history_MarkEngageObjectGroup(uint32_t a, int32_t b) { history_SetBit(kHistEngageObjectGroup, a, subject(b)); }
// Group to object: the row is the object, the bit the group.
void history_MarkSpotGroupObject(int32_t a, uint32_t b) { history_SetBit(kHistSpotGroupObject, b, subject(a)); }
void history_MarkEngageGroupObject(int32_t a, uint32_t b) { history_SetBit(kHistEngageGroupObject, b, subject(a)); }
void history_MarkSpotObjectObject(uint32_t a, uint32_t b) { history_SetBit(kHistSpotObjectObject, a, b); }
void history_MarkEngageObjectObject(uint32_t a, uint32_t b) { history_SetBit(kHistEngageObjectObject, a, b); }

int32_t history_TestWaypoint(HistoryMatrix matrix, uint32_t row, uint32_t waypointGroup, uint32_t waypoint) {
    // In a relation matrix the packed bit would be read as a subject number, so other matrices
    // test 0.
    if (matrix != kHistGroupWaypoint && matrix != kHistObjectWaypoint) return 0;
    return history_TestBit(matrix, row, waypointBit(waypointGroup, waypoint));
}

int32_t history_TestRelation(HistoryMatrix matrix, uint32_t row, uint32_t bit) {
    // The reached-waypoint matrices are refused, since their bits need the packing that
    // history_TestWaypoint does.
    if (matrix < kHistSpotGroupGroup || matrix >= kHistMatrices) return 0;
    return history_TestBit(matrix, row, bit);
}

void history_ClearAll() { std::memset(&mission_History, 0, sizeof mission_History); }

void history_ClearGroupWaypoints(uint32_t group) {
    // The size is that of one row, 128 words, so other groups keep their marks; a group outside
    // the matrix clears nothing.
    if (group < kHistoryGroups) std::memset(mission_History.groupWaypoint[group], 0, sizeof mission_History.groupWaypoint[0]);
}

void history_ClearObjectWaypoints(uint32_t id) {
    // Only the object's own row goes; what its group has reached stays in groupWaypoint.
    if (id < kHistoryObjects) std::memset(mission_History.objectWaypoint[id], 0, sizeof mission_History.objectWaypoint[0]);
}

// Line of sight and segment sweeps: a sphere swept along a segment against
// the convex part hulls of objects, the sight line between two points over
// terrain and objects, the first object a segment meets, and the target
// scans that rank what lies in the sensing cones in front of a pose.
//
// los_TestBetween is declared in obj_segment.h, los_TestEyeLine in world.h.
#pragma once

#include <cstdint>

#include "combat/combat.h"
#include "world/obj_segment.h"

// What the scans read of game states kept elsewhere: the game hides the
// local player's object from targeting; the coarse tests (game flag
// 0x20000) replace the hull sweeps of the nearest-object query.
struct LosContext {
    int32_t playerHidden;
    int32_t coarseTests;
};
// Mission lifetime; set by the game states that own them.
extern LosContext los_Context;
void los_ResetContext();

// People of the first excluded object's team nearer the start than this do
// not block.
constexpr int32_t kLosTeamMateReach = 0x30000;

// The sweep of the query's sphere against count objects from first on: 1
// when none was hit, 0 when one was, the segment then ending at the last
// hit (the nearest), hitDist its new length and hitIndex the object.
// Objects not to be targeted or in their destroyed look end the segment
// but are recorded (hitFlag 1) only with recordFlagged.
int32_t los_SegmentVsHulls(DCB* first, int32_t count, SegmentQuery* query, int32_t recordFlagged);

// The first object the segment meets (decorations, items, then people), or
// none; end becomes the hit point.
DCB* los_NearestObjectEx(DCB* excluded, const FixVec* start, FixVec* end, int32_t recordFlagged);
DCB* los_NearestObject(DCB* excluded, const FixVec* start, FixVec* end);
// The nearest decoration or item of the coarse test; end unchanged.
DCB* los_NearestStructure(DCB* excluded, const FixVec* start, const FixVec* end);
// The decoration or item a round's trace meets first; end becomes the hit.
DCB* los_TraceLineOfFire(DCB* excluded, const FixVec* start, FixVec* end);
// The living team-mate of the excluded object in the line at least 3.0 from
// the start, or none; end becomes its position.
DCB* los_PersonOnSegment(DCB* excluded, const FixVec* start, FixVec* end);

// TargetQuery flag bits.
constexpr uint32_t kTargetConeA = 0x1;
constexpr uint32_t kTargetConeB = 0x2;
constexpr uint32_t kTargetConeCAngle = 0x4;
constexpr uint32_t kTargetAllTeams = 0x8;
constexpr uint32_t kTargetConeC = 0x10;
constexpr uint32_t kTargetPeople = 0x20;
constexpr uint32_t kTargetItems = 0x40;
constexpr uint32_t kTargetDecorations = 0x80;
constexpr uint32_t kTargetMarkedAnyTeam = 0x100;
constexpr uint32_t kTargetRounds = 0x200;
constexpr uint32_t kTargetSkipCarrier = 0x400;
constexpr uint32_t kTargetNoSightTest = 0x8000;
// The score of a rejected candidate.
constexpr int32_t kTargetReject = 0x7fffffff;
// A candidate list holds this many.
constexpr int32_t kTargetCandidates = 128;
// Dead objects stay candidates this many frames after their death.
constexpr int32_t kTargetDeadFrames = 16;
// Candidates this near are accepted whatever the cones say.
constexpr int32_t kTargetNear = 0x50000;

struct TargetQuery {
    const FixPose* pose;  // origin and axes of the scan
    DCB* owner;           // none for a pure geometric scan
    uint32_t flags;
    int32_t mode;  // 0..11: the scoring rule
    int32_t rangeB, rangeA, rangeC;
    uint32_t angleC, angleB, angleA;
    uint16_t team;  // skipped unless kTargetAllTeams
    int32_t found;
};

// The best visible target, or none; up to n (at most 128) visible targets
// best first into out (may be none), their number in found.
DCB* los_FindTargets(TargetQuery* query, DCB** out, int32_t n);
// Higher is better; kTargetReject rejects. Products and negations in 64
// bits, saturated to 32.
int32_t los_ScoreTarget(const TargetQuery* query, DCB* candidate, int32_t distance, uint32_t angle);
// 1 when the candidate passes the scan's candidate test; polar and angle
// receive its offset from the pose.
int32_t los_TestCandidate(DCB* candidate, TargetQuery* query, ObjPolar* polar, const FixMatrix* pose,
                          const FixVec* origin, uint32_t* angle);
// The candidate test of a scan from the query's pose; polar may be none.
int32_t los_CheckTarget(TargetQuery* query, DCB* candidate, ObjPolar* polar);
// The first of n candidates not among the m recent ones; when every one is
// recent (or n is 0) the recent list is cleared and the first returned
// (none for n 0). A negative n returns current.
DCB* los_PickNotRecent(DCB* current, int32_t n, DCB* const* candidates, DCB** recent, int32_t m);

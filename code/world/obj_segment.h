// Tests along a straight segment: the query record every object-versus-
// segment test shares, its filling, the first object of an array a segment
// meets, the height under a point over objects and terrain, and the line of
// sight between two objects.
#pragma once

#include <cstdint>

#include "world/dcb.h"

constexpr int32_t kSegmentExcludes = 4;
// Shorter segments (1/4096 unit) are refused and count as clear.
constexpr int32_t kSegmentMinLength = 16;

struct SegmentQuery {
    FixVec start;
    FixVec end;
    int32_t dir[3];  // 16.16 unit direction from start to end
    int32_t length;  // 16.16
    int32_t boxMin[3];  // the two ends' box, padded by the radius
    int32_t boxMax[3];
    int32_t radius;
    DCB* exclude[kSegmentExcludes];  // skipped by the tests; unused entries none
    int32_t hitFlag;
    int32_t hitDist;  // along the segment; the length when nothing was hit
    int32_t hitIndex;  // in the tested array
    int32_t hitPart, hitFace;  // for the bounce of thrown objects
    uint32_t hitZone;  // the face tests': the face's flag word and surface code
    int32_t hitSurface;
};

// 0 when filled, 1 when the segment is shorter than kSegmentMinLength (the
// record is then zeroed but for nothing else).
int32_t obj_InitSegmentQuery(SegmentQuery* query, const FixVec* start, const FixVec* end, int32_t radius);
// The first of count records from first on, in array order, whose convex
// hulls the segment meets: 0 with the query holding it (hitDist is the
// distance to the point of the line nearest the object's centre), 1 when
// none is met.
int32_t obj_SegmentVsObjects(DCB* first, int32_t count, SegmentQuery* query);
// The height of the highest surface under the point, the decorations',
// the items' and (unless objectsOnly) the terrain's, and in *hit the object
// giving it (none for the terrain, or when nothing was met: the point's own
// height with objectsOnly).
int32_t obj_SweepTest(const FixVec* point, DCB* excluded, DCB** hit, int32_t objectsOnly);
// 1 when the line between the aim points of a and b is clear.
int32_t los_ObjectToObject(DCB* a, DCB* b);

// Of the object code and the sight lines, which the sight test calls: the
// point to aim at (its kind of answer, 1..4), and 1 when the line p1-p2 is
// clear of terrain and objects, viewer and target skipped.
int32_t dcb_GetAimPoint(FixVec* point, DCB* object);
int32_t los_TestBetween(DCB* viewer, DCB* target, const FixVec* p1, const FixVec* p2, int32_t offset);

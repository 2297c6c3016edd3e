// What the hull test files share: the segment in world space, the rules
// that make the variants, and the test of one object's faces.
#pragma once

#include <cstdint>

#include "combat/hull.h"

struct HullSegment {
    FixVec start, end;
    int32_t dir[3];
    int32_t length;
    int32_t boxMin[3], boxMax[3];
};

inline HullSegment hull_SegmentOf(const RoundQuery& q) {
    return HullSegment{q.start,
                       q.end,
                       {q.direction.x, q.direction.y, q.direction.z},
                       q.length,
                       {q.box[0], q.box[1], q.box[2]},
                       {q.box[3], q.box[4], q.box[5]}};
}

enum HullSides : uint8_t {
    kSidesOneWayRule,  // both crossings, but front to back for one-way faces
    kSidesFrontOnly,   // one-sided faces front to back
    kSidesBoth,
};

struct HullRule {
    // Rounds: the second model in its state, the scale, parts hidden or
    // broken skipped, kFaceNoRounds faces skipped, a tie kept by the later
    // face. Sight lines: the first model, hidden parts skipped, see-through
    // faces and (clothPasses) cloth skipped, a tie kept by the earlier.
    bool roundForm;
    HullSides sides;
    bool sphere;
    bool firstOnly;
    bool clothPasses;
};

struct HullHit {
    uint32_t zone;
    int32_t surface;
    int32_t dist;
    int32_t part;
    int32_t face;
};

// True when the object's box (its position +- its radius, grown in x and
// y) misses the segment's: the first and cheapest rejection.
inline bool hull_BoxMisses(const DCB* d, const HullSegment& s, int32_t growXY) {
    const int64_t r = d->radius, x = d->pos.x, y = d->pos.y, z = d->pos.z;
    return x + r < int64_t{s.boxMin[0]} - growXY || x - r > int64_t{s.boxMax[0]} + growXY ||
           y + r < int64_t{s.boxMin[1]} - growXY || y - r > int64_t{s.boxMax[1]} + growXY ||
           z + r < s.boxMin[2] || z - r > s.boxMax[2];
}

// Tests the object's faces against the segment (its box already met); true when a face nearer
// than (or, for rounds, as near as) best->dist was hit, then in best.
bool hull_TestObject(DCB* object, const HullSegment& s, const HullRule& rule, HullHit* best);
// True when the point of the segment's line nearest the centre (not
// clamped to the segment) lies within reach of it.
bool hull_NearLine(const FixVec& centre, const HullSegment& s, int64_t reach);
// True when d is one of the n excluded objects.
bool hull_IsExcluded(DCB* const* excluded, int32_t n, const DCB* d);
// The rounds' loop over count objects from first on with the rule, the
// object box grown by growXY: 1 when nothing was hit, else 0.
int32_t hull_TraceRound(DCB* first, int32_t count, RoundQuery* q, const HullRule& rule, int32_t growXY);
// A 64-bit value held to 32 bits.
int32_t hull_Sat32(int64_t v);

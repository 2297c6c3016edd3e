// Segment hit tests against the part hulls of objects and the bones of
// people, as the rounds' flight asks them.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

struct DCB;

// One round step's segment and, once a test found something, its hit.
constexpr int32_t kRoundQueryExcludes = 3;
struct RoundQuery {
    FixVec start;
    FixVec end;        // start + velocity
    FixVec direction;  // unit vector, 16.16
    int32_t length;    // 16.16
    int32_t box[6];    // min x, y, z, max x, y, z of start and end
    DCB* excluded[kRoundQueryExcludes];
    uint32_t hitZone;  // the face's flag word, or the bone's zone value
    uint32_t surface;  // the face's surface code; 19 for a bone
    uint32_t hit;      // 1 when a test found something
    int32_t distance;  // 16.16 from start
    int32_t objectIndex;
    int32_t partIndex;  // model part, or bone for people
    int32_t faceIndex;
};

// The nearest face hit over count objects from objects on: 1 when nothing
// was hit, 0 when the query holds a hit. oneWayRule nonzero: one-sided faces
// are hit from both sides unless flagged one-way.
int32_t round_TraceObjects(DCB* objects, int32_t count, RoundQuery* q, int32_t oneWayRule);
// The bone test over all people with the round's radius; 1 when nothing was
// hit.
int32_t round_TracePeople(RoundQuery* q, int32_t radius);

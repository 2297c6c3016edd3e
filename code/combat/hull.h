// Segment hit tests against the exact hulls of object models, the bone test
// for people and the line of fire between two objects.
//
// A model's collision parts each own a run of faces (44 bytes), of vertices
// (8 bytes: i16 x, y, z in 1/256 units of the part's space, one unused) and
// of normals (8 bytes: i16 nx, ny, nz with 16384 = 1.0, then the projection
// code: 1 tests a point in (x, y), 2 in (x, z), 4 in (y, z)). A face:
//   0  three i16 vertex indices into the part's vertices
//   6  i16 normal index into the part's normals
//   8  plane offset (16.16): a point's signed distance is (n . p) >> 14 + offset
//   12 box in part space: min x, max x, min y, max y, min z, max z (16.16)
//   36 flags (kFace*)
//   40 surface code
//   41 written by the check: nonzero when an index is bad (the face is skipped)
// The indices of a model's faces are checked once, the first time any test
// meets the model.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "world/dcb.h"
#include "world/obj_segment.h"

struct ModelCollision;

constexpr uint32_t kFaceSize = 44;
constexpr uint32_t kFaceTwoSided = 0x1;
constexpr uint32_t kFaceSeeThrough = 0x2;  // transparent to sight lines
constexpr uint32_t kFaceNoRounds = 0x100;
constexpr uint32_t kFaceOneWay = 0x800;  // rounds pass it from behind
constexpr int32_t kSurfaceCloth = 16;
constexpr int32_t kSurfaceFlesh = 19;
// Part-record offsets of the three runs.
constexpr uint32_t kPartVertexCount = 4, kPartFirstVertex = 8;
constexpr uint32_t kPartFaceCount = 12, kPartFirstFace = 16;
constexpr uint32_t kPartNormalCount = 20, kPartFirstNormal = 24;
// Face offsets.
constexpr uint32_t kFaceNormalAt = 6, kFacePlaneAt = 8, kFaceBoxAt = 12, kFaceFlagsAt = 36,
                   kFaceSurfaceAt = 40, kFaceBadAt = 41;
// Object flag bits the tests read beyond the world's names.
constexpr uint32_t kDcbPlacedMine = 0x20000000;
// The far distance a failed divide gives.
constexpr int32_t kHullFarDistance = 0x40000000;
// A person's bones are the segments of its model's first render model: a
// bone's point is its pivot on the posed skeleton, its hit radius the f32
// (units) at this offset of its segment record, its zone its number.
constexpr uint32_t kSegHitRadius = 40;
// People: the reach added to every sphere, and the most a hand's bone
// (15 and 16) may reach.
constexpr int32_t kBoneReachPad = 3276;
constexpr int32_t kHandBoneReach = 12288;

// One round step's segment and, once a test found something, its hit. The
// object tests start with no hit at the full length.
constexpr int32_t kRoundQueryExcludes = 3;
struct RoundQuery {
    FixVec start;
    FixVec end;        // start + velocity
    FixVec direction;  // unit vector, 16.16; 0 for a vertical probe
    int32_t length;    // 16.16
    int32_t box[6];    // min x, y, z, max x, y, z of start and end
    DCB* excluded[kRoundQueryExcludes];
    uint32_t hitZone;     // the face's flag word, or the bone's zone value
    uint32_t surface;     // the face's surface code; 19 for a bone
    uint32_t hit;         // 1 when a test found something
    int32_t distance;     // 16.16 from start
    int32_t objectIndex;  // in the tested array
    int32_t partIndex;    // model part, or bone for people
    int32_t faceIndex;
};

// The nearest face hit over count objects from first on: 1 when nothing
// was hit, 0 with the hit in q. oneWayRule: one-sided faces are hit from
// both sides but for kFaceOneWay ones, hit only front to back; without it
// every one-sided face is hit only front to back.
int32_t round_TraceObjects(DCB* first, int32_t count, RoundQuery* q, int32_t oneWayRule);
// The prediction forms: objects met within 128 units of the query box in
// x and y; one-sided faces front to back only, or every face both ways.
int32_t round_PredictTraceObjects(DCB* first, int32_t count, RoundQuery* q);
int32_t round_PredictTraceObjectsTwoSided(DCB* first, int32_t count, RoundQuery* q);
// Every face both ways and no sphere test (the sun's occlusion line).
int32_t round_TraceObjectsWide(DCB* first, int32_t count, RoundQuery* q);
// The bones of every person (padded by radius): 1 when nothing was hit.
int32_t round_TracePeople(RoundQuery* q, int32_t radius);

// The sight lines' face tests (the first model, see-through faces and, with
// the second excluded slot empty, cloth passed): the nearest hit's distance
// or 0 for none; the Any form answers 0 at the first hit, 1 for none.
int32_t los_SegmentNearestObjectHit(DCB* first, int32_t count, SegmentQuery* q);
int32_t los_SegmentAnyObjectHit(DCB* first, int32_t count, SegmentQuery* q);

// The line of fire from a's point to b's point: 1 clear; 2 clear with an
// end at or below the water; 3 the terrain in the way (unless either
// stands on a support); 0 longer than the view distance; a negative value
// minus the distance to the decoration or item in the way. The NoTerrain
// form tests no terrain, excludes only a and b, and refuses 800 units.
int32_t los_CheckLineOfFire(DCB* a, const FixVec* from, DCB* b, const FixVec* to);
int32_t los_CheckLineOfFireNoTerrain(DCB* a, const FixVec* from, DCB* b, const FixVec* to);

// 1 when the part-space point lies inside the face's triangle, projected
// by the code (1, 2 or 4); a point on an edge two triangles share is
// inside exactly one of them.
int32_t hull_PointInFace(const FixVec* point, const uint8_t* face, const uint8_t* vertices,
                         int32_t projection);
// Marks every face of the model whose vertex or normal index leaves its
// part's runs, or whose normal has no projection code; once per model.
void hull_CheckFaces(ModelCollision* c);
// The link group byte of an object (0: none).
int32_t hull_LinkGroup(const DCB* object);

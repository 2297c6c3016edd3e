// What the hull and ground files share: reading the checked collision
// records, the part-space moves and the 64-bit clamps.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "world/dcb.h"

struct ModelCollision;

// The most spheres one test takes (a probe column is 33).
constexpr int32_t kHullMaxSpheres = 33;
constexpr int32_t kHullLadderWiden = 0x6000;  // 0.375
constexpr int32_t kHullProbeRadius = 0x8000;  // 0.5
// Surface bits: 0x2 stands on a floor; the local player's word keeps bits 1..5.
constexpr uint32_t kSurfaceOnFloor = 0x2;
constexpr uint32_t kSurfaceWordFloorBits = 0x3E;

// A run of records [first, end), cut to the array it indexes.
struct HullRun {
    uint32_t first, end;
};
struct HullPlane {
    int32_t nx, ny, nz, d;
};
// min x, max x, min y, max y, min z, max z.
struct HullBox {
    int32_t v[6];
};

// The collision data of the object's contact model with its part matrices;
// both none without either.
struct PosedHulls {
    const ModelCollision* c;
    const FixMatrix* mats;
};
PosedHulls hull_Posed(DCB* object);

int32_t hull_GroupCount(const ModelCollision* c);
HullRun hull_GroupHulls(const ModelCollision* c, int32_t group);
const uint8_t* hull_At(const ModelCollision* c, uint32_t hull);
HullRun hull_Planes(const ModelCollision* c, const uint8_t* hull);
HullPlane hull_Plane(const ModelCollision* c, uint32_t plane);
HullBox hull_Box(const uint8_t* hull);
// 1 when the point's box of half-size reach touches the box.
int32_t hull_BoxTouches(const HullBox& b, const FixVec& c, int64_t reach);
int64_t hull_Dot(const HullPlane& p, const FixVec& c);
// A world point into the part's space (the inverse of its matrix, 2.22
// products rounded), and a part-space vector back into world space.
FixVec hull_ToPart(const FixMatrix* m, const FixVec& p);
void hull_RotateToWorld(const FixMatrix* m, const int64_t v[3], int64_t out[3]);
int32_t hull_Clamp32(int64_t v);
int64_t hull_ClampPush(int64_t v);
// 1 when a sphere's centre is within the object's radius plus its own of
// the object's position on every axis.
int32_t hull_NearEnough(const DCB* object, const FixVec* centres, const int32_t* radii, int32_t count);
// Door k of a building's group (group - first door), -1 when the group is
// no door: k must be below the door count and 32 and its record filled.
int32_t hull_DoorOf(const DCB* building, int32_t group);
// The contact list into floorContacts, the rest zeroed.
void hull_CopyFloorContacts(DCB* object);

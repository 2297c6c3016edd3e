// Hull contacts: people's bodies as two spheres against the convex hulls of
// the objects near them, the building floors (rooms) an object or a point is
// in, the ground under a point of an object and the object it stands on, the
// ground tilt under a vehicle, the knock-back of a hit person and the hit
// reaction that raises a soldier's alert.
//
// The hulls are the model's collision data as the model reader checked it:
// part groups (128 bytes each) own runs of hulls (96 bytes each), hulls runs
// of planes (16 bytes each: normal x, y, z and offset d, 16.16; a point p is
// inside while n.p + d < 0). The pose of a part group is the part matrix the
// object's tag gives (one FixMatrix per group, bit 0 of m[3][3] hides it).
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "world/dcb.h"

struct ModelCollision;

// Hull kinds and the contact bits they report.
constexpr uint32_t kHullConvex = 1;
constexpr uint32_t kHullLadder = 4;       // also gives the ladder point and heading
constexpr uint32_t kHullBlockNoPush = 5;  // a hit without push-out
constexpr uint32_t kHullMark6 = 6;        // sets the person's DCB_HULL6
constexpr uint32_t kHullMark7 = 7;        // reported only
constexpr uint32_t kHullFloor = 8;        // a building's floor: surface bits and room word
constexpr uint32_t kHullDoor = 9;         // a door: doorBits and the toggle message
constexpr uint32_t kHullCapture = 10;     // a capture zone
constexpr uint32_t kHullHurt50 = 16;
constexpr uint32_t kHullHurt6 = 17;
constexpr uint32_t kHullHurt1 = 18;
constexpr uint32_t kContactLadder = 0x1;
constexpr uint32_t kContactMark6 = 0x4;
constexpr uint32_t kContactMark7 = 0x8;
constexpr uint32_t kContactFloor = 0x10;
constexpr uint32_t kContactDoor = 0x20;
constexpr uint32_t kContactHurt1 = 0x40;
constexpr uint32_t kContactHurt6 = 0x80;
constexpr uint32_t kContactHurt50 = 0x100;
constexpr uint32_t kContactCapture = 0x200;
// The contact bit of a hull kind, 0 for none.
uint32_t hull_ContactBit(uint32_t kind);

// Offsets in the collision records.
constexpr uint32_t kCollBottom = 12;         // header: the ground offset of vehicles (16.16)
constexpr uint32_t kGroupFlags = 0;          // group: flags byte (0x2 breakable)
constexpr uint32_t kGroupHullCount = 28;     // group: its run of hulls
constexpr uint32_t kGroupFirstHull = 32;
constexpr uint32_t kHullKindAt = 0;          // hull: kind
constexpr uint32_t kHullFlagsAt = 4;         // hull: flags (floors: surface bits XOR 6)
constexpr uint32_t kHullBoxAt = 8;           // hull: min x, max x, min y, max y, min z, max z
constexpr uint32_t kHullPlaneCount = 72;     // hull: its run of planes
constexpr uint32_t kHullFirstPlane = 76;
// At most this many part groups have a pose; further groups are never tested.
constexpr int32_t kHullMaxGroups = 64;
// A building's floor hulls past this many record no room word.
constexpr int32_t kHullRoomHulls = 16;

// The shared results of a test run, reset by the callers (hull_ResetContacts):
// surface bits, up to four room words with the fill index (-1 stops
// recording), the ladder point and heading, and the object whose hull set
// the capture bit.
struct HullContacts {
    uint32_t surfaceBits;
    uint32_t rooms[kDcbFloorContacts];
    int32_t fill;
    FixVec ladderPoint;
    BinAngle ladderHeading;
    DCB* captureObject;
};
// Step lifetime: the results; the local player's surface word.
extern HullContacts hull_Contacts;
extern uint32_t player_SurfaceWord;
void hull_ResetContacts();

// The model an object's contacts use: huskModel while DCB_HUSK and it has
// one, else model.
ModelRecord* obj_ContactModel(const DCB* object);
// The collision data of a model that has part groups, else none.
const ModelCollision* hull_CollisionOf(const ModelRecord* model);
// The part matrices of the object's pose (one per group), none without.
const FixMatrix* obj_PartMatrices(DCB* object, ModelRecord* model);
// The bearing from (x0, y0) toward (x1, y1) as a binary angle.
BinAngle obj_Bearing(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// 1 when a solid hull was entered; push (16.16) is to be subtracted from the
// tested position; contact bits the kinds touched. tester: the person whose
// spheres these are (a human player's soldier is not let through open
// doors), or none.
int32_t obj_SpheresVsHulls(const FixVec* centres, const int32_t* radii, int32_t count, DCB* object, FixVec* push,
                           uint32_t* contactBits, int32_t ladderTest, const DCB* tester);
// 1 when a sphere is inside a floor hull of the building; records surface
// bits and room words.
int32_t obj_SphereVsFloors(const FixVec* centres, int32_t radius, int32_t count, DCB* building);
// The room words of the building floors a sphere of 0.5 at the point is in.
void obj_FloorContactsAt(const FixVec* point, uint32_t rooms[kDcbFloorContacts], int32_t* count);
// The object's floor contacts into floorContacts; DCB_ON_FLOOR when it
// stands on a floor.
void obj_FindSupport(DCB* object);
// A person's two body spheres for its low and high offsets: [0] the upper,
// [1] the lower.
void obj_BodySpheres(const DCB* person, int32_t low, int32_t high, FixVec centres[2], int32_t radii[2]);
// The person's push-outs, contacts and separation; its height above the
// ground afterwards.
int32_t obj_CollidePerson(DCB* person, int32_t low, int32_t high);
// burn: the hitting ammunition's "secondary_anim"; kind its "kz_physics"
// (1 blast, 2 push, 3 hit, 4 nudge).
void obj_KnockBack(DCB* person, int32_t burn, int32_t kind, int32_t sourceX, int32_t sourceY, int32_t unused,
                   DCB* attacker);
// physics: the hitting ammunition's "kz_physics".
void obj_HitReaction(DCB* person, int32_t physics, DCB* attacker);

// The ground height (16.16) at the object's position + (dx, dy); support
// becomes the object it stands on (none for the terrain). top and step
// place the probe column; all: every object supports, else only "Landable".
int32_t obj_GetGroundHeight(DCB* object, int32_t dx, int32_t dy, int32_t top, int32_t step, int32_t all);
// The ground's pitch and roll under the object; the mean ground height less
// the hull's bottom offset.
int32_t obj_GetGroundTilt(DCB* object, BinAngle* pitch, BinAngle* roll, int32_t all);
// 1 when a sphere touches a convex hull of the object; push the summed
// separation.
int32_t hull_CollideSpheres(const FixVec* centres, const int32_t* radii, int32_t count, DCB* object, FixVec* push);
// 1 on contact; point the surface under the lowest touching sphere.
int32_t hull_SurfaceUnderSpheres(const FixVec* centres, int32_t radius, int32_t count, DCB* object, FixVec* point);
// The world position of the object's first attach point of that name
// (ignoring case), else its position.
void obj_GetNamedPoint(DCB* object, const char* name, FixVec* point);

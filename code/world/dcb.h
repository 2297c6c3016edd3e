// The world-object record and the five object arrays.
//
// Every object of a mission's world is one DCB in one of five arrays carved
// from one block: people 256, items 1200, decorations 1200, markers 768 and
// player waypoints 128, in that order. The block's start moves by a multiple
// of 8 bytes (0..120) on every run, so nothing may depend on an address, nor
// on the record's size: savegames and messages carry records field by field
// and objects as record numbers.
//
// Record numbers, each form with its checked converter (a bad value is none):
//   record number   1-based across the five arrays, 0 none (savegames,
//                   messages, freedIndex);
//   person index    1..256 over the people array, 0 none;
//   block index     0-based across the five arrays, -1 none (the shell's).
// A DcbRef keeps an object together with its slot's generation, which goes
// up whenever the slot is freed or the world is reset; a stale ref resolves
// to none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/math_fixed.h"
#include "world/objclass_types.h"

struct ItemDef;
struct PersonExt;
struct AIBrain;
struct WeaponSlot;
struct AnimObject;
struct ParticleSystem;

// Flag bits of DCB::flags.
constexpr uint32_t DCB_PLAYER = 0x1;         // controlled by a human player
constexpr uint32_t DCB_CARRIED = 0x2;        // carried by another object
constexpr uint32_t DCB_DEAD = 0x4;
constexpr uint32_t DCB_HUSK = 0x8;           // destroyed look: huskModel
constexpr uint32_t DCB_ON_FLOOR = 0x10;      // stands on a building floor
constexpr uint32_t DCB_NO_OUTSIDE_VIEWS = DCB_ON_FLOOR;  // the camera commands read the same bit
constexpr uint32_t DCB_FROM_MARKER = 0x20;   // taken over from a marker
constexpr uint32_t DCB_DEATH_ANIM = 0x200;   // people: death animation taken
constexpr uint32_t DCB_HOST_DEATH = 0x400;   // people: death reported by the host
constexpr uint32_t DCB_AIRBORNE = 0x2000;
constexpr uint32_t DCB_FIRED = 0x4000;       // people: fired in this step
constexpr uint32_t DCB_SWIMMING = 0x20000;
constexpr uint32_t DCB_SLIDING = 0x40000;
constexpr uint32_t DCB_STATIC = 0x80000;     // the matrix is built once
constexpr uint32_t DCB_NO_TARGET = 0x100000;
constexpr uint32_t DCB_LADDER = 0x400000;
constexpr uint32_t DCB_HULL6 = 0x1000000;    // touched a hull of kind 6
constexpr uint32_t DCB_LOADOUT = DCB_HULL6;  // the loadout menu may open
constexpr uint32_t DCB_OPTICS = 0x8000000;   // the player's optics view is on

// An object together with its slot's generation (dcb_MakeRef, dcb_Resolve).
struct DCB;
struct DcbRef {
    DCB* object;
    uint32_t generation;
};

// The kind area: one storage, laid out by the kind of object.
struct DcbPersonArea {
    BinAngle lookPitch;
    int32_t alertTime;
    BinAngle upperYaw, lowerYaw, upperYawGoal, lowerYawGoal, lookYaw;
    DCB* lastAttacker;
    int32_t threat;
    int32_t targetZ;
    FixVec targetPoint;
    int32_t spawnPose[4];  // x, y, z, yaw
    DCB* targetObject;
    DCB* holdCarrier;
    DCB* dragLink;  // the local player keeps the object under the crosshair here
    int32_t ammoCloseAttack, ammoEasy, ammoAdvanced, ammoMarker3;
    int16_t roundsLeft;
    int16_t respawnsLeft;
    uint8_t holdPoint, launchCloseAttack, launchRocket, launchMarker3;
    uint8_t burnState;
    uint8_t blocked;
    uint8_t lastMoveMode;
};
constexpr int32_t kDcbRoomWords = 16;
constexpr int32_t kDcbTowerParts = 30;
struct DcbBuildingArea {
    uint32_t doorBits;
    uint32_t roomWords[kDcbRoomWords];
    int32_t firstDoor;  // a door record index, -1 none
    uint8_t partDamage[kDcbTowerParts];  // towers: damage of parts 1..30
};
constexpr int32_t kDcbMarkerNameSize = 32;
struct DcbMarkerArea {
    char name[kDcbMarkerNameSize];  // markers of item 6088
};
constexpr int32_t kDcbTgrpModels = 16;
struct DcbTgrpArea {
    ModelRecord* attachModels[kDcbTgrpModels];  // one per attach point
};
struct DcbTowerPieceArea {
    uint8_t pieceFlags;
    uint8_t pieceFirstPart;
    int32_t pieceTiltRate;
    int32_t pieceTiltBase;
};
constexpr int32_t kDcbVehicleWords = 32;
struct DcbVehicleArea {
    int32_t restPose[6];  // the pose the motion reset copies
    uint32_t words[kDcbVehicleWords];  // kept by the vehicle, weapon and AI code
};
union DcbKindArea {
    DcbPersonArea person;
    DcbBuildingArea building;
    DcbMarkerArea marker;
    DcbTgrpArea tgrp;
    DcbTowerPieceArea piece;
    DcbVehicleArea vehicle;
};

constexpr int32_t kDcbNameSize = 16;
constexpr int32_t kDcbFloorContacts = 4;

struct DCB {
    // Common head.
    uint32_t defIndex;  // nonzero: the slot is in use
    int32_t radius;
    FixVec pos;
    BinAngle yaw, pitch, roll;
    uint32_t flags;  // DCB_*
    ItemDef* def;
    ModelRecord* model;
    ModelRecord* huskModel;
    ModelRecord* model3;
    AIBrain* brain;
    PersonExt* person;
    FixVec eyeOffset;
    uint32_t netPlayerId;
    uint32_t objectId;
    uint32_t soundId;
    // pos and angles at the start of the step; people keep bodyYaw,
    // tiltPitch and kick in the angle words, a tree the last blast's origin
    // in the position.
    FixPose prevPose;
    FixVec velocity;
    // Angle change per step of a falling object; people keep stepZ in the
    // third word.
    uint32_t spin[3];
    int32_t lean;
    FixMatrix matrix;
    uint32_t classWords[4];
    char name[kDcbNameSize];
    uint32_t lastDamageWord;
    WeaponSlot* weapon;
    int16_t group;
    int16_t hitPoints;
    int16_t armour;
    int16_t bmsTag;
    int16_t weaponKind;
    int8_t team;
    uint32_t invulnerable;
    int32_t waitTimer;
    uint32_t commandBits;
    uint32_t brokenParts;
    uint32_t hiddenParts;
    int32_t lifetime;
    int32_t timer;
    int8_t playerIndex;
    uint8_t bounceCount;
    int16_t mana;  // the second gauge; CLASS_MANA rounds
    int32_t scale;
    DCB* vehicle;
    DcbRef carrier;  // who carries it
    DCB* lastHitBy;
    DcbRef support;  // what it stands on or rides; a freed support resolves to none
    DCB* partner;
    uint8_t seatIndex;
    uint16_t heatSig, radarSig;
    BinAngle wantedYaw;  // also the jump latch of a player-controlled person
    int32_t deathFrame;
    int32_t destroyTiming;
    uint16_t light;
    uint16_t shadow;
    uint16_t face;
    uint16_t lastHitWeapon;
    int32_t animRequest;
    int32_t animState;
    int32_t animState2;
    int32_t speed;
    int32_t ammoIndex;
    ModelRecord* mountedModel;  // people: the model of the mounted weapon in use
    DCB* leader;                // carriages and locomotives: the object ahead
    DcbRef carried;  // what it carries
    int32_t weaponIndex;
    // Kind area.
    DcbKindArea kind;
    // Common tail.
    int32_t thinkCountdown;
    DCB** contacts;
    int32_t contactCount;
    CtrlUpdateFn controlUpdate;
    CtrlTickFn controlSecond;
    ObjMessageFn classThink;
    ParticleSystem* particles;
    uint32_t floorContacts[kDcbFloorContacts];
    int32_t playerSlot;
    uint32_t reviving;
    int32_t respawnPose[6];
    FixVec boxCentre;
    int32_t boxRadius;
    uint32_t markerWord;
    AnimObject* anim;
    uint8_t containerSlot;  // also upfxFlags of "upfx" objects
    uint8_t eventId;
    uint8_t eventId2;
    uint8_t changed;
    uint32_t netTime;
    uint32_t freedIndex;

    // The words that one kind of object reuses.
    BinAngle& bodyYaw() { return prevPose.yaw; }
    BinAngle& tiltPitch() { return prevPose.pitch; }
    BinAngle& kick() { return prevPose.roll; }
    int32_t stepZ() const { return static_cast<int32_t>(spin[2]); }
    void setStepZ(int32_t z) { spin[2] = static_cast<uint32_t>(z); }
    uint8_t& upfxFlags() { return containerSlot; }
    BinAngle& jumpLatch() { return wantedYaw; }
    DCB*& crosshairObject() { return kind.person.dragLink; }
};

// The arrays, their capacities and count words (one above the highest slot
// filled; loops run to the count and skip slots whose defIndex is 0; the
// player waypoints have no count).
constexpr int32_t kDcbPeople = 256;
constexpr int32_t kDcbItems = 1200;
constexpr int32_t kDcbDecorations = 1200;
constexpr int32_t kDcbMarkers = 768;
constexpr int32_t kDcbWaypoints = 128;
constexpr int32_t kDcbTotal = kDcbPeople + kDcbItems + kDcbDecorations + kDcbMarkers + kDcbWaypoints;
constexpr int32_t kDcbMaxStartOffset = 120;

// Process lifetime: the block and the array starts, none outside
// dcb_AllocArrays .. dcb_FreeArrays.
extern DCB* dcb_People;
extern DCB* dcb_Items;
extern DCB* dcb_Decorations;
extern DCB* dcb_Markers;
extern DCB* dcb_Waypoints;
// Mission lifetime: the count words.
extern int32_t dcb_PeopleCount;
extern int32_t dcb_ItemCount;
extern int32_t dcb_DecorationCount;
extern int32_t dcb_MarkerCount;

// Allocates and zeroes the block at a start offset of 0..120 bytes taken
// from the tick count, and carves the arrays. Without memory the program
// cannot run: it says so and ends.
void dcb_AllocArrays();
void dcb_FreeArrays();
// The block's start offset in bytes (0..120), -1 without a block.
int32_t dcb_GetStartOffset();

// The first record with a definition whose objectId is id, searching people,
// items, decorations, markers and player waypoints over their capacities.
DCB* dcb_FindById(uint32_t id);
// 1 when p is the start of a record of the people, item or decoration array;
// p is compared, never read.
int32_t dcb_IsObjectPointer(const void* p);
// 1 when p is the start of a record of any of the five arrays and that
// record has a definition; p is compared before it is read.
int32_t dcb_IsLive(const void* p);
void dcb_MarkChanged(DCB* object);
void dcb_ClearChanged(DCB* object);
// Clears velocity and spin, copies pos and the angles into restPose and
// clears the position part of prevPose.
void dcb_ResetMotion(DCB* object);

// The converters; each gives none for a value out of its range.
uint32_t dcb_GetRecordNumber(const DCB* object);
DCB* dcb_FromRecordNumber(uint32_t number);
int32_t dcb_PersonToIndex(const DCB* person);
DCB* dcb_IndexToPerson(int32_t index);
int32_t dcb_GetIndex(const DCB* object);
DCB* dcb_FromIndex(int32_t index);

// A slot freed by a destroy: zeroed, playerIndex -1, freedIndex its own
// record number, its generation raised.
void dcb_FreeSlot(DCB* object);
// Every slot's generation raised (the world reset).
void dcb_AdvanceGenerations();
DcbRef dcb_MakeRef(DCB* object);
// The object while its slot has not been freed since the ref was made and
// it is live; none otherwise.
DCB* dcb_Resolve(DcbRef ref);

// Door records: one per door of the door objects, indexed by the run-time
// object ids item_NewObjectId hands out.
constexpr int32_t kDoorRecords = 38400;
constexpr int32_t kDoorMaxPerObject = 30;
struct DoorRecord {
    uint32_t state;     // 0 closed, 1 opening, 2 open, 3 closing
    uint32_t progress;  // 0 closed .. 0x10000 open
    uint32_t openRate;
    BinAngle maxAngle;
    DCB* owner;
    uint32_t doorNumber;  // 1..30
};
// Mission lifetime: the door records, and one above the highest record
// filled since the reset (whoever fills a record raises it): those above it
// are zero, so the reset clears only those below.
extern DoorRecord door_Records[kDoorRecords];
extern int32_t door_RecordsUsed;
void door_ResetRecords();

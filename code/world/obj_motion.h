// The simulation pass and the motion it gives objects: the per-step walk of
// the object arrays at their rates, the near-object lists the contact code
// walks, the thrown and falling motion of items, the local player's turning
// keys and the HUD's smoothed gauges.
//
// The pass runs every object's handlers by index and re-reads the array and
// its count after each handler: a handler may free any slot, its own
// included, and a slot emptied meanwhile is skipped.
#pragma once

#include <cstdint>

#include "world/dcb.h"

struct SegmentQuery;

// The near-object pool: one table shared by every person's and item's run
// (DCB::contacts, contactCount), refilled by each rebuild.
constexpr int32_t kNearPoolSize = 3000;
// The pass counter rises to this and the next pass rebuilds: once every 33.
constexpr uint32_t kNearRebuildPasses = 32;
// Reach beyond a lister's own: vehicles their radius and 5.0, people and
// objects 2.0; items are found 5.0 further.
constexpr int32_t kNearVehicleReach = 0x50000;
constexpr int32_t kNearPersonReach = 0x20000;
constexpr int32_t kNearItemExtra = 0x50000;

// Mission lifetime: the pool and its fill, the pass counter, and the local
// player's smoothed hit points and second gauge (the world's mission reset
// clears them).
extern DCB* objnear_Pool[kNearPoolSize];
extern int32_t objnear_PoolFill;
extern uint32_t objpass_Counter;
extern float objpass_Gauges[2];
void objpass_Reset();
// Process lifetime: the simulation's step counter, advanced at the end of
// every pass that is not held (the water and the wakes animate by it).
extern uint32_t world_StepCounter;

// The pool emptied and the lists of every person, then of every item in use
// and not carried, rebuilt.
void objnear_RebuildAll();
// The near list of one object, from the pool's fill on: the decorations and
// then the items in reach, never people, carried objects or itself; the
// whole build stops when the pool is full. Kinds other than vehicles,
// people and objects get an empty list.
void obj_BuildNearList(DCB* object);

// The per-step glue inside the pass: the AI brains, the wakes, the
// cinematic step, then the gauges smoothed toward the local player's.
void obj_StepGauges();
// "HUD_HEALTH" and "HUD_MANA" from the smoothed gauges over the local
// player's definition's maxima: 0 below 0, 1.0 at and above the maximum; a
// maximum of 0 gives 0.
void obj_SetGaugeRegisters();

// Control updates: a thrown object's flight and bounce, a dropped object's
// fall until it lands.
void obj_ThrownUpdate(DCB* object);
void obj_FallUpdate(DCB* object);
// The thrown object's velocity bounced off the face the query names on the
// hit object (about 1.37 of the normal speed removed, then 0.9 kept); with
// no usable face vx and vy reverse and lean becomes 1.
void obj_ReflectVelocity(DCB* object, const SegmentQuery* query, DCB* hitObject);

// The local player's turning keys (yaw, pitch and its clamp, the seat or
// gun placement; all skipped while the lock word's turning bit is set), and
// the view's requests turned into its flags.
void obj_PlayerTurnKeys();

// What the motion calls of the kill zones, the doors and the seats (the
// contact code's obj_FindSupport is in obj_hull.h).
void obj_FollowSupport(DCB* object);
void kz_RunKillZones();
void door_StepRecord(DoorRecord* record);
void seat_PlaceRider(DCB* person, DCB* object);
// The person leaves the object it rides: its vehicle and seat, the
// object's carrier, each when given, cleared; 1.
int32_t seat_DetachRider(DCB* person, DCB* object);
// A client's seat request to the host for the rider in the carrier (mode 0
// enter, 1 switch, 2 leave), and the rider's use key: it leaves its seat or
// takes another (let go only while the carrier is not aloft).
void seat_SendChange(DCB* rider, DCB* carrier, int32_t mode);
void seat_ToggleVehicleSeat(DCB* rider);

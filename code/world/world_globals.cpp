// The world's words that the program reads and sets.
#include <cstdlib>
#include <cstring>

#include "world/action.h"
#include "world/bms.h"
#include "world/animmap.h"
#include "world/bms_stream.h"
#include "world/camera.h"
#include "world/ctrlreg.h"
#include "world/obj_motion.h"
#include "world/dcb_effects.h"
#include "world/los.h"
#include "world/obj_hull.h"
#include "world/person_ext.h"
#include "world/view.h"
#include "world/world.h"
#include "world/world_local.h"

// Process lifetime: the object block and its arrays, the slots' generations.
DcbBlock dcb_Block = {nullptr, -1};
uint32_t dcb_Generations[kDcbTotal];
// The people come first in the block: mission_ResetWorld clears all kDcbTotal records starting
// from this pointer, so the arrays have to follow one another without a break.
DCB* dcb_People = nullptr;
DCB* dcb_Items = nullptr;
DCB* dcb_Decorations = nullptr;
DCB* dcb_Markers = nullptr;
DCB* dcb_Waypoints = nullptr;

// Mission lifetime: the count words and the door records.
int32_t dcb_PeopleCount = 0;
int32_t dcb_ItemCount = 0;
int32_t dcb_DecorationCount = 0;
int32_t dcb_MarkerCount = 0;
DoorRecord door_Records[kDoorRecords];
// Bounds the clearing in door_ResetRecords, so a record written without raising this count would
// survive a mission reset.
int32_t door_RecordsUsed = 0;
MissionWorld mission_World;
DCB* objnear_Pool[kNearPoolSize];
int32_t objnear_PoolFill = 0;
uint32_t objpass_Counter = 0;
float objpass_Gauges[2] = {};
uint32_t world_StepCounter = 0;
// The fifth word starts at 2, so zeroing the structure does not restore the defaults;
// mission_ResetRules repeats these values and must be kept in step.
BmsGameRules mission_Rules = {0, 0, 0, 0, 2, 0, 0};

// Mission lifetime: the spawn points, the timed area events and the
// per-frame list; the latest hull contacts and the local player's surface
// word (step lifetime, cleared with the mission).
SpawnPointList dcb_SpawnPoints = {{}, 0, {0x40000000, 0x40000000, 0}, {-0x40000000, -0x40000000, 0}};
AreaEvent dcb_TimedAreaEvents[kAreaEventRecords];
AreaEvent dcb_FrameAreaEvents[kAreaEventsPerFrame];
int32_t dcb_FrameAreaEventCount = 0;
int32_t dcb_AreaEventsFullLogged = 0;
HullContacts hull_Contacts = {0, {0, 0, 0, 0}, 0, {0, 0, 0}, 0, nullptr};
uint32_t player_SurfaceWord = 0;
// Process lifetime: the fixed matrices, zero until world_InitFixedMatrices.
FixMatrix world_FixedMatrices[2];

// Mission lifetime: the view, the camera and the node editor.
int32_t world_ViewFollowOn = 0;
uint32_t camera_Mode = 0;
uint32_t camera_View = 0;
BinAngle camera_Yaw = 0;
BinAngle camera_Pitch = 0;
int32_t camera_Distance = 0x10000;
FixVec camera_Position{};
CameraState camera_State;
CameraInputs camera_Inputs;
LosContext los_Context;
int32_t world_LookOffset = 0;
uint8_t world_NodeDisplay = 0;
int32_t nodeed_Mode = 0;
// Process lifetime: the camera's smoothing state and the main view.
CameraSmoothing camera_Smoothing;
// All zero until the first view_Setup, which means a zero matrix and not an identity.
ViewRecord view_Current;

// Can be called again without a block, since free accepts null. The array pointers are cleared
// along with it because they would otherwise point into freed memory.
void dcb_ReleaseBlock() {
    std::free(dcb_Block.memory);
    dcb_Block = {nullptr, -1};
    dcb_People = dcb_Items = dcb_Decorations = dcb_Markers = dcb_Waypoints = nullptr;
}

void door_ResetRecords() {
    // The count is limited to the table size, so a count past the end cannot make the clear run
    // beyond the array.
    const int32_t used = door_RecordsUsed < kDoorRecords ? door_RecordsUsed : kDoorRecords;
    if (used > 0) std::memset(static_cast<void*>(door_Records), 0, sizeof(DoorRecord) * static_cast<size_t>(used));
    door_RecordsUsed = 0;
}

void objpass_Reset() {
    std::memset(static_cast<void*>(objnear_Pool), 0, sizeof objnear_Pool);
    objnear_PoolFill = 0;
    objpass_Counter = 0;
    objpass_Gauges[0] = objpass_Gauges[1] = 0.0f;
}

void dcb_ResetSpawnPoints() {
    // The rectangle starts inside out, with its minimum at 16384.0 and its maximum at -16384.0 in
    // x and y, so it contains no point while the list is empty.
    dcb_SpawnPoints = SpawnPointList{{}, 0, {0x40000000, 0x40000000, 0}, {-0x40000000, -0x40000000, 0}};
}

void dcb_ClearAreaEvents() {
    // Only the filled entries are cleared, which keeps the cost down to the events in use;
    // dcb_ResetAreaEvents goes through the whole timed table instead.
    for (int32_t i = 0; i < dcb_FrameAreaEventCount && i < kAreaEventsPerFrame; ++i) dcb_FrameAreaEvents[i] = AreaEvent{};
    dcb_FrameAreaEventCount = 0;
}

void dcb_ResetAreaEvents() {
    for (AreaEvent& e : dcb_TimedAreaEvents) e = AreaEvent{};
    dcb_ClearAreaEvents();
    // Lowered together with the table, as every timed record is free again and a later overflow
    // may be logged anew.
    dcb_AreaEventsFullLogged = 0;
}

void hull_ResetContacts() { hull_Contacts = HullContacts{0, {0, 0, 0, 0}, 0, {0, 0, 0}, 0, nullptr}; }

void view_Reset() { view_Current = ViewRecord{}; }

void camera_ResetAll() {
    camera_State = CameraState{};
    camera_Smoothing = CameraSmoothing{};
    camera_Inputs = CameraInputs{};
}

void los_ResetContext() { los_Context = LosContext{}; }

void mission_ResetRules() { mission_Rules = BmsGameRules{0, 0, 0, 0, 2, 0, 0}; }

void world_Reset() {
    // The block itself goes here, unlike in mission_ResetWorld, which keeps it and zeroes its
    // records. The counts are zeroed below, so loops bounded by them do not touch the null arrays.
    dcb_ReleaseBlock();
    bms_FreeWholeBuffer();
    std::memset(dcb_Generations, 0, sizeof dcb_Generations);
    dcb_PeopleCount = dcb_ItemCount = dcb_DecorationCount = dcb_MarkerCount = 0;
    // Claims the whole table as used, so that the reset on the next line clears every door record
    // whatever the count was.
    door_RecordsUsed = kDoorRecords;
    door_ResetRecords();
    std::memset(static_cast<void*>(&mission_World), 0, sizeof mission_World);
    mission_ResetRules();
    objpass_Reset();
    world_StepCounter = 0;
    // Raised to the full count first, as for the doors, so that a reset bounded by it covers the
    // whole table.
    personext_Used = kPersonExtCount;
    personext_ResetAll();
    ctrlreg_ResetAll();
    partkind_ResetHandles();
    world_ViewFollowOn = 0;
    camera_Mode = 0;
    camera_View = 0;
    camera_Yaw = 0;
    camera_Pitch = 0;
    // The resting distance is 1.0 in 16.16, not 0, and matches the variable's initial value.
    camera_Distance = 0x10000;
    camera_Position = FixVec{};
    world_LookOffset = 0;
    world_NodeDisplay = 0;
    nodeed_Mode = 0;
    dcb_ResetSpawnPoints();
    dcb_ResetAreaEvents();
    hull_ResetContacts();
    player_SurfaceWord = 0;
    // Zero matrices, not the quarter turns: world_InitFixedMatrices has to run again before they
    // are used.
    world_FixedMatrices[0] = world_FixedMatrices[1] = FixMatrix{};
    view_Reset();
    camera_ResetAll();
    los_ResetContext();
    action_Reset();
    animmap_Reset();
}

// World objects and simulation: what the program shell uses of them.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

struct ItemDef;

// The world-object record: the fields the shell reads.
struct DCB {
    uint32_t flags;  // DCB_DEAD ...
    ItemDef* def;    // the object's definition, with its control-type slots
    uint8_t team;    // the side byte; a spawn point's is compared with the player's
    DCB* vehicle;    // the vehicle it rides; none
    char name[32];   // the object's name text (the sender of chat lines)
};
constexpr uint32_t DCB_DEAD = 0x4;
constexpr uint32_t DCB_NO_OUTSIDE_VIEWS = 0x10;  // no chase view nor the two other outside views
constexpr uint32_t DCB_LOADOUT = 0x1000000;      // may open the loadout menu

// The block of the five world-object arrays, allocated once before start-up
// and freed last; the first holds the 256 person records.
constexpr int32_t kDcbPeople = 256;
extern DCB* dcb_People;
void dcb_AllocArrays();
void dcb_FreeArrays();
// Destroys one object with everything attached to it and clears its slot.
void dcb_Destroy(DCB* object);
// The object's index in the object block.
int32_t dcb_GetIndex(const DCB* object);
// The world-object pooled list (the command-line pass).
void pool_InitObjectList();
// The two fixed orientation matrices of the world code (start-up).
void world_InitFixedMatrices();

// Behaviour binding by name: "Null" names the empty class and control code.
using ObjHandler = void (*)();
void objclass_BindHandlers(const char* name, ItemDef* definition);
// The two handlers of a four-character tag, none when the tag is unknown.
void objclass_FindByTag(uint32_t tag, ObjHandler* first, ObjHandler* second);
void ctrlcode_BindHandler(const char* name, ItemDef* definition);

// Offers a player command in turn to the rearm screen, the squad command
// menu and the cinematic player; 1 as soon as one of them takes it.
int32_t cmd_OfferToHandlers(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse);
// The current weapon's zoom level, kept in 2..max.
int32_t player_ClampZoom();

// A mission's world: cleared at its end and on an in-place restart; the
// animation maps freed at its end.
void mission_ResetWorld();
void animmap_FreeAll();
// The per-step simulation (controllers, movement, contacts, the AI) and the
// update of the world code's 8-slot table right after it; the view-following
// step while its mode is on; the per-tick step (nothing while paused or
// without a player).
void world_StepObjects(uint32_t frame);
void world_StepSlotTable();
extern int32_t world_ViewFollowOn;
void world_StepViewFollow();
void world_Tick();

// The camera: its target's view mode (0 first person, 1 chase, 2, 3), the
// view word (bit 0 cockpit, bit 2 its alternate form), yaw and pitch as
// binary angles, the distance in 16.16, and the position the frame is drawn
// from. A new target resets yaw, pitch and distance.
extern uint32_t camera_Mode;
extern uint32_t camera_View;
extern BinAngle camera_Yaw;
extern BinAngle camera_Pitch;
extern int32_t camera_Distance;
extern FixVec camera_Position;
void camera_SetTarget(DCB* object, uint32_t mode);
// Distance 0x10000, yaw and pitch 0.
void camera_Restore();

void dcb_DropCarried(DCB* object);
// The spawn-point objects: their count, and spawn point n (none past the end).
int32_t dcb_GetSpawnPointCount();
DCB* dcb_GetSpawnPoint(int32_t n);
// The player's waypoint list: the next (+1) or previous (-1) entry, by the
// list's own rules or by the item-id and team rules of the game type.
void player_NextWaypoint(int32_t step);
void player_NextWaypointByType(int32_t step);

// The look offset angle, kept by its reader within 0xDFFFFFFF..0x20000000.
extern int32_t world_LookOffset;
constexpr int32_t kWorldLookOffsetMin = -0x20000001;
constexpr int32_t kWorldLookOffsetMax = 0x20000000;

// The AI node display and the node editor with its eight operations: two
// moves of the edited node by 1, two by 15, two by 0x10000, and a step of
// the edited node number down and up within 0..16.
extern uint8_t world_NodeDisplay;
extern int32_t nodeed_Mode;
void nodeed_MoveDown1();
void nodeed_MoveUp1();
void nodeed_MoveDown15();
void nodeed_MoveUp15();
void nodeed_MoveDownUnit();
void nodeed_MoveUpUnit();
void nodeed_PreviousNode();
void nodeed_NextNode();

// The control registers: 69 signed 16.16 values read by model drawing, set
// by whoever draws the object, zero at start-up; a register's number by its
// name, ignoring case (0, the first register's, when the name is unknown).
constexpr int32_t kCtrlRegCount = 69;
extern int32_t ctrlreg_Values[kCtrlRegCount];
int32_t ctrlreg_FindIndex(const char* name);

// Every world word back to its value at program start.
void world_Reset();

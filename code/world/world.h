// World objects and simulation: what the program shell uses of them.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

// The object record and arrays, the behaviour tables, the control
// registers and the animation maps are the world's whole record interface.
#include "world/animmap.h"
#include "world/ctrlreg.h"
#include "world/dcb.h"
#include "world/objclass.h"

// Destroys one object with everything attached to it and clears its slot.
void dcb_Destroy(DCB* object);
// The world-object pooled list (the command-line pass).
void pool_InitObjectList();
// The two fixed orientation matrices of the world code (start-up).
void world_InitFixedMatrices();

// Offers a player command in turn to the rearm screen, the squad command
// menu and the cinematic player; 1 as soon as one of them takes it.
int32_t cmd_OfferToHandlers(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse);
// The local player's glue: the current weapon's zoom level, set to the
// maximum when 0 and kept in 2..max (2 without a weapon); a slot made
// current with its zoom and optics state; the next (+1) or previous (-1)
// filled slot of the 180 made current; the per-step update of the flashes,
// the shake and the weapon model's moves.
int32_t player_ClampZoom();
// The timed object labels counted down (once a drawn frame).
void label_UpdateTimed();
void player_SetCurrentWeapon(int32_t slot);
void player_CycleWeapon(int32_t direction);
void player_StepHousekeeping();
// The mission header's words the local player reads: its flag word, its
// map value (16.16) and its character variant (0..2).
uint32_t mission_GetHeaderFlags();
int32_t mission_GetMapValue();
int32_t mission_GetCharacterVariant();

// A mission's world: cleared at its end and on an in-place restart; the
// animation maps freed at its end.
void mission_ResetWorld();
// The near-object lists of every active person and item rebuilt.
void obj_RelinkAll();
// The per-step simulation (controllers, movement, contacts, the AI) and the
// rescue slots' step right after it; the view-following step while its mode
// is on; the per-tick step of people's attachments (nothing while paused or
// without a player).
void obj_SimulationPass(uint32_t frame);
void rescue_StepAll();
// The eight scripted-insertion slots emptied and free, at every mission load.
void rescue_ClearSlots();
extern int32_t world_ViewFollowOn;
void camera_Smooth();
void org_UpdateAttachments();

// The camera (camera.h): its target's view mode (0 first person, 1 chase,
// 2 still, 3 fly-by), the view word (bit 0 cockpit, bit 2 its alternate
// form), the orbit's yaw and pitch offsets as binary angles, the chase
// distance in 16.16, and the position the frame is drawn from. A new target
// resets the offsets and the distance; null is ignored. The target is
// returned.
extern uint32_t camera_Mode;
extern uint32_t camera_View;
extern BinAngle camera_Yaw;
extern BinAngle camera_Pitch;
extern int32_t camera_Distance;
extern FixVec camera_Position;
DCB* camera_SetTarget(DCB* object, uint32_t mode);
// 1 when the line from `from` to `to` is clear, 0 when the terrain or a
// blocking object is in the way; both points are lowered by heightOffset for
// the test (-32768 raises them half a unit); mode 0 tests only buildings.
int32_t los_TestEyeLine(DCB* observer, DCB* target, const FixVec* from, const FixVec* to, int32_t heightOffset,
                        int32_t mode);
// Distance 0x10000, orbit yaw and pitch 0.
void camera_ResetOrbit();
// The camera's pose handed to the sound layer as its listener (the camera
// update's step once per drawn frame).
void camera_SetListener();

// The carried object let go and thrown ahead of the carrier; 0 when nothing
// was carried.
int32_t dcb_DropCarried(DCB* object);
// A person touched an object whose definition has "Movecb": the flag rules.
void obj_FlagContact(DCB* person, DCB* object);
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

// ---- built by the particle effects ----
// A particle emitter request: the effect at pos (mode 0), or at pos facing
// dir (mode 2); its parent object, and with keep the weapon slot it stays
// with.
struct WeaponSlot;
struct ParticleSystem;
constexpr uint32_t kEmitterAtPoint = 2;
struct ParticleEmitterRec {
    uint32_t mode;
    int32_t effect;
    DCB* object;
    FixVec pos;
    FixVec dir;
    int32_t keep;
    WeaponSlot* slot;
};
// The pose the object's next shot leaves from: the slot's remote pose when
// valid, an emplaced weapon's muzzle for its rider, else the object's aim.
struct LaunchPose;
void dcb_GetLaunchPose(LaunchPose* pose, DCB* object, WeaponSlot* slot);
// The new system, none when the effect is not spawned.
ParticleSystem* particle_SpawnEffect(const ParticleEmitterRec* emitter, int32_t flags);

// Every world word back to its value at program start.
void world_Reset();

// The part type of a husk sub-part type name ("husk_sub_part_types"); 0
// when unknown.
int32_t model_PartTypeByName(const char* name);

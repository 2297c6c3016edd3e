// The weapon records as the world's actions and the person skeleton read
// them: a character's weapon slot whole, and the few words of a weapon type
// they use, through the weapon code's queries (the type record is its own).
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "world/dcb.h"

struct ModelRecord;
struct ParticleSystem;
struct SoundEntry;
struct WeaponType;

// The pose of the next shot as the network gives it.
struct LaunchPose {
    FixVec pos;
    BinAngle yaw, pitch, roll;
};

// One weapon of a character, and its place in the weapon state machine.
struct WeaponSlot {
    int32_t countdown;  // game steps until the state may change
    int32_t burstCounter;
    BinAngle rangeElevation;
    int32_t rangeIndex;
    int32_t zoomLevel;
    int32_t raiseOffset;  // -900 lowered .. 0 up
    int32_t roundsInClip;
    ParticleSystem* attachedSystem;  // follows the weapon
    int32_t attachedState;           // the state whose action started it
    int32_t currentState;            // 0..8
    int32_t requestedState;
    int32_t previousState;
    WeaponType* type;  // none: an empty slot
    DcbRef owner;  // the object that carries it
    LaunchPose remoteLaunchPose;
    uint8_t remotePoseValid;
    uint8_t phase;  // kWeaponPhase*
    int8_t heat;    // recoil heat, at most kWeaponHeatMax
    uint8_t fireParameter;
};
constexpr int32_t kWeaponStateFire = 2;
constexpr uint8_t kWeaponPhaseNetwork = 0x40;  // driven from the network
constexpr int32_t kWeaponHeatMax = 20;

// Heat after one shot adding the given amount: summed in full and kept
// between the old heat and the maximum, so it never wraps or falls.
inline int8_t wpn_AddHeat(int8_t heat, int32_t added) {
    int64_t sum = static_cast<int64_t>(heat) + added;
    if (sum > kWeaponHeatMax) sum = kWeaponHeatMax;
    if (sum < heat) sum = heat;
    return static_cast<int8_t>(sum);
}

// The type of index, none out of range.
WeaponType* wpn_GetType(int32_t index);
// The type's first word: 1 two-handed, 2 optics.
int32_t wpn_GetHoldKind(const WeaponType* type);
// The type's third-person (world) model and first-person model, none when
// it has none; the first-person model's node the weapon hangs on (0 none).
ModelRecord* wpn_GetWorldModel(const WeaponType* type);
ModelRecord* wpn_GetViewModel(const WeaponType* type);
int32_t wpn_GetViewNode(const WeaponType* type);
// The type's "soundhead" entry (none unset), and what one shot adds to a
// slot's heat from the type's own increments.
const SoundEntry* wpn_GetHeadSound(const WeaponType* type);
int32_t wpn_GetHeatIncrement(const WeaponType* type);
// The pose and matrix of a mounted weapon (a vehicle's gun or an emplaced
// one) for its weapon record.
void wpn_GetAttachMatrix(FixPose* pose, int32_t zero, FixMatrix* matrix, DCB* gun, WeaponSlot* slot, int32_t flag);

// The action functions of the weapon states and power-ups that the action
// table names (action, weapon slot or none, the object that acts, a word).
struct ActionRecord;
int32_t wpn_std_null(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wpn_std_idle(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wpn_std_emptyidle(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wpn_std_fire(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wpn_std_recoil(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wpn_std_reload(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wpn_std_empty(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wpn_std_switchto(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wpn_std_switchfrom(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wpn_std_switchrank(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wrhk_fire(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t wrhk_fireflare(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t powerup_pickup(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
int32_t powerup_respawn(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);

// The weapon states' own work: how a state is shown (from outside or in the
// first-person view), the fire check, shots without a slot, and the attached
// particle system's end. The nine state handlers are in combat/weapon.h,
// where the action table binds them.
#pragma once

#include <cstdint>

#include "combat/weapon.h"

struct ActionRecord;
struct ParticleSystem;

constexpr BinAngle kWeaponKickPitch = 0xFFFFF800u;  // -0x800
constexpr int32_t kWeaponKickSide = 0x200;
constexpr int32_t kWeaponRaiseStep = 30;
constexpr int32_t kWeaponLowered = -900;
constexpr int32_t kWeaponGone = -901;  // lowered past the end: the next weapon's turn
constexpr int32_t kWeaponAreaEventKind = 2;
constexpr int32_t kWeaponAreaEventShot = 0x3e;  // the AI hears a shot
constexpr int32_t kWeaponWaterMargin = 0x400;   // 1/64 unit below the surface

// 1 when the owner's weapon is drawn from outside: not the local player, the
// local player in a vehicle whose definition has attribute bits, or an odd
// camera mode without the zoom view.
int32_t wpn_IsShownFromOutside(const DCB* owner);
// A state's presentation by the choice above; keep: the particle effect
// started on entry becomes the slot's attached system.
void wpn_Present(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t keep);
void wpn_PresentExternal(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t keep);
void wpn_PresentFirstPerson(ActionRecord* action, WeaponSlot* slot, DCB* owner);
void wpn_PresentAnimOnly(ActionRecord* action, WeaponSlot* slot, DCB* owner);
// The end of an attached particle system: when it is the slot's, the slot
// has none.
void wpn_ReleaseAttachedSystem(ParticleSystem* system, WeaponSlot* slot);

// 1 when the clip can give a round: no clip at all, or rounds in the slot's
// own clip or its shared store (clipslot 10 and above: never).
int32_t wpn_IsLoaded(const WeaponSlot* slot, const DCB* owner);
// 1 when the weapon may fire now; otherwise the state it should go to is
// requested (empty under water, emptyidle without ammunition, recoil to ask
// for the reload).
int32_t wpn_CheckFire(WeaponSlot* slot, DCB* owner);
// One round of the ammunition from the pose for the object, without a
// slot: the shot, its launch sound and its launch effect along the aim.
void wpn_FireAmmo(LaunchPose* pose, DCB* object, int32_t ammo);
// The aim of a yaw and pitch as a 16.16 unit vector.
FixVec wpn_AimDirection(BinAngle yaw, BinAngle pitch);

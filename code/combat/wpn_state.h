// The weapon state machine of a carried weapon's slot: commands only request
// a state; the step switches once the current state's countdown has run out.
#pragma once

#include <cstdint>

#include "combat/weapon.h"

constexpr int32_t kWeaponStateIdle = 0;
constexpr int32_t kWeaponStateEmptyIdle = 1;
constexpr int32_t kWeaponStateRecoil = 3;
constexpr int32_t kWeaponStateEmpty = 5;
constexpr int32_t kWeaponStateSwitchTo = 6;
constexpr int32_t kWeaponStateSwitchFrom = 7;
constexpr int32_t kWeaponStateSwitchRank = 8;
constexpr uint8_t kWeaponPhaseEntered = 0x1;
constexpr uint8_t kWeaponPhaseShown = 0x2;
constexpr uint8_t kWeaponPhaseDone = 0x4;
constexpr uint32_t kWeaponFireCommand = 149;
constexpr int32_t kWeaponThrowFrames = 93;  // held frames for a full throw

// Every used person's current slot, once a game step.
void wpn_StepAllPeople();
// One step of one slot; nothing for a null or empty slot.
void wpn_StepSlot(WeaponSlot* slot);
// Trigger pulls; 1 when taken. The Ex form sets the fire parameter and
// re-queues the given command with it.
int32_t wpn_PullTrigger(WeaponSlot* slot);
int32_t wpn_PullTriggerEx(WeaponSlot* slot, uint32_t command, uint8_t parameter);
int32_t wpn_IsReadyToFire(const WeaponSlot* slot);
void wpn_RequestReload(WeaponSlot* slot);
int32_t wpn_RequestSwitchFrom(WeaponSlot* slot);
void wpn_RequestSwitchRank(WeaponSlot* slot);
// A grenade's throw strength (fire parameter) after the key was held so
// many frames: 25 at once, 255 from 93 frames on.
uint8_t wpn_ThrowStrength(int32_t heldFrames);

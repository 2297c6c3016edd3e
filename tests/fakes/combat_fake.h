// How the combat fake answers, for the program's tests.
#pragma once

#include <cstdint>

#include "combat/combat.h"

// A trace meets the objects of the hit table at their distances: the
// nearest one inside the traced array, not excluded and nearer than the
// trace's hitDist.
constexpr int32_t kCombatFakeTraceHits = 8;
struct CombatFakeTraceHit {
    DCB* object;
    int32_t distance;
};
constexpr int32_t kCombatFakeAmmoNames = 4;
// Item ids are looked up in the definition table as a test fills it; run-time
// object ids are handed out from 0 until objectIdLimit are taken, then -1.
struct CombatFakeSetup {
    int32_t scoped = 0;  // the local player's weapon is not scoped
    int32_t objectIdLimit = kItemObjectIds;
    CombatFakeTraceHit traceHits[kCombatFakeTraceHits] = {};
    int32_t traceHitCount = 0;
    // ammo_FindByName answers i + 1 for the name in slot i.
    const char* ammoNames[4] = {nullptr, nullptr, nullptr, nullptr};
    // The seat camera of a rider.
    FixPose seatCamera = {};
    // Every line of fire answers this; blockedBy, when set, blocks the lines
    // to or from it (0).
    int32_t lineOfFire = 1;
    DCB* blockedBy = nullptr;
    HitInfo hit = {};  // the shared hit record
    float soldierItem = 0.0f;  // every character's soldier item id (attribute 10)
    // Weapon types: wpn_GetType(i) answers &weaponTypes[i] below the count;
    // every type has the words below.
    int32_t weaponTypeCount = 0;
    int32_t holdKind = 0;
    ModelRecord* worldModel = nullptr;
    ModelRecord* viewModel = nullptr;
    int32_t viewNode = 0;
    const SoundEntry* headSound = nullptr;
    int32_t heatIncrement = 0;
    FixMatrix viewWeaponMatrix = {};
    // Every definition's emplaced weapon name; wpn_FindTypeIndex answers i
    // for the name in slot i, and every type's kind word is kindWord.
    const char* emplacedWeapon = "";
    const char* weaponNames[4] = {nullptr, nullptr, nullptr, nullptr};
    int16_t kindWord = 0;
};
constexpr int32_t kCombatFakeWeaponTypes = 4;
struct WeaponType {
    int32_t index;
};
extern WeaponType combat_FakeWeaponTypes[kCombatFakeWeaponTypes];
extern CombatFakeSetup combat_Fake;
// The setup and every combat word back to their values at program start.
void combat_ResetFake();

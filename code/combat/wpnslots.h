// Weapon slots and ammunition pools: a character's block of 180 slots, one
// per (category, rank), its pools per ammunition class and its ten shared
// clip stores, and the counts of any object wherever they live (the mana
// field, a ridden vehicle's or an emplaced weapon's counter, a client's or
// the local player's weapon set).
#pragma once

#include <cstdint>

#include "combat/combat.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "runtime/game_flags.h"
#include "session/session.h"

struct DCB;

constexpr int32_t kWeaponRanks = 18;
constexpr int32_t kWeaponCategories = 10;
constexpr int32_t kWeaponSlots = kWeaponCategories * kWeaponRanks;
constexpr int32_t kClipStores = 10;
constexpr int32_t kAmmoClassMana = 1;
constexpr int32_t kWeaponStateReload = 4;
constexpr uint8_t kWeaponPhaseReloadNotice = 0x80;

// What one armed character owns, always together.
struct WeaponSet {
    WeaponSlot slots[kWeaponSlots];
    WeaponNameList names;
    int32_t pools[kAmmoClasses];  // by ammunition class, 0 unused
    int32_t clips[kClipStores];   // by clipslot, 0 unused
    int32_t character;            // 1..10
};

// An emplaced weapon's own slot and round counter (-1 unlimited, never
// changed; maxRounds 0: no maximum of its own), and the local player's
// weapon from before he mounted it.
struct EwepWeapon {
    int32_t rounds;
    int32_t maxRounds;
    WeaponSlot* kept;
    WeaponSlot slot;
};

// Mission lifetime: the local player's weapon set and the emplaced weapons'
// blocks, one per item record.
extern WeaponSet player_WeaponSet;
extern EwepWeapon ewep_Weapons[kDcbItems];
void wpnslots_Reset();

// The block of an emplaced weapon (an item record whose definition has the
// EWeap attribute), and its slot; none for any other object.
EwepWeapon* ewep_GetWeapon(const DCB* object);
WeaponSlot* ewep_GetWeaponSlot(DCB* object);

// The weapon set whose pools and stores count for the object: on the host a
// client's player's own, else the local player's.
WeaponSet* wpnslots_SetOf(const DCB* object);

// Slots. A slot is emptied to all zeros (states 0, no type) with its owner
// kept or set as each operation says.
void wpnslots_InitSlot(WeaponSlot* slot, WeaponType* type, DcbRef owner);
void wpnslots_ClearAll(WeaponSlot* block, DcbRef owner);
// The type's slot, emptied and given type and owner; none when it already
// holds a type or the type's category or rank is out of range.
WeaponSlot* wpnslots_AddType(WeaponSlot* block, WeaponType* type, DcbRef owner);
// The slot of the weapon type the object holds (its weaponIndex), given type
// and owner when it was empty; none for an invalid index.
WeaponSlot* wpnslots_ClaimForObject(WeaponSlot* block, DcbRef owner, const DCB* object);
WeaponSlot* wpnslots_FindByType(const WeaponType* type, WeaponSlot* block);
// Fills the block from the list; unknown names and a second weapon of a
// taken (category, rank) are logged and skipped.
void wpnslots_loadall(WeaponSlot* block, DcbRef owner, const WeaponNameList* list);
// Clears the 30 pools, then adds every filled slot's starting rounds (those
// above 0) to the pool of its ammunition class.
void wpnslots_StartAmmoByClass(const WeaponSlot* block, int32_t* pools, int32_t character);
// classrounds[character - 5] for characters 5..8 when nonzero, otherwise
// startrounds; 0 for no type.
int32_t wpn_GetStartRounds(const WeaponType* type, int32_t character);
// Refills every clip of a weapon set from its pools.
void wpnslots_UpdateClipStates(int32_t* clips, WeaponSlot* block, DcbRef owner);
// Reloads slot index of the object's block (an emplaced weapon: its own
// slot); nothing for an index outside the block.
void wpn_ReloadSlot(DCB* object, int32_t slotIndex);
// Takes one round for a shot.
void wpn_ConsumeRound(WeaponSlot* slot, DCB* object);
// 1 while the slot's weapon can still fire something.
inline int32_t wpn_HasAmmo(const WeaponSlot* slot, const DCB* object);
// Lookups only, changing nothing: a caller's loop may keep what it read.
[[gnu::pure]] int32_t wpn_HasAmmoSlow(const WeaponSlot* slot, const DCB* object);

// Counts of an ammunition class (0..29; any other class counts 0 and
// changes nothing) for an object.
inline int32_t ammo_GetCount(int32_t ammoClass, const DCB* object);
[[gnu::pure]] int32_t ammo_GetCountSlow(int32_t ammoClass, const DCB* object);
void ammo_SubCount(int32_t n, int32_t ammoClass, DCB* object);
int32_t ammo_AddCount(int32_t n, int32_t ammoClass, DCB* object);
int32_t ammo_SetCount(int32_t n, int32_t ammoClass, DCB* object);
void wpn_SetSlotAmmo(const WeaponSlot* slot, DCB* object, int32_t n);
// The client record's or the local pool only; the subtraction stops at 0.
int32_t ammo_GetPoolRaw(int32_t ammoClass, const DCB* object);
void ammo_SubPoolRaw(int32_t n, int32_t ammoClass, const DCB* object);
// Shared clip store n (1..9) of the object's holder; 0 for any other n.
int32_t ammo_GetClipCount(int32_t store, const DCB* object);
void ammo_SetClipCount(int32_t store, const DCB* object, int32_t n);
// 1 when the value was above high (set to high) or below low (set to low).
int32_t wpn_ClampValue(int32_t* value, int32_t high, int32_t low);

// The counts a shot and the display ask for every step. The common holder is
// the local player on foot, with no client's set on the host and no infinite
// ammunition: its pools and stores answer directly. Every other holder (a
// ridden vehicle, an emplaced weapon, a possible client) and the mana class
// take the full lookups; a client count off the host only costs the long way.
inline bool wpnslots_IsLocalHolder(const DCB* object) {
    if (((game_Flags & kGameFlagInfiniteAmmo) | static_cast<uint32_t>(server_ClientObjectCount)) != 0) return false;
    if (object == nullptr) return true;
    return object->vehicle == nullptr && (object->def == nullptr || (object->def->attributes & ITEMDEF_EWEAP) == 0);
}

// A class with a pool of rounds: 2..29 (0 is unused and mana is 1, both the
// long way).
inline bool ammo_IsRoundClass(int32_t ammoClass) {
    return static_cast<uint32_t>(ammoClass) - 2u < static_cast<uint32_t>(kAmmoClasses - 2);
}

inline int32_t ammo_GetCount(int32_t ammoClass, const DCB* object) {
    if (ammo_IsRoundClass(ammoClass) && wpnslots_IsLocalHolder(object)) return player_WeaponSet.pools[ammoClass];
    return ammo_GetCountSlow(ammoClass, object);
}

inline int32_t wpn_HasAmmo(const WeaponSlot* slot, const DCB* object) {
    if (slot == nullptr || slot->type == nullptr) return 0;
    const WeaponType* type = slot->type;
    const int32_t c = type->ammoclass;
    if (!ammo_IsRoundClass(c) || !wpnslots_IsLocalHolder(object)) return wpn_HasAmmoSlow(slot, object);
    // Rounds in the pool answer before any clip is looked at.
    if (player_WeaponSet.pools[c] != 0) return 1;
    if (type->clipsize == -1) return 0;
    if (type->clipslot == 0) return slot->roundsInClip != 0;
    return type->clipslot >= 1 && type->clipslot < kClipStores && player_WeaponSet.clips[type->clipslot] != 0;
}

// The ammunition counts of any object, found where they live: the mana
// field, a ridden vehicle's or an emplaced weapon's counter, a client's or
// the local player's weapon set.
#include <algorithm>
#include <cstdint>

#include "combat/combat.h"
#include "combat/wpnslots.h"
#include "runtime/game_flags.h"
#include "session/session.h"
#include "world/dcb.h"

namespace {

// Reads and changes ammunition counts by first choosing the one place that holds them for an
// object: the gun of a ridden vehicle, an emplaced weapon, the mana field, or the pools and clips
// of the set wpnslots_SetOf picks. An index out of range reads as 0 and changes nothing. Sums are
// widened to 64 bits and saturated before they are stored, while clip counts are written as given.
bool validClass(int32_t c) { return c >= 0 && c < kAmmoClasses; }

// n saturated into 0..cap, so that no sum or request overflows.
int32_t capped(int64_t n, int64_t cap) { return static_cast<int32_t>(std::clamp<int64_t>(n, 0, std::max<int64_t>(cap, 0))); }

// A counter of -1 (unlimited) never changes; others stay within 0..cap.
void addToCounter(int32_t* counter, int64_t n, int64_t cap) {
    if (*counter == -1) return;
    *counter = capped(int64_t{*counter} + n, cap);
}

// The round counter of a ridden vehicle, none when it has no weapon block.
int32_t* riddenCounter(const DCB* object) {
    if (object == nullptr || object->vehicle == nullptr) return nullptr;
    EwepWeapon* gun = ewep_GetWeapon(object->vehicle);
    return gun != nullptr ? &gun->rounds : nullptr;
}

// A maxRounds of 0 or less means no limit, not a gun that holds nothing.
int32_t emplacedCap(const EwepWeapon* gun) { return gun->maxRounds > 0 ? gun->maxRounds : INT32_MAX; }

// Mana is stored in 16 bits, so the limit is also held to 32767; a larger carry limit would wrap
// in the cast.
void setMana(DCB* object, int64_t n) { object->mana = static_cast<int16_t>(capped(n, std::min(wpn_MaxCarry[kAmmoClassMana], int32_t{INT16_MAX}))); }

}  // namespace

WeaponSet* wpnslots_SetOf(const DCB* object) {
    // Only a host with clients looks for a client's record; a null object, or one without a
    // record, gets the local player's set, so the result is never null.
    if (mp_IsHost != 0 && server_ClientObjectCount != 0 && object != nullptr) {
        const ClientRecord* record = server_FindClientByObject(object);
        if (record != nullptr && record->weapons != nullptr) return record->weapons;
    }
    return &player_WeaponSet;
}

int32_t ammo_GetCountSlow(int32_t ammoClass, const DCB* object) {
    if (!validClass(ammoClass)) return 0;
    if ((game_Flags & kGameFlagInfiniteAmmo) != 0) return wpn_MaxCarry[ammoClass];
    if (ammoClass == kAmmoClassMana) {
        if (object == nullptr) return 0;
        return object->vehicle != nullptr ? object->vehicle->mana : object->mana;
    }
    if (object != nullptr && object->vehicle != nullptr) {
        const int32_t* counter = riddenCounter(object);
        // A vehicle without a weapon block counts 0 instead of falling back to its rider's pools.
        return counter != nullptr ? *counter : 0;
    }
    if (const EwepWeapon* gun = ewep_GetWeapon(object)) return gun->rounds;
    return wpnslots_SetOf(object)->pools[ammoClass];
}

void ammo_SubCount(int32_t n, int32_t ammoClass, DCB* object) {
    if (!validClass(ammoClass)) return;
    if (object != nullptr && object->vehicle != nullptr) {
        // Widened before the negation, because negating INT32_MIN would overflow in 32 bits.
        if (int32_t* counter = riddenCounter(object)) addToCounter(counter, -int64_t{n}, INT32_MAX);
        return;
    }
    if (ammoClass == kAmmoClassMana) {
        if (object != nullptr) object->mana = static_cast<int16_t>(capped(int64_t{object->mana} - n, INT16_MAX));
        return;
    }
    // An emplaced weapon's rounds come from its own counter, where the
    // counts read them, never from the local pool.
    if (EwepWeapon* gun = ewep_GetWeapon(object)) {
        addToCounter(&gun->rounds, -int64_t{n}, INT32_MAX);
        return;
    }
    int32_t& pool = wpnslots_SetOf(object)->pools[ammoClass];
    // The cap is INT32_MAX, not the carry limit, so spending never cuts a pool that already
    // exceeds that limit; 5 less 8 gives 0.
    pool = capped(int64_t{pool} - n, INT32_MAX);
}

int32_t ammo_AddCount(int32_t n, int32_t ammoClass, DCB* object) {
    if (!validClass(ammoClass)) return 0;
    if (EwepWeapon* gun = ewep_GetWeapon(object)) {
        addToCounter(&gun->rounds, n, emplacedCap(gun));
        return gun->rounds;
    }
    if (ammoClass == kAmmoClassMana) {
        if (object == nullptr) return 0;
        setMana(object, int64_t{object->mana} + n);
        return object->mana;
    }
    int32_t& pool = wpnslots_SetOf(object)->pools[ammoClass];
    // With a limit of 100, 90 plus 20 stores and returns 100: the new total, not the amount taken.
    pool = capped(int64_t{pool} + n, wpn_MaxCarry[ammoClass]);
    return pool;
}

int32_t ammo_SetCount(int32_t n, int32_t ammoClass, DCB* object) {
    if (!validClass(ammoClass)) return 0;
    if (EwepWeapon* gun = ewep_GetWeapon(object)) {
        // An unlimited gun stays at -1, while a request of -1 saturates to 0 and so cannot make a
        // gun unlimited.
        if (gun->rounds != -1) gun->rounds = capped(n, emplacedCap(gun));
        return gun->rounds;
    }
    if (ammoClass == kAmmoClassMana) {
        if (object == nullptr) return 0;
        setMana(object, n);
        return object->mana;
    }
    int32_t& pool = wpnslots_SetOf(object)->pools[ammoClass];
    pool = capped(n, wpn_MaxCarry[ammoClass]);
    return pool;
}

void wpn_SetSlotAmmo(const WeaponSlot* slot, DCB* object, int32_t n) {
    if (slot != nullptr && slot->type != nullptr) ammo_SetCount(n, slot->type->ammoclass, object);
}

// For the mana class this reads the set's pool entry, not the object's mana field, and the
// infinite ammunition flag has no effect.
int32_t ammo_GetPoolRaw(int32_t ammoClass, const DCB* object) {
    return validClass(ammoClass) ? wpnslots_SetOf(object)->pools[ammoClass] : 0;
}

void ammo_SubPoolRaw(int32_t n, int32_t ammoClass, const DCB* object) {
    if (!validClass(ammoClass)) return;
    int32_t& pool = wpnslots_SetOf(object)->pools[ammoClass];
    pool = capped(int64_t{pool} - n, INT32_MAX);
}

int32_t ammo_GetClipCount(int32_t store, const DCB* object) {
    if (store < 0 || store >= kClipStores) return 0;
    if (object != nullptr && object->vehicle != nullptr) {
        const int32_t* counter = riddenCounter(object);
        return counter != nullptr ? *counter : 0;
    }
    if (const EwepWeapon* gun = ewep_GetWeapon(object)) return gun->rounds;
    return wpnslots_SetOf(object)->clips[store];
}

void ammo_SetClipCount(int32_t store, const DCB* object, int32_t n) {
    if (store < 0 || store >= kClipStores) return;
    // ammo_GetClipCount does not read the clips in these cases, so none is written.
    if (object != nullptr && (object->vehicle != nullptr || ewep_GetWeapon(object) != nullptr)) return;
    wpnslots_SetOf(object)->clips[store] = n;
}

int32_t wpn_ClampValue(int32_t* value, int32_t high, int32_t low) {
    // The result is 1 only when the value was changed: within 0..10, 12 becomes 10 and gives 1,
    // while 10 gives 0.
    if (*value > high) {
        *value = high;
        return 1;
    }
    if (*value < low) {
        *value = low;
        return 1;
    }
    return 0;
}

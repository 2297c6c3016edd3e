// Weapon slots: a character's block filled from a name list, the starting
// rounds by class, and the clips loaded from the pools. A clipslot of 10
// and above has no clip: such a weapon fires straight from its pool, so
// refills and reloads move nothing for it.
#include "combat/wpnslots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "combat/combat.h"
#include "runtime/errlog.h"
#include "session/session.h"
#include "world/dcb.h"

namespace {

// Keeps a character's weapons in a block indexed by category and rank, and moves ammunition
// between pools and clips. Pools count units and clips count rounds, so each transfer goes through
// unitsPerRound. A refill first gives the clip's rounds back to the pool and then takes as much of
// a full clip as the pool can pay for. Whose counts are used depends on the holder: on foot the
// shared stores are his own, while a rider or an emplaced weapon draws on a counter instead.
// Blocks are filled first, then the pools, and the clips last, since each step reads what the one
// before left.
bool hasClip(const WeaponType* type) { return type->clipsize != -1; }
bool ownClip(const WeaponType* type) { return type->clipslot == 0; }
// Store 0 is left out because clipslot 0 means the slot's own roundsInClip.
bool sharedClip(const WeaponType* type) { return type->clipslot >= 1 && type->clipslot < kClipStores; }

WeaponSlot* slotOf(WeaponSlot* block, const WeaponType* type) {
    // Without the range check a bad rank would land in the next category: category 0, rank 18
    // would be slot 18, which is category 1, rank 0. The last valid slot is 9 x 18 + 17 = 179.
    if (type->category < 0 || type->category >= kWeaponCategories || type->rank < 0 || type->rank >= kWeaponRanks)
        return nullptr;
    return &block[type->category * kWeaponRanks + type->rank];
}

// Rounds held by a slot's clip, rounds x units per round going back to the
// pool; the whole clip the pool can fill is then taken from it.
int32_t clipWorth(const WeaponType* type) {
    // The product is made in 64 bits and clamped, so large values can't wrap into a negative
    // amount. With 3 units per round a clip of 10 is worth 30.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{type->unitsPerRound} * type->clipsize, 0, INT32_MAX));
}
int32_t roundsWorth(const WeaponType* type, int32_t rounds) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{type->unitsPerRound} * rounds, 0, INT32_MAX));
}

// Fills a clip from the pool: the rounds the pool gives.
int32_t takeClip(const WeaponType* type, DCB* holder) {
    // With 3 units per round, a clip of 10 and 12 units in the pool, all 12 are taken and the clip
    // gets 4 rounds.
    const int32_t taken = std::min(clipWorth(type), ammo_GetCount(type->ammoclass, holder));
    ammo_SubCount(taken, type->ammoclass, holder);
    return type->unitsPerRound != 0 ? taken / type->unitsPerRound : 0;
}

bool keepsOwnStores(const DCB* holder) {
    return holder == nullptr || (holder->vehicle == nullptr && ewep_GetWeapon(holder) == nullptr);
}

}  // namespace

EwepWeapon* ewep_GetWeapon(const DCB* object) {
    if (object == nullptr || object->def == nullptr || (object->def->attributes & ITEMDEF_EWEAP) == 0) return nullptr;
    // The object's position in dcb_Items is also its index into ewep_Weapons, so a record outside
    // that table has no block.
    if (dcb_Items == nullptr || object < dcb_Items || object >= dcb_Items + kDcbItems) return nullptr;
    return &ewep_Weapons[object - dcb_Items];
}

WeaponSlot* ewep_GetWeaponSlot(DCB* object) {
    EwepWeapon* gun = ewep_GetWeapon(object);
    return gun != nullptr ? &gun->slot : nullptr;
}

void wpnslots_InitSlot(WeaponSlot* slot, WeaponType* type, DcbRef owner) {
    if (slot == nullptr) return;
    *slot = WeaponSlot{};
    // The slot was zeroed just before, so its rounds, states and offset are gone; save whatever
    // must survive before calling.
    slot->type = type;
    slot->owner = owner;
}

void wpnslots_ClearAll(WeaponSlot* block, DcbRef owner) {
    for (int32_t i = 0; i < kWeaponSlots; ++i) wpnslots_InitSlot(&block[i], nullptr, owner);
}

WeaponSlot* wpnslots_AddType(WeaponSlot* block, WeaponType* type, DcbRef owner) {
    if (type == nullptr) return nullptr;
    WeaponSlot* slot = slotOf(block, type);
    // A taken slot isn't overwritten, and null doesn't tell the caller whether it was taken or out
    // of range.
    if (slot == nullptr || slot->type != nullptr) return nullptr;
    wpnslots_InitSlot(slot, type, owner);
    return slot;
}

WeaponSlot* wpnslots_ClaimForObject(WeaponSlot* block, DcbRef owner, const DCB* object) {
    if (object == nullptr || object->weaponIndex < 0 || object->weaponIndex >= kWeaponTypes) return nullptr;
    WeaponType* type = &wpn_Types[object->weaponIndex];
    if (type->name[0] == '\0') return nullptr;
    WeaponSlot* slot = slotOf(block, type);
    // A slot already in use is returned as it stands, even with another type in it, so look at
    // slot->type before relying on it.
    if (slot != nullptr && slot->type == nullptr) wpnslots_InitSlot(slot, type, owner);
    return slot;
}

WeaponSlot* wpnslots_FindByType(const WeaponType* type, WeaponSlot* block) {
    if (type == nullptr) return nullptr;
    // Types are compared by address, so pass the table's own entry and not a copy.
    for (int32_t i = 0; i < kWeaponSlots; ++i)
        if (block[i].type == type) return &block[i];
    return nullptr;
}

void wpnslots_loadall(WeaponSlot* block, DcbRef owner, const WeaponNameList* list) {
    char line[192];
    for (const WeaponNameEntry& entry : list->entries) {
        if (entry.present == 0) continue;
        char name[kWeaponNameSize + 1];
        // The name may fill its field without a terminator, so the length is bounded and the
        // buffer has one byte more.
        const size_t length = strnlen(entry.name, kWeaponNameSize);
        std::memcpy(name, entry.name, length);
        name[length] = '\0';
        const int32_t index = wpn_FindTypeIndex(name);
        if (index < 0) {
            std::snprintf(line, sizeof line, "wpnslots_loadall: couldn't find wpn index %s", name);
            errlog_Write(line);
            continue;
        }
        WeaponType* type = &wpn_Types[index];
        // Type index 0 isn't accepted as a weapon here and is logged like a type whose category or
        // rank is out of range.
        WeaponSlot* slot = index == 0 ? nullptr : slotOf(block, type);
        if (slot == nullptr) {
            std::snprintf(line, sizeof line, "wpnslots_loadall: couldn't find wpn %s", name);
            errlog_Write(line);
            continue;
        }
        // The first weapon keeps the slot. The block isn't cleared here, so weapons from an
        // earlier fill also count as taken.
        if (slot->type != nullptr) {
            std::snprintf(line, sizeof line, "wpnslots_loadall: overloading wpn %s in category %i rank %i, with wpn %s",
                          slot->type->name, type->category, type->rank, name);
            errlog_Write(line);
            continue;
        }
        wpnslots_InitSlot(slot, type, owner);
    }
}

int32_t wpn_GetStartRounds(const WeaponType* type, int32_t character) {
    if (type == nullptr) return 0;
    // Characters 5 to 8 use entries 0 to 3. A 0 there means no special amount, so it can't be used
    // to give a class no rounds.
    if (character >= 5 && character <= 8 && type->classrounds[character - 5] != 0) return type->classrounds[character - 5];
    return type->startrounds;
}

void wpnslots_StartAmmoByClass(const WeaponSlot* block, int32_t* pools, int32_t character) {
    std::fill(pools, pools + kAmmoClasses, 0);
    for (int32_t i = 0; i < kWeaponSlots; ++i) {
        const WeaponType* type = block[i].type;
        if (type == nullptr || type->ammoclass < 0 || type->ammoclass >= kAmmoClasses) continue;
        const int32_t rounds = wpn_GetStartRounds(type, character);
        // Weapons of the same class add up: 30 and 60 starting rounds make a pool of 90.
        if (rounds > 0) pools[type->ammoclass] = static_cast<int32_t>(std::min<int64_t>(int64_t{pools[type->ammoclass]} + rounds, INT32_MAX));
    }
}

void wpnslots_UpdateClipStates(int32_t* clips, WeaponSlot* block, DcbRef owner) {
    // The stores start at zero, so what they held before the call isn't given back to the pools.
    std::fill(clips, clips + kClipStores, 0);
    DCB* holder = dcb_Resolve(owner);
    for (int32_t i = 0; i < kWeaponSlots; ++i) {
        WeaponSlot& slot = block[i];
        const WeaponType* type = slot.type;
        if (type == nullptr || type->unitsPerRound == 0) continue;
        // Any earlier request is dropped, also for weapons whose clip isn't refilled below.
        slot.requestedState = 0;
        if (!hasClip(type) || !(ownClip(type) || sharedClip(type))) continue;
        // Only the weapon in the local player's hands goes through the reload state; the others
        // are refilled without it.
        if (player_LocalObject != nullptr && player_LocalObject->weapon == &slot) {
            const int32_t clip = ownClip(type) ? slot.roundsInClip : clips[type->clipslot];
            if (clip != -1 && clip != type->clipsize) slot.requestedState = kWeaponStateReload;
        }
        const int32_t held = ownClip(type) ? slot.roundsInClip : clips[type->clipslot];
        // This matters when two weapons share a store and class. With 1 unit per round and a pool
        // of 100, the first loads 30 and leaves 70; the second gives the 30 back, takes its own 20
        // and leaves 80. The last slot decides the store's count.
        if (held > 0) ammo_AddCount(roundsWorth(type, held), type->ammoclass, holder);
        const int32_t loaded = takeClip(type, holder);
        if (ownClip(type)) slot.roundsInClip = loaded;
        else if (keepsOwnStores(holder)) clips[type->clipslot] = loaded;
    }
}

void wpn_ReloadSlot(DCB* object, int32_t slotIndex) {
    // An emplaced weapon reloads its own slot; its user names it by an index
    // outside the block.
    WeaponSlot* slot = ewep_GetWeaponSlot(object);
    if (slot == nullptr && object != nullptr && (slotIndex < 0 || slotIndex >= kWeaponSlots)) {
        slot = ewep_GetWeaponSlot(object->vehicle);
        // The vehicle becomes the object, so the counts below are those of the emplaced weapon and
        // not its user's.
        if (slot != nullptr) object = object->vehicle;
    }
    if (slot == nullptr) {
        if (slotIndex < 0 || slotIndex >= kWeaponSlots || object == nullptr) return;
        WeaponSlot* block = nullptr;
        if (mp_IsHost != 0) block = server_GetClientWeaponSlots(object);
        if (block == nullptr && object == player_LocalObject) block = player_WeaponSet.slots;
        if (block == nullptr) return;
        slot = &block[slotIndex];
    }
    const WeaponType* type = slot->type;
    if (type == nullptr) return;
    // Cleared before the returns below, so that wpn_std_reload can go on even when there is no
    // clip to fill.
    slot->phase &= static_cast<uint8_t>(~kWeaponPhaseReloadNotice);
    if (!hasClip(type) || !(ownClip(type) || sharedClip(type)) || type->unitsPerRound == 0) return;
    // A rider's or an emplaced weapon's shared clip is its counter itself.
    if (sharedClip(type) && !keepsOwnStores(object)) return;
    const int32_t held = ownClip(type) ? slot->roundsInClip : ammo_GetClipCount(type->clipslot, object);
    // Rounds left in the clip aren't lost: with 1 unit per round, 5 left, a clip of 30 and a pool
    // of 100, the pool goes to 105 and then to 75.
    if (held > 0) ammo_AddCount(roundsWorth(type, held), type->ammoclass, object);
    const int32_t loaded = takeClip(type, object);
    if (ownClip(type)) slot->roundsInClip = loaded;
    else ammo_SetClipCount(type->clipslot, object, loaded);
}

void wpn_ConsumeRound(WeaponSlot* slot, DCB* object) {
    if (slot == nullptr || slot->type == nullptr) return;
    const WeaponType* type = slot->type;
    // An own clip is checked before the vehicle, so a rider's weapon of this kind still uses its
    // clip. The pool isn't touched, as it paid when the clip was filled.
    if (ownClip(type)) {
        if (slot->roundsInClip > 0) --slot->roundsInClip;
        return;
    }
    if (object != nullptr && object->vehicle != nullptr) {
        // A rider's shared clip isn't used; the shot is charged in units to the count that answers
        // for him.
        ammo_SubCount(type->unitsPerRound, type->ammoclass, object);
        return;
    }
    if (!sharedClip(type)) {
        // No clip: the shot comes from the pool.
        ammo_SubCount(type->unitsPerRound, type->ammoclass, object);
        return;
    }
    const int32_t store = ammo_GetClipCount(type->clipslot, object);
    // A store counts rounds, so one shot takes 1 whatever unitsPerRound says.
    if (store > 0) ammo_SetClipCount(type->clipslot, object, store - 1);
}

int32_t wpn_HasAmmoSlow(const WeaponSlot* slot, const DCB* object) {
    if (slot == nullptr || slot->type == nullptr) return 0;
    const WeaponType* type = slot->type;
    // Unlike wpn_IsLoaded, this also counts the pool, so a dry clip that can be refilled still
    // answers 1. The tests are for nonzero, so a negative count passes too.
    const int32_t pool = ammo_GetCount(type->ammoclass, object);
    if (!hasClip(type)) return pool != 0;
    if (ownClip(type) && slot->roundsInClip != 0) return 1;
    if (sharedClip(type) && ammo_GetClipCount(type->clipslot, object) != 0) return 1;
    return pool != 0;
}

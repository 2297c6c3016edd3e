// The local player's weapon selection: a slot by number with its fallbacks,
// the category keys' select-or-cycle, and the current weapon's queries.
#include "combat/player.h"

namespace {

// Slots are laid out by category, kWeaponRanks to each, so a slot number is category *
// kWeaponRanks + rank. One path sets the object's weapon directly, falling back to whatever the
// set holds. The category path picks the wanted slot or cycles through its category, records the
// choice in selectedSlot and hands it to player_SetCurrentWeapon.
constexpr int32_t kWeaponClassPrimary = 1;
constexpr int32_t kWeaponClassSecondary = 2;

DCB* playerObject() { return dcb_Resolve(player_State.object); }

const WeaponSlot* currentSlot(const DCB* object) { return player_ArmedSlot(object); }

// The slot pointer and the type index must change together. The slot's type must not be null;
// callers test it first.
void makeCurrent(DCB* object, WeaponSlot* slot) {
    object->weapon = slot;
    object->weaponIndex = wpn_TypeIndexOf(slot->type);
}

bool needsNoAmmo(const WeaponType* type) {
    return type->weapon_class == kWeaponClassPrimary || type->weapon_class == kWeaponClassSecondary;
}

// Rounds held, plus those in the clip (the shared store for a clip class).
int32_t roundsAvailable(const WeaponSlot* slot, const DCB* object) {
    const WeaponType* type = slot->type;
    const int32_t held = ammo_GetCount(type->ammoclass, object);
    // A clipslot of 0 means the clip belongs to this slot alone.
    const int32_t clip = type->clipslot == 0 ? slot->roundsInClip : ammo_GetClipCount(type->clipslot, object);
    return held + clip;
}

void selectSlot(int32_t slot) {
    player_State.selectedSlot = slot;
    player_SetCurrentWeapon(slot);
}

}  // namespace

// Tries slot n, then the first filled slot of n's category, then the first of the whole set. An n
// of -1 or out of range goes straight to the last step. Without a player object nothing is
// equipped, yet 1 still tells that the set holds a weapon.
int32_t player_SelectWeaponSlot(int32_t n) {
    DCB* object = playerObject();
    WeaponSet* set = player_State.weapons;
    if (set == nullptr) return 0;
    if (n != -1 && object != nullptr) {
        WeaponSlot* slot = player_BlockSlot(n);
        if (slot != nullptr && slot->type != nullptr) {
            makeCurrent(object, slot);
            return 1;
        }
        if (slot != nullptr) {
            const int32_t first = n / kWeaponRanks * kWeaponRanks;
            for (int32_t i = first; i < first + kWeaponRanks; ++i)
                if (set->slots[i].type != nullptr) {
                    makeCurrent(object, &set->slots[i]);
                    return 1;
                }
        }
    }
    for (WeaponSlot& slot : set->slots)
        if (slot.type != nullptr) {
            if (object != nullptr) makeCurrent(object, &slot);
            return 1;
        }
    return 0;
}

void player_SelectWeaponCategory(int32_t slot) {
    DCB* object = playerObject();
    WeaponSet* set = player_State.weapons;
    if (object == nullptr || set == nullptr || slot < 0 || slot >= kWeaponSlots) return;
    if (object->vehicle != nullptr) return;
    player_State.specialAction = 0;
    const int32_t category = slot / kWeaponRanks;
    const int32_t rank = slot % kWeaponRanks;
    const WeaponSlot* current = currentSlot(object);
    // A reload is not interrupted by its own category's key, though another category may still be
    // chosen.
    if (current != nullptr && current->type->category == category && current->currentState == kWeaponStateReload)
        return;
    // With nothing armed, a weapon is equipped first, since the code below reads current's type.
    if (current == nullptr) {
        if (player_SelectWeaponSlot(slot) == 0) return;
        current = currentSlot(object);
        if (current == nullptr) return;
    }
    // Must be taken before the selection changes, because it remembers the slot being left if that
    // weapon has optics.
    player_Beside.scopedSlot = (current->type->flags & (kWeaponScoped | kWeaponSighted)) != 0
                                   ? static_cast<int32_t>(current - set->slots)
                                   : -1;
    if ((object->flags & (DCB_CARRIED | DCB_DEAD)) != 0) return;

    int32_t start = 0;
    if (current->type->category == category) {
        start = current->type->rank;
    } else {
        const WeaponSlot* wanted = &set->slots[category * kWeaponRanks + rank];
        if (wanted->type != nullptr &&
            (needsNoAmmo(wanted->type) || ammo_GetCount(wanted->type->ammoclass, object) != 0)) {
            selectSlot(category * kWeaponRanks + rank);
            return;
        }
    }
    // Begins one rank past start and wraps round, so start itself comes last. With four ranks and
    // start 2 the order is 3, 0, 1, 2, and a lone usable weapon is selected again.
    for (int32_t step = 1; step <= kWeaponRanks; ++step) {
        const int32_t r = (start + step) % kWeaponRanks;
        const WeaponSlot* s = &set->slots[category * kWeaponRanks + r];
        if (s->type == nullptr) continue;
        if (needsNoAmmo(s->type) || roundsAvailable(s, object) != 0) {
            selectSlot(category * kWeaponRanks + r);
            return;
        }
    }
}

int32_t player_IsReloading() {
    const WeaponSlot* slot = currentSlot(playerObject());
    return slot != nullptr && slot->currentState == kWeaponStateReload ? 1 : 0;
}

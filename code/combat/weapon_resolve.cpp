// The weapon types after the mission's models and sounds: attach points,
// sound entries and the ammunition records other code takes by name; the
// animation objects' restart; the name lists characters carry.
#include <cstring>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "runtime/ascii.h"
#include "sound/sndtrig.h"
#include "sound/sndtrig_game.h"
#include "world/action.h"
#include "world/animmap.h"

namespace {

// Turns names kept in the weapon records into indices and pointers, once models, sounds and
// ammunition are loaded. wpn_ResolveTypes does this for the named types and fills wpn_KnownAmmo.
// The list functions go between the table and a list of weapon names, so that a list entry can be
// looked up again by name.
constexpr const char* kKnownAmmoNames[kWeaponKnownAmmos] = {
    "satchel",        "satchelboom",   "claymore",       "claymoreshrapnel", "claymorekillzone",
    "kz_OrganicBlast", "kz_MItemBlast", "kz_DebrisBlast", "kz_M406HE",        "kz_Bite"};

// The attach point's index + 1 in the model, 0 for none or an empty name;
// at most limit.
int32_t pointOf(const ModelRecord* model, const char* name, size_t size, int32_t limit) {
    if (model == nullptr || name[0] == '\0') return 0;
    char cut[32];
    // At most 31 characters are taken, and no more than the field holds, so a name without a
    // terminator is still read within bounds.
    const size_t n = strnlen(name, size < sizeof cut ? size : sizeof cut - 1);
    std::memcpy(cut, name, n);
    cut[n] = '\0';
    const uint8_t* point = gpm_FindAttachPoint(&model->header, cut);
    if (point == nullptr || model->header.blocks.attachPoints == nullptr) return 0;
    // The distance from the first point in whole records, plus one: the third point gives 3.
    // Callers pass the largest value their field can hold, 255 or 127, and an index above it
    // counts as none.
    const int64_t index = (point - model->header.blocks.attachPoints) / kModelAttachPointSize + 1;
    return index > limit ? 0 : static_cast<int32_t>(index);
}

const SoundEntry* soundOf(const char* name, size_t size) {
    char cut[32];
    const size_t n = strnlen(name, size < sizeof cut ? size : sizeof cut - 1);
    if (n == 0) return nullptr;
    std::memcpy(cut, name, n);
    cut[n] = '\0';
    return sndtrig_FindEntry(cut, &sound_GameBank);
}

void resolve(WeaponType& w) {
    // A type without a menu text shows its own name; the pointer leads into the record itself.
    if (w.loadout_menu_textid == nullptr || w.loadout_menu_textid[0] == '\0') w.loadout_menu_textid = w.name;
    if (w.gfx3 != nullptr) {
        w.launchPoint = static_cast<uint8_t>(pointOf(w.gfx3, w.launchuserpoint, sizeof w.launchuserpoint, 255));
        w.scopePoint = static_cast<uint8_t>(pointOf(w.gfx3, "scope", 6, 255));
    }
    for (ActionRecord* a : w.actions) {
        if (a == nullptr) continue;
        // The same point name is looked up in both models, since its index may differ between
        // them.
        if (w.gfx3 != nullptr)
            a->userPoint = static_cast<int8_t>(pointOf(w.gfx3, a->userPointName, sizeof a->userPointName, 127));
        if (w.gfx1 != nullptr)
            a->fpUserPoint = static_cast<int8_t>(pointOf(w.gfx1, a->userPointName, sizeof a->userPointName, 127));
    }
    w.soundFireLoop = soundOf(w.soundfireloop, sizeof w.soundfireloop);
    w.soundTrailOff = soundOf(w.soundtrailoff, sizeof w.soundtrailoff);
    w.soundHead = soundOf(w.soundhead, sizeof w.soundhead);
}

}  // namespace

void wpn_ResolveTypes() {
    player_ClearSharedClips();
    // Record 0 is the "null" type and is left out.
    for (int32_t i = 1; i < kWeaponTypes; ++i)
        if (wpn_Types[i].name[0] != '\0') resolve(wpn_Types[i]);
    for (int32_t k = 0; k < kWeaponKnownAmmos; ++k) {
        // Slots follow the order of kKnownAmmoNames; a name that is not found leaves a null
        // pointer.
        const int32_t index = ammo_FindByName(kKnownAmmoNames[k]);
        wpn_KnownAmmo[k] = index != 0 ? ammo_GetDef(index) : nullptr;
    }
}

void wpn_ResetAnimObjects() {
    for (WeaponType& w : wpn_Types)
        if (w.animObject != nullptr) animmap_SetAnimation(w.animObject, 1);
}

int32_t wpn_ListNames(WeaponNameList* list) {
    if (list == nullptr) return 0;
    *list = WeaponNameList{};
    int32_t count = 0;
    for (int32_t i = 1; i < kWeaponTypes; ++i) {
        const WeaponType& w = wpn_Types[i];
        if (w.name[0] == '\0') continue;
        // Entries are packed, so a position in the list is not a type index.
        WeaponNameEntry& e = list->entries[count++];
        e.present = 1;
        std::memcpy(e.name, w.name, sizeof e.name);
    }
    return count;
}

int32_t wpn_FindListedType(const WeaponNameEntry* entry) {
    if (entry == nullptr || entry->present == 0) return -1;
    // One byte longer than the entry's name, which may fill its field without a terminator.
    char name[kWeaponNameSize + 1];
    const size_t n = strnlen(entry->name, kWeaponNameSize);
    std::memcpy(name, entry->name, n);
    name[n] = '\0';
    const int32_t index = wpn_FindTypeIndex(name);
    // Rejects index 0 too, so an entry cannot stand for the "null" type.
    return index >= 1 && wpn_GetType(index) != nullptr ? index : -1;
}

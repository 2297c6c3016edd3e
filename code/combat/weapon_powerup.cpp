// Each weapon type's power-up item "NAME-pwrup": how a dropped or placed
// weapon exists in the world. The items are made once a run, at ids from
// 9900 + the type's index, past ids items.def already uses; a later read
// gives each type its item again with the mission's models.
#include <cstdio>
#include <cstring>

#include "combat/combat.h"
#include "combat/weapon_types.h"
#include "runtime/errlog.h"
#include "runtime/text_cut.h"

namespace {

void logLine(const char* text) { errlog_Write(text); }

// An item this code made for the name: a power-up item marked for a weapon.
ItemDef* ownItem(const char* name) {
    const int32_t index = item_IndexOfName(name);
    ItemDef* d = index > 0 ? item_GetDef(index) : nullptr;
    return d != nullptr && (d->attributes & ITEMDEF_POWERUP) != 0 && d->powerupWord == -1 ? d : nullptr;
}

void setUp(ItemDef* d, const char* name, int32_t id, ModelRecord* model) {
    d->attributes |= ITEMDEF_MOVECB | ITEMDEF_POWERUP;
    d->kind = ITEMDEF_KIND_OBJECT;
    d->hitPoints = 0;
    d->secondMax = 0;
    d->armour = -1;
    d->armour2 = -1;
    d->powerupWord = -1;
    d->update = powerup_Think;
    d->spawn = powerup_InitObject;
    d->powerupBaseTime = 0;
    d->powerupAddTime = 0;
    text_CopyCut(d->name, sizeof d->name, name);
    d->itemId = static_cast<uint32_t>(id);
    d->model = model;
    d->huskModel = model;
}

}  // namespace

void wpn_CreatePowerupItem(WeaponType* type) {
    const int32_t index = wpn_TypeIndexOf(type);
    if (index < 0) return;
    ModelRecord* model = type->gfx3 != nullptr ? type->gfx3 : type->gfx1;
    // A long weapon name is cut so that the suffix stays.
    constexpr char kSuffix[] = "-pwrup";
    char name[sizeof(ItemDef::name)];
    text_CopyCut(name, sizeof name - (sizeof kSuffix - 1), type->name);
    std::memcpy(name + std::strlen(name), kSuffix, sizeof kSuffix);
    // A redefined weapon, or a later mission: the item made before.
    if (ItemDef* d = ownItem(name)) {
        type->powerupItemId = static_cast<int32_t>(d->itemId);
        d->model = model;
        d->huskModel = model;
        return;
    }
    if (wpn_Powerups.made) return;
    char text[160];
    int32_t id = wpn_Powerups.base + index;
    if (id > kWeaponPowerupLast) {
        logLine("weapon2: error, exceeded allocated item.def range for weapons");
        return;
    }
    while (const int32_t taken = item_IndexOfId(static_cast<uint32_t>(id))) {
        std::snprintf(text, sizeof text, "weapon2: %s unable to assign type_id %i, item %s was there, trying higher",
                      type->name, id, item_GetDef(taken)->name);
        logLine(text);
        ++id;
        ++wpn_Powerups.base;
        if (id >= kWeaponPowerupLast) {
            logLine("weapon2: gave up trying to find a type id");
            return;
        }
    }
    ItemDef* d = item_NewDef();
    if (d == nullptr) {
        std::snprintf(text, sizeof text, "weapon2: no item definition left for %s", name);
        logLine(text);
        return;
    }
    setUp(d, name, id, model);
    type->powerupItemId = id;
}

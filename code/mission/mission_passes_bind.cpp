// Definition binding: every loaded object made ready with its definition's
// models and values, the people given their animation objects, and on a
// client the objects the host has reported dead made dead here.
#include <cstdint>
#include <iterator>

#include "combat/combat.h"
#include "mission/loading.h"
#include "mission/mission_passes.h"
#include "runtime/game/game.h"
#include "runtime/math_fixed.h"
#include "session/session.h"
#include "world/animmap.h"
#include "world/bms.h"
#include "world/dcb_manage.h"

namespace {

// The character slots of the multiplayer sides whose soldiers every
// machine must be able to show.
constexpr int32_t kSideCharacterFirst = 5, kSideCharacterLast = 8;
// Item types every mission keeps ready beside its own.
constexpr uint32_t kAlwaysReadyItems[] = {4520, 1243};

void enableItemId(uint32_t itemId) {
    const int32_t index = item_IndexOfId(itemId);
    if (index > 0) dcb_EnableItemType(index);
}

// The soldier type of a character slot (its attribute 10), when it names one.
void enableCharacterType(int32_t slot) {
    const int32_t itemId = math_TruncToInt(charattr_GetValue(slot, kCharAttrSoldierItem));
    if (itemId > 0) enableItemId(static_cast<uint32_t>(itemId));
}

// The object's definition with its models loaded, none when its index names
// no definition (the object is left as it is).
ItemDef* bindObject(DCB* object) {
    ItemDef* def = item_GetDef(static_cast<int32_t>(object->defIndex));
    if (def == nullptr) return nullptr;
    dcb_EnableItemType(static_cast<int32_t>(object->defIndex));
    object->def = def;
    object->model = def->model;
    object->huskModel = def->huskModel;
    object->model3 = def->model3;
    object->hitPoints = def->hitPoints;
    object->armour = def->armour;
    object->mana = def->secondMax;
    return def;
}

void bindArray(DCB* first, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        DCB* d = &first[i];
        if (d->defIndex == 0 || bindObject(d) == nullptr) continue;
        dcb_MarkChanged(d);
    }
}

void bindPeople() {
    for (int32_t i = 0; i < dcb_PeopleCount; ++i) {
        DCB* d = &dcb_People[i];
        if (d->defIndex == 0) continue;
        const ItemDef* def = bindObject(d);
        if (def == nullptr) continue;
        dcb_ResetHitPoints(d);
        if (def->animMapName[0] != '\0' && animmap_LoadMap(def->animMapName, game_Shell.defReadKey, nullptr) != 0) {
            if (d->defIndex < std::size(dcb_ItemTypeParts)) animmap_PrepareTracks(&dcb_ItemTypeParts[d->defIndex].model);
            animmap_CreateObjectAnim(d);
        }
        dcb_MarkChanged(d);
    }
}

// On a client: an object the host has reported dead or wrecked (and that no
// player controls) is dead here too, through the client's death handling.
void killReportedDead(DCB* first, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        DCB* d = &first[i];
        if (d->defIndex == 0 || (d->flags & DCB_PLAYER) || !(d->flags & (DCB_DEAD | DCB_HUSK))) continue;
        d->flags &= ~(DCB_DEAD | DCB_HUSK);
        d->hitPoints = 0;
        client_KillPersonByIndex(dcb_GetIndex(d), 0, 1);
    }
}

}  // namespace

void mission_BindObjectDefinitions(int32_t full) {
    if (mp_IsMultiplayer)
        for (int32_t slot = kSideCharacterFirst; slot <= kSideCharacterLast; ++slot) enableCharacterType(slot);
    else
        enableCharacterType(mission_Rules.localPlayer);
    dcb_EnableMissionTypes();
    if (full) loading_Tick();
    farp_SetupItems();
    if (full) loading_Tick();

    bindArray(dcb_Items, dcb_ItemCount);
    if (full) loading_Tick();
    bindArray(dcb_Decorations, dcb_DecorationCount);
    if (full) loading_Tick();
    bindPeople();

    if (!mp_IsHost) {
        killReportedDead(dcb_People, dcb_PeopleCount);
        killReportedDead(dcb_Items, dcb_ItemCount);
        killReportedDead(dcb_Decorations, dcb_DecorationCount);
    }
    for (uint32_t itemId : kAlwaysReadyItems) enableItemId(itemId);
}

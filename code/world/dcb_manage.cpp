// New objects at run time: a network player's soldier, and prepared
// records copied into free slots of the arrays.
#include <cstring>

#include "combat/combat.h"
#include "runtime/game/game.h"
#include "session/session.h"
#include "world/animmap.h"
#include "world/bms.h"
#include "world/dcb_manage.h"
#include "world/person_ext.h"
#include "world/world.h"
#include "world/world_local.h"

namespace {

constexpr uint32_t kSpawnedFlags = DCB_PLAYER | DCB_CARRIED;  // nothing sees it until it is placed

struct ArrayOf {
    DCB* first;
    int32_t capacity;
    int32_t* count;
};

bool HasFreeExtension() {
    for (const PersonExt& p : personext_Table)
        if (p.owner == nullptr) return true;
    return false;
}

// The definition's own map made current, then the object's animation
// object from it; no map name or no map loaded, no animation object.
void GiveAnimation(DCB* d) {
    d->anim = nullptr;
    const ItemDef* def = d->def;
    if (def == nullptr || def->animMapName[0] == '\0') return;
    if (animmap_LoadMap(def->animMapName, game_Shell.defReadKey, nullptr) == 0) return;
    animmap_CreateObjectAnim(d);
}

// The template into the first slot of the array with defIndex 0 (and
// freedIndex 0 unless freed slots may be reused); null when the template
// is empty, no slot is free, or it needs an extension and none is free
// (checked before the slot is filled).
DCB* CopyInto(const ArrayOf& a, const DCB* source, bool reuseFreed) {
    if (source == nullptr || source->defIndex == 0 || source->def == nullptr) return nullptr;
    const bool aidata = (source->def->attributes & ITEMDEF_AIDATA) != 0;
    if (aidata && !HasFreeExtension()) return nullptr;
    int32_t i = 0;
    while (i < a.capacity && (a.first[i].defIndex != 0 || (!reuseFreed && a.first[i].freedIndex != 0))) ++i;
    if (i == a.capacity) return nullptr;
    DCB* d = &a.first[i];
    std::memcpy(static_cast<void*>(d), source, sizeof(DCB));
    if (*a.count <= i) *a.count = i + 1;
    d->person = nullptr;
    if (aidata) {
        PersonExt* p = dcb_AttachPersonExt(d);
        if (p == nullptr) return nullptr;
        if (source->person != nullptr) {
            std::memcpy(static_cast<void*>(p), source->person, sizeof(PersonExt));
            p->owner = d;
        }
        p->controller = nullptr;
    }
    GiveAnimation(d);
    dcb_MarkChanged(d);
    return d;
}

}  // namespace

DCB* dcb_SpawnNetPlayer(MpPlayerRecord* player, int32_t word, int32_t, int32_t slot) {
    if (player == nullptr) return nullptr;
    // The character's attributes are the client's choice: only a person
    // definition is taken.
    const int32_t itemId = math_TruncToInt(charattr_GetValue(slot, kCharAttrSoldierItem));
    const int32_t index = itemId > 0 ? item_IndexOfId(static_cast<uint32_t>(itemId)) : 0;
    ItemDef* def = index > 0 ? item_GetDef(index) : nullptr;
    if (def == nullptr) return nullptr;
    if (def->kind != ITEMDEF_KIND_PERSON) return nullptr;
    int32_t i = 0;
    while (i < kDcbPeople && dcb_People[i].defIndex != 0) ++i;
    if (i == kDcbPeople) return nullptr;
    if (dcb_PeopleCount <= i) dcb_PeopleCount = i + 1;

    DCB* d = &dcb_People[i];
    dcb_ClearRecord(d);
    d->playerIndex = static_cast<int8_t>(player->playerNumber);
    player->person = d;
    d->defIndex = static_cast<uint32_t>(index);
    d->def = def;
    d->team = static_cast<int8_t>(player->team);
    d->flags = kSpawnedFlags;
    d->controlUpdate = def->update;
    mp_PlaceSpawnedPlayer(player, 0);
    d->changed = 1;
    d->model = def->model;
    d->huskModel = def->huskModel;
    d->model3 = def->model3;
    d->destroyTiming = def->destroyTiming;

    dcb_AttachPersonExt(d);
    dcb_SetupObject(d);
    if (def->animMapName[0] != '\0' && animmap_LoadMap(def->animMapName, game_Shell.defReadKey, nullptr) != 0) {
        animmap_PrepareTracks(&dcb_ItemTypeParts[index].model);
        animmap_CreateObjectAnim(d);
    }
    d->flags &= ~DCB_CARRIED;
    obj_RelinkAll();
    if (def->spawn != nullptr) def->spawn(d);
    d->flags = kSpawnedFlags;

    d->group = 1;
    d->speed = word;
    d->classThink = def->message;
    d->controlSecond = def->tick;
    d->armour = def->armour;
    d->playerSlot = slot;
    dcb_ResetHitPointsMode(d);
    return d;
}

DCB* dcb_CopyToPeople(const DCB* source) {
    return CopyInto(ArrayOf{dcb_People, kDcbPeople, &dcb_PeopleCount}, source, false);
}

DCB* dcb_CopyToItems(const DCB* source) {
    return CopyInto(ArrayOf{dcb_Items, kDcbItems, &dcb_ItemCount}, source, false);
}

DCB* dcb_MoveToPeopleArray(const DCB* source) {
    if (source == nullptr || source->defIndex == 0 || source->def == nullptr) return nullptr;
    switch (source->def->kind) {
        case ITEMDEF_KIND_PERSON: return CopyInto(ArrayOf{dcb_People, kDcbPeople, &dcb_PeopleCount}, source, true);
        case ITEMDEF_KIND_OBJECT:
        case ITEMDEF_KIND_VEHICLE: return CopyInto(ArrayOf{dcb_Items, kDcbItems, &dcb_ItemCount}, source, true);
        case ITEMDEF_KIND_BUILDING:
        case ITEMDEF_KIND_STRUCTURE:
            return CopyInto(ArrayOf{dcb_Decorations, kDcbDecorations, &dcb_DecorationCount}, source, true);
        default: return nullptr;
    }
}

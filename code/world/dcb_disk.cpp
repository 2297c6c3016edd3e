// The disk functions: an object's pointer fields as savegame record numbers
// before it is written, and back to pointers after it was read.
#include "combat/combat.h"
#include "combat/weapon.h"
#include "world/dcb_manage.h"
#include "world/person_ext.h"

namespace {

// A savegame number of any of the five arrays: outside 1..3552, or an
// empty slot, is none.
DCB* FromSaved(uint32_t number) {
    DCB* d = dcb_FromRecordNumber(number);
    return d != nullptr && d->defIndex != 0 ? d : nullptr;
}

uint32_t ToSaved(const DCB* d) { return d != nullptr && d->defIndex != 0 ? dcb_GetRecordNumber(d) : 0; }

void AttachExtensionWhenNeeded(DCB* object) {
    if (object->person == nullptr && object->def != nullptr && (object->def->attributes & ITEMDEF_AIDATA))
        dcb_AttachPersonExt(object);
}

}  // namespace

int32_t dcb_DiskOrganic(DCB* object, DcbSaveRecord* record, int32_t mode) {
    if (object == nullptr || record == nullptr) return 0;
    DcbPersonArea& p = object->kind.person;
    DCB** fields[4] = {&p.lastAttacker, &p.targetObject, &p.holdCarrier, &p.dragLink};
    if (mode == 1) {
        for (int32_t i = 0; i < 4; ++i) record->words[i] = ToSaved(*fields[i]);
        return 0;
    }
    if (mode == 0) {
        AttachExtensionWhenNeeded(object);
        for (int32_t i = 0; i < 4; ++i) *fields[i] = FromSaved(record->words[i]);
    }
    return 0;
}

int32_t dcb_DiskPlayer(DCB* object, DcbSaveRecord* record, int32_t mode) {
    return dcb_DiskOrganic(object, record, mode);
}

int32_t dcb_DiskHelo(DCB* object, DcbSaveRecord*, int32_t mode) {
    if (object == nullptr || mode != 0) return 0;
    for (int32_t i = 0; i < kHeloStateWords; ++i) object->kind.vehicle.words[kHeloStateWord0 + i] = 0;
    AttachExtensionWhenNeeded(object);
    return 0;
}

// Word 0 the index of the weapon slot, word 1 the record number of the
// gunner (the carrier that mans the gun). Read back, the weapon comes from
// the one the definition names, when it names one that exists; the gunner
// mans the gun again and, unless it is the local player's soldier (whose
// weapons the player's own restore gives back), fires the gun's weapon.
int32_t dcb_DiskEmplace(DCB* object, DcbSaveRecord* record, int32_t mode) {
    if (object == nullptr || record == nullptr) return 0;
    if (mode == 1) {
        record->words[0] = static_cast<uint32_t>(object->weaponIndex);
        record->words[1] = ToSaved(dcb_Carrier(object));
        return 0;
    }
    if (mode != 0) return 0;
    object->weaponIndex = static_cast<int32_t>(record->words[0]);
    const char* name = object->def != nullptr ? itemdef_GetWeaponName(object->def) : nullptr;
    if (name != nullptr && name[0] != '\0') {
        const int32_t index = wpn_FindTypeIndex(name);
        if (index >= 0) {
            object->weaponIndex = index;
            object->weaponKind = wpn_GetKindWord(wpn_GetType(index));
        }
    }
    ewep_ClearReload(object);
    DCB* gunner = FromSaved(record->words[1]);
    object->carrier = dcb_MakeRef(gunner);
    if (gunner == nullptr) return 0;
    if (ewep_Mount(gunner, object, gunner->seatIndex, 0) == 0) {
        object->carrier = DcbRef{};
        return 0;
    }
    if (gunner != player_LocalObject) ewep_GiveWeapon(gunner, object);
    return 0;
}

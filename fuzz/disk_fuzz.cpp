// Turns untrusted savegame words back into object pointers as the disk
// functions do after a load: each 20-byte record of the input names the
// function (its first byte), then four words the savegame gave. Whatever
// the words, every pointer restored is none or a record in use of the
// five arrays, and storing them again gives back only numbers 0..3552.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "combat/combat.h"
#include "fuzz_support.h"
#include "world/dcb_manage.h"
#include "world/world.h"

namespace {

constexpr size_t kRecord = 20;

void fuzz_Setup() {
    fuzz_InitHeaps();
    dcb_AllocArrays();
    ItemDef* soldier = &itemdef_Table[1];
    soldier->itemId = 4520;
    soldier->kind = ITEMDEF_KIND_PERSON;
    soldier->attributes = ITEMDEF_AIDATA;
    ItemDef* crate = &itemdef_Table[2];
    crate->itemId = 4200;
    crate->kind = ITEMDEF_KIND_OBJECT;
    itemdef_Count = 3;
    // Some slots of every array in use, the others empty.
    for (int32_t slot = 0; slot < kDcbTotal; slot += 7) {
        DCB* d = dcb_FromIndex(slot);
        d->defIndex = slot < kDcbPeople ? 1 : 2;
        d->def = &itemdef_Table[d->defIndex];
    }
    dcb_PeopleCount = kDcbPeople;
    dcb_ItemCount = kDcbItems;
}

bool LiveOrNone(const DCB* d) { return d == nullptr || dcb_IsLive(d); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_Setup(), true);
    (void)ready;
    DCB* person = &dcb_People[0];
    DCB* gun = &dcb_Items[0];
    for (size_t at = 0; at + kRecord <= size; at += kRecord) {
        DcbSaveRecord record;
        std::memcpy(record.words, data + at + 4, sizeof record.words);
        switch (data[at] & 3) {
            case 0: dcb_DiskOrganic(person, &record, 0); break;
            case 1: dcb_DiskPlayer(person, &record, 0); break;
            case 2: dcb_DiskHelo(gun, &record, 0); break;
            default: dcb_DiskEmplace(gun, &record, 0); break;
        }
        const DcbPersonArea& p = person->kind.person;
        fuzz_Check(LiveOrNone(p.lastAttacker) && LiveOrNone(p.targetObject) && LiveOrNone(p.holdCarrier) &&
                   LiveOrNone(p.dragLink) && LiveOrNone(dcb_Carrier(gun)));
        DcbSaveRecord again{};
        dcb_DiskOrganic(person, &again, 1);
        for (uint32_t w : again.words) fuzz_Check(w <= static_cast<uint32_t>(kDcbTotal));
    }
    return 0;
}

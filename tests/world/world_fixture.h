// The world's test fixture: a process at its start with the object block
// allocated, and definitions made in code.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "combat/combat.h"
#include "fakes/fake_log.h"
#include "world/world.h"

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_ResetProcess();
        dcb_AllocArrays();
    }
    void TearDown() override { fake_ResetProcess(); }

    // Definition i (kept from 1 up, 0 stays the missing definition's) with
    // an item id and the codes it is bound by.
    static ItemDef* Define(int32_t i, uint32_t itemId, uint32_t attributes = 0, int32_t kind = ITEMDEF_KIND_OBJECT) {
        ItemDef* d = &itemdef_Table[i];
        d->itemId = itemId;
        d->attributes = attributes;
        d->kind = kind;
        if (itemdef_Count <= i) itemdef_Count = i + 1;
        return d;
    }
    // A record in use in slot `slot` of the block, with the definition.
    static DCB* Place(int32_t slot, ItemDef* definition, uint32_t objectId) {
        DCB* d = dcb_FromIndex(slot);
        d->def = definition;
        d->defIndex = static_cast<uint32_t>(definition - itemdef_Table);
        d->objectId = objectId;
        return d;
    }
};

// Shared by the fuzz targets that load missions: a definition of the table
// bound to its class and control code, as the item loader binds them.
#pragma once

#include <cstdint>

#include "combat/combat.h"
#include "world/objclass.h"
#include "world/world.h"

inline void fuzz_Define(int32_t i, uint32_t id, uint32_t attributes, int32_t kind, int32_t hitPoints = 0) {
    ItemDef* d = &itemdef_Table[i];
    d->itemId = id;
    d->attributes = attributes;
    d->kind = kind;
    d->hitPoints = hitPoints;
    objclass_BindHandlers("Null", d);
    ctrlcode_BindHandlers(kind == ITEMDEF_KIND_PERSON ? "org1" : "Null", d);
}

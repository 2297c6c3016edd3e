// The run-time object ids of a mission, counted out from 0.
#include "combat/combat.h"

int32_t item_NewObjectId() { return item_ObjectIdsUsed < kItemObjectIds ? item_ObjectIdsUsed++ : -1; }

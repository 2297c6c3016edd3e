// The pilot binding tables: static rows searched by code ignoring case.
#include "combat/item.h"

#include "combat/player.h"
#include "runtime/ascii.h"
#include "world/dcb.h"

namespace {
// Binds a definition's command, input and eye pose handlers by name. item_BindPilotHandlers
// searches the pilot rows, then the object rows, and copies the three pointers of the row found.
int32_t nullCommand(int32_t, int32_t, int32_t, int32_t, uint32_t) { return 0; }
void nullInput() {}
}  // namespace

// With either pointer null the pose is left untouched.
void item_ObjectEyePose(DCB* object, FixPose* pose) {
    if (object != nullptr && pose != nullptr) *pose = FixPose{object->pos, object->yaw, object->pitch, object->roll};
}

// The first row doubles as the fallback for names found in neither table, so it must stay first.
const PilotHandlerRow item_PilotTable[kPilotRows] = {
    {"pilot", heli_PilotCommand, heli_PilotInput, heli_PilotEyePose},
};
const PilotHandlerRow item_ObjectPilotTable[kObjectPilotRows] = {
    {"null", nullCommand, nullInput, item_ObjectEyePose},
    {"troop", player_HandleCommand, player_ApplyMovement, item_ObjectEyePose},
};

const PilotHandlerRow* item_FindPilotRow(const PilotHandlerRow* table, int32_t rows, const char* name) {
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < rows; ++i)
        if (ascii_SameIgnoringCase(table[i].name, name)) return &table[i];
    return nullptr;
}

// A null name matches no row, so it also ends at the fallback, and a non-null definition leaves
// with handlers from some row.
void item_BindPilotHandlers(const char* name, ItemDef* definition) {
    if (definition == nullptr) return;
    const PilotHandlerRow* row = item_FindPilotRow(item_PilotTable, kPilotRows, name);
    if (row == nullptr) row = item_FindPilotRow(item_ObjectPilotTable, kObjectPilotRows, name);
    if (row == nullptr) row = &item_PilotTable[0];
    definition->commandHandler = row->command;
    definition->inputHook = row->input;
    definition->eyePose = row->eyePose;
}

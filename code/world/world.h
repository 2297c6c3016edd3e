// World objects and simulation: what the program shell uses of them.
#pragma once

#include <cstdint>

struct ItemDef;

// The world-object record: the fields the shell reads.
struct DCB {
    uint32_t flags;  // DCB_DEAD ...
    ItemDef* def;    // the object's definition, with its control-type slots
};
constexpr uint32_t DCB_DEAD = 0x4;

// The block of the five world-object arrays, allocated once before start-up
// and freed last.
void dcb_AllocArrays();
void dcb_FreeArrays();
// The world code's pooled object list (the command-line pass).
void pool_InitObjectList();
// The two fixed orientation matrices of the world code (start-up).
void world_InitFixedMatrices();

// Behaviour binding by name: "Null" names the empty class and control code.
using ObjHandler = void (*)();
void objclass_BindHandlers(const char* name, ItemDef* definition);
// The two handlers of a four-character tag, none when the tag is unknown.
void objclass_FindByTag(uint32_t tag, ObjHandler* first, ObjHandler* second);
void ctrlcode_BindHandler(const char* name, ItemDef* definition);

// Offers a player command in turn to the rearm screen, the squad command
// menu and the cinematic player; 1 as soon as one of them takes it.
int32_t cmd_OfferToHandlers(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse);
// The current weapon's zoom level, kept in 2..max.
int32_t player_ClampZoom();

// World objects and simulation: what the program shell uses of them.
#pragma once

#include <cstdint>

struct ItemDef;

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

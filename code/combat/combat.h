// Vehicles, weapons and combat: what the program shell uses of the item
// definitions, the character attributes and the definition tables.
#pragma once

#include <cstdint>

#include "world/world.h"

struct TextTable;

// The share of an item definition that start-up binds.
struct ItemDef {
    char ai_function[8];      // object class code; empty: "Null"
    ObjHandler classThink;    // bound by the class
    char render_function[4];  // four-character tag
    ObjHandler tagHandlers[2];
    char move_function[8];   // control code; empty: "Null"
    char input_function[8];  // pilot code; empty: "Null"
};

// Process lifetime: the definitions read from items.def, in file order.
constexpr int32_t kItemDefMax = 1000;
extern ItemDef itemdef_Table[kItemDefMax];
extern int32_t itemdef_Count;

void charattr_Load();
void powerup_FreeDefs();
void ammo_FreeDefs();
// 0 when the file could not be read (start-up does not report it).
int32_t itemdef_Load(const char* fileName, uint32_t key);
void itemdef_LoadNames(const TextTable* table);
void itemdef_LoadHitParams(const char* fileName, uint32_t key);
// Binds a weapon-state handler set by name ("Null" for none).
void wpnhandler_BindByName(const char* name, ItemDef* definition);

// Vehicles, weapons and combat: what the program shell uses of the item
// definitions, the character attributes and the definition tables.
#pragma once

#include <cstdint>

#include "world/world.h"

struct TextTable;

// A control type's player-command handler: nonzero when it took the
// command. Its per-frame input hook takes no arguments.
using PlayerCommandHandler = int32_t (*)(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3,
                                         uint32_t reverse);
using PlayerInputHook = void (*)();

// The share of an item definition that start-up binds and the player
// commands reach.
struct ItemDef {
    char ai_function[8];      // object class code; empty: "Null"
    ObjHandler classThink;    // bound by the class
    char render_function[4];  // four-character tag
    ObjHandler tagHandlers[2];
    char move_function[8];   // control code; empty: "Null"
    char input_function[8];  // pilot code; empty: "Null"
    // Control-type slots, bound by name at definition load; none when the
    // type has none.
    PlayerCommandHandler commandHandler;
    PlayerInputHook inputHook;
    uint32_t attributes;  // ITEMDEF_*
};
// A vehicle whose riders may not open the emote menu.
constexpr uint32_t ITEMDEF_NO_EMOTES = 0x8000;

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

// The local player: its world object (none outside a mission), whether its
// current weapon is scoped with the zoom view on, and the binoculars view
// flag that its command 35 flips.
extern DCB* player_LocalObject;
extern int32_t player_BinocularsView;
int32_t player_IsScoped();
// The mouse handler a mission installs: button and wheel events become the
// commands of the bindings they match.
void player_MouseHandler(uint32_t event, uint32_t buttons);

// A mission's weapons and definitions: the per-mission words of every item
// definition cleared at its end; the local player's displayed counter that
// follows its target by at most 10 a step; every person's weapon slots
// stepped while not paused.
void itemdef_ClearMissionFields();
void player_StepDisplayCounter();
void wpnslots_StepAll();
// Re-entering a mission keeps the player's weapons: the flag set, and the
// weapon record copied for the next entry.
extern int32_t player_KeepWeapons;
void player_SaveWeaponRecord();
// Asks to drop the current weapon in front of the object.
void player_DropCurrentWeapon(DCB* object, int32_t flag);
// The local player's view flag, read by the player command code.
extern int32_t player_ViewFlag;

// Every combat word back to its value at program start.
void combat_Reset();

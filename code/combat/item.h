// The item definitions' readers and registry: the items.def and
// hparmdta.csv line handlers, the pilot binding tables, the loose "*.nsi"
// listing and the mission-time resolution of a definition's names.
#pragma once

#include <cstdint>

#include "combat/combat.h"
#include "runtime/tokenize.h"

struct SoundBank;

// items.def (and *.nsi) lines: 0 to go on, nonzero at a keyword this
// reader does not know (the rest of the file is not read).
int32_t item_ParseLine(TokenList* tokens, int32_t line);
// hparmdta.csv lines: id + 1000000, hp, armour 1, armour 2, score.
int32_t item_ParseHitPointLine(TokenList* tokens, int32_t line);
// The parse state back to its start: no definition open.
void item_ResetParse();

// A pilot binding row: a code of at most 8 characters and three handlers.
struct PilotHandlerRow {
    char name[9];
    PlayerCommandHandler command;
    PlayerInputHook input;
    PilotEyePoseFn eyePose;
};
// The pilot table (the row "pilot") and the object table ("null",
// "troop"); the row of a code ignoring case in one of them, none when absent.
constexpr int32_t kPilotRows = 1;
constexpr int32_t kObjectPilotRows = 2;
extern const PilotHandlerRow item_PilotTable[kPilotRows];
extern const PilotHandlerRow item_ObjectPilotTable[kObjectPilotRows];
const PilotHandlerRow* item_FindPilotRow(const PilotHandlerRow* table, int32_t rows, const char* name);

// The files of the folder whose names end in ".nsi" ignoring case, in byte
// order, at most max of them copied into names (each at most 255
// characters); the number found.
constexpr int32_t kItemNsiNameBytes = 256;
int32_t item_ListNsiFiles(const char* folder, char (*names)[kItemNsiNameBytes], int32_t max);

// Mission load: the soundloop and named sounds of every definition turned
// into entries of the bank; empty names (and names the bank lacks) leave
// their entries.
void item_ResolveSounds(SoundBank* bank);

// An object with a definition index of 1..count-1 takes its definition's
// reference, class and control handlers, models, first destroy time, hit
// points and mana, is marked changed, then runs the definition's set-up
// handler (unless that is this operation).
void item_BindObject(DCB* object);
// The stock effect of a "foliagedebris" kind 1..8, none for any other; every
// definition's debris effect looked up by it (0 without a kind), once the
// mission's stock effects are known.
const char* item_DebrisEffectName(int32_t kind);
void item_ResolveDebrisEffects(int32_t (*findEffect)(const char* name));

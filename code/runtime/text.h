// String tables: compiled ".bin" files of texts grouped into named sections,
// each text named by a key, looked up by (section, key) ignoring case.
//
// The file, little-endian 32-bit words, offsets in bytes:
//   0 reserved, 4 section table offset, 8 reserved, 12 entry count N,
//   16 N entries of 16 bytes: the text offset, counted from the end of the
//     entries (16 + 16 N), then 12 bytes not read; the texts follow.
//   Section table: section count S, S pairs {key-list offset counted from
//     the first pair, key count}, then the S section names. The key lists
//     (each its key count of names) follow each other in section order, and
//     the entries are grouped the same way: the keys of section i own the
//     entries from the sum of the key counts before it on.
// Every text is zero-terminated. Tables come from packs and missions, so the
// whole layout is checked at load: every offset and count must lie inside
// the file and every string must end inside it, or the table is refused.
#pragma once

#include <cstdint>

// A loaded table: the whole file in one main-heap block "TEXTMGR Resource",
// known by the block's address. Its offsets stay offsets (texts are found
// through the table at lookup time); the owner releases it with mem_FreeMem.
struct TextTable;
// One entry as stored; its text comes from text_EntryText.
struct TextEntry {
    uint8_t bytes[16];
};

// Process lifetime, none until loaded: "gameerr.bin", "gametext.bin",
// "keyhelp.bin". Mission lifetime: the running mission's own table.
extern TextTable* text_ErrTable;
extern TextTable* text_GameTable;
extern TextTable* text_KeyHelpTable;
extern TextTable* text_MissionTable;
// Releases the four tables and sets them to none.
void text_ReleaseTables();

// By the file manager's search order. The block takes the module id (ids of
// 0x1000000 and above leave its automatic one). None when the file cannot be
// loaded or is not a well-formed table.
TextTable* text_LoadTable(const char* fileName, uint32_t moduleId);
// The same for a file already in a main-heap block, which becomes the table
// or, when it is not a well-formed table, is released.
TextTable* text_AdoptTable(void* block, uint32_t moduleId);

// None for a missing table, section or key.
const TextEntry* text_Lookup(const TextTable* table, const char* section, const char* key);
const TextEntry* text_GetEntry(const TextTable* table, uint32_t n);  // none when n >= the count
// None for no entry.
const char* text_EntryText(const TextTable* table, const TextEntry* entry);
// The n-th key name counted across all sections; none when n is negative or
// not below the entry count.
const char* text_GetKeyName(const TextTable* table, int32_t n);
uint32_t text_GetCount(const TextTable* table);  // 0 for none

// The lookups that callers draw directly; never none unless the caller's
// default is. While game_Flags has kGameFlagDebugText, a loaded table
// answers "&" for every key.
const char* text_Get(const char* section, const char* key);  // gametext.bin, else ""
const char* text_GetDefault(const char* section, const char* key, const char* defaultText);
const char* text_GetKeyHelp(const char* section, const char* key, const char* defaultText);  // keyhelp.bin
const char* text_GetMission(const char* section, const char* key);  // the mission's table, else ""
const char* text_GetMissionById(const char* section, const char* key);

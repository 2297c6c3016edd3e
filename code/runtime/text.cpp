/*
 * Turns a loaded file block into a string table and answers lookups straight from its bytes,
 * without an index or copies. text_AdoptTable has wellFormed check the layout once; the small
 * accessors then read offsets unchecked, so a table must come through there and stay unchanged. A
 * lookup scans the section names, then that section's keys, and turns the position found into an
 * entry number, whose offset leads to the text. Returned pointers lie inside the block and die
 * with it, for the global tables in text_ReleaseTables.
 */
#include "runtime/text.h"

#include <cstring>
#include <initializer_list>

#include "runtime/ascii.h"
#include "runtime/file.h"
#include "runtime/game_flags.h"
#include "runtime/le32.h"
#include "runtime/mem.h"

TextTable* text_ErrTable = nullptr;
TextTable* text_GameTable = nullptr;
TextTable* text_KeyHelpTable = nullptr;
TextTable* text_MissionTable = nullptr;

namespace {

constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kEntryBytes = 16;

const uint8_t* bytesOf(const TextTable* t) { return reinterpret_cast<const uint8_t*>(t); }

uint32_t sizeOf(const TextTable* t) {
    // The size comes from the heap header just before the block, so t must be the block's own
    // start address.
    return reinterpret_cast<const MemBlockHeader*>(bytesOf(t) - kMemHeaderSize)->size;
}

uint32_t wordAt(const TextTable* t, uint64_t offset) { return le32_Read(bytesOf(t) + offset); }

uint32_t entryCount(const TextTable* t) { return wordAt(t, 12); }
// Computed in 64 bits so that a huge count cannot wrap: 0x10000000 entries of 16 bytes would come
// to 0 in 32 bits and pass the size check.
uint64_t textsStart(const TextTable* t) { return kHeaderBytes + uint64_t{kEntryBytes} * entryCount(t); }
uint32_t sectionTable(const TextTable* t) { return wordAt(t, 4); }
uint32_t sectionCount(const TextTable* t) { return wordAt(t, sectionTable(t)); }
// With i equal to the section count this is the offset just past the last pair, where the section
// names begin.
uint64_t pairAt(const TextTable* t, uint32_t i) { return uint64_t{sectionTable(t)} + 4 + uint64_t{8} * i; }
uint64_t keyListStart(const TextTable* t, uint32_t i) {
    // With the section table at 100, a stored offset of 24 leads to 100 + 4 + 24 = 128.
    return uint64_t{sectionTable(t)} + 4 + wordAt(t, pairAt(t, i));
}
uint32_t keyCount(const TextTable* t, uint32_t i) { return wordAt(t, pairAt(t, i) + 4); }

const char* stringAt(const TextTable* t, uint64_t offset) {
    return reinterpret_cast<const char*>(bytesOf(t) + offset);
}

// The file's strings, checked once: a string that starts at or before the
// last zero byte ends inside the data.
struct Checker {
    const uint8_t* data;
    uint64_t size;
    uint64_t lastZero;  // size when there is none

    bool terminates(uint64_t at) const { return at < size && lastZero < size && at <= lastZero; }
    // Steps over count strings from at; false when one of them does not end
    // inside the data.
    bool skipStrings(uint64_t* at, uint64_t count) const {
        // Each string takes at least its zero byte, so an absurd count fails at the end of the
        // data instead of looping on.
        for (uint64_t i = 0; i < count; ++i) {
            if (!terminates(*at)) return false;
            *at += std::strlen(reinterpret_cast<const char*>(data + *at)) + 1;
        }
        return true;
    }
};

bool wellFormed(const TextTable* t, uint32_t size) {
    // wordAt checks nothing, so each test here has to come before the reads that depend on it: the
    // header before its counts, the entries before their offsets, the pairs before the key lists.
    if (size < kHeaderBytes) return false;
    Checker c{bytesOf(t), size, size};
    for (uint64_t i = size; i-- > 0;)
        if (c.data[i] == 0) {
            c.lastZero = i;
            break;
        }
    if (textsStart(t) > size) return false;
    for (uint32_t i = 0; i < entryCount(t); ++i)
        if (!c.terminates(textsStart(t) + wordAt(t, kHeaderBytes + uint64_t{kEntryBytes} * i))) return false;
    if (uint64_t{sectionTable(t)} + 4 > size) return false;
    const uint32_t sections = sectionCount(t);
    uint64_t at = pairAt(t, sections);
    if (at > size || !c.skipStrings(&at, sections)) return false;
    // The key lists follow each other, so walking them all costs one pass.
    if (sections > 0) at = keyListStart(t, 0);
    for (uint32_t i = 0; i < sections; ++i)
        if (keyListStart(t, i) != at || !c.skipStrings(&at, keyCount(t, i))) return false;
    return true;
}

const char* lookupText(const TextTable* table, const char* section, const char* key, const char* fallback) {
    if (!table) return fallback;
    if (game_Flags & kGameFlagDebugText) return "&";
    // A missing section or key comes back as a null entry, which text_EntryText passes on as null,
    // so one test covers every miss.
    const char* text = text_EntryText(table, text_Lookup(table, section, key));
    return text ? text : fallback;
}

}  // namespace

void text_ReleaseTables() {
    for (TextTable** t : {&text_ErrTable, &text_GameTable, &text_KeyHelpTable, &text_MissionTable}) {
        mem_FreeMem(*t);
        *t = nullptr;
    }
}

TextTable* text_AdoptTable(void* block, uint32_t moduleId) {
    if (!block) return nullptr;
    auto* t = static_cast<TextTable*>(block);
    if (!wellFormed(t, sizeOf(t))) {
        mem_FreeMem(block);
        return nullptr;
    }
    mem_SetBlockId(block, moduleId);
    mem_SetBlockName(block, "TEXTMGR Resource");
    return t;
}

TextTable* text_LoadTable(const char* fileName, uint32_t moduleId) {
    return text_AdoptTable(file_LoadFileEx(fileName), moduleId);
}

const TextEntry* text_Lookup(const TextTable* table, const char* section, const char* key) {
    if (!table || !section || !key) return nullptr;
    const uint32_t sections = sectionCount(table);
    const char* name = stringAt(table, pairAt(table, sections));
    uint64_t first = 0;
    for (uint32_t i = 0; i < sections; ++i, name += std::strlen(name) + 1) {
        if (!ascii_SameIgnoringCase(name, section)) {
            // Counts the entries owned by the sections passed over. With 3 and 5 keys before it,
            // the key at position 2 of the third section has entry 3 + 5 + 2 = 10.
            first += keyCount(table, i);
            continue;
        }
        const char* k = stringAt(table, keyListStart(table, i));
        for (uint32_t j = 0; j < keyCount(table, i); ++j, k += std::strlen(k) + 1) {
            if (!ascii_SameIgnoringCase(k, key)) continue;
            const uint64_t index = first + j;
            // The load check does not compare the key counts with the entry count, so a key may
            // have no entry; it then answers none.
            return index < entryCount(table) ? text_GetEntry(table, static_cast<uint32_t>(index)) : nullptr;
        }
        // The first section of that name decides; a later one with the same name is not searched.
        return nullptr;
    }
    return nullptr;
}

const TextEntry* text_GetEntry(const TextTable* table, uint32_t n) {
    if (!table || n >= entryCount(table)) return nullptr;
    return reinterpret_cast<const TextEntry*>(bytesOf(table) + kHeaderBytes + uint64_t{kEntryBytes} * n);
}

const char* text_EntryText(const TextTable* table, const TextEntry* entry) {
    if (!table || !entry) return nullptr;
    // The offset counts from the end of the entries: with 2 entries the texts start at 48, so an
    // offset of 5 reads at 53.
    return stringAt(table, textsStart(table) + le32_Read(entry->bytes));
}

const char* text_GetKeyName(const TextTable* table, int32_t n) {
    if (!table || n < 0 || static_cast<uint32_t>(n) >= entryCount(table) || sectionCount(table) == 0)
        return nullptr;
    // Past the last key list the walk meets other data: every step is checked.
    const uint32_t size = sizeOf(table);
    uint64_t at = keyListStart(table, 0);
    for (int32_t i = 0;; ++i) {
        if (at >= size) return nullptr;
        const void* end = std::memchr(bytesOf(table) + at, 0, size - at);
        if (!end) return nullptr;
        // Tested only after the zero byte was found, so the name returned ends inside the block.
        if (i == n) return stringAt(table, at);
        at = static_cast<const uint8_t*>(end) - bytesOf(table) + 1;
    }
}

uint32_t text_GetCount(const TextTable* table) { return table ? entryCount(table) : 0; }

const char* text_Get(const char* section, const char* key) {
    return lookupText(text_GameTable, section, key, "");
}

const char* text_GetDefault(const char* section, const char* key, const char* defaultText) {
    return lookupText(text_GameTable, section, key, defaultText);
}

const char* text_GetKeyHelp(const char* section, const char* key, const char* defaultText) {
    return lookupText(text_KeyHelpTable, section, key, defaultText);
}

const char* text_GetMission(const char* section, const char* key) {
    return lookupText(text_MissionTable, section, key, "");
}

const char* text_GetMissionById(const char* section, const char* key) {
    return text_GetMission(section, key);
}

// Pack files (".pff"): many named entries in one file, found through a
// table sorted by name.
//
// On disk, little-endian 32-bit words:
//   header at 0: header size (20; a shorter header leaves the words it lacks
//     0), reserved, entry count, entry size, table offset
//   table: entry-count records of entry-size bytes each, of which the first
//     36 count: flags (bit 0: stored scrambled), data offset, data size,
//     present (0: enumerations skip it), then the name, zero-terminated,
//     to the end of the record
// Packs are outside input: the header and the whole table are checked
// against the file's size before anything is allocated or read, and an
// entry whose data lie past the end of the file is never found. A pack that
// fails the checks is damaged; one whose table is whole but some of whose
// entries lie past its end (a pack cut short) still opens, and its report
// counts the entries lost.
#pragma once

#include <cstdint>

constexpr uint32_t kPffHeaderBytes = 20;
constexpr uint32_t kPffRecordBytes = 36;  // the bytes of a record that count
constexpr uint32_t kPffNameBytes = 20;    // so names hold at most 19 characters
constexpr uint32_t kPffPathSize = 128;    // a pack path holds at most 127 characters
constexpr uint32_t kPffKeySize = 32;      // lookups of names past 31 characters miss

struct PffHeader {
    uint32_t headerSize, reserved, entryCount, entrySize, tableOffset;
};

// The in-memory copy of a record: zero-filled, loaded with the record's
// first bytes, its name terminated within the record and upper-cased.
struct PffEntry {
    uint32_t flags;
    uint32_t dataOffset;
    uint32_t dataSize;
    uint32_t present;
    char name[kPffNameBytes];
};
static_assert(sizeof(PffEntry) == kPffRecordBytes);

// One open pack, a TEMPMEM block "PFF STRUCT"; the table is the TEMPMEM
// block "PFF ENTRIES".
struct PffArchive {
    int32_t handle;
    char path[kPffPathSize];
    PffHeader header;
    PffEntry* entries;  // header.entryCount, sorted by name
    PffEntry* current;  // of the last successful open or load
    uint32_t position;  // in the current entry, from its first data byte
    int32_t notFound;
    int32_t showErrors;  // a missing name shows "Error reading %s in PFF file %s."
    uint64_t fileSize;
};

// Why pff_Open gave none, or that it opened.
enum class PffOpenStatus : int32_t {
    Opened,
    Missing,       // no file by that name, or a name the loose-file rules refuse
    Unreadable,    // there, but it cannot be read: the report's error says why
    ShortHeader,   // damaged: shorter than its header
    NoEntrySize,   // damaged: entries of 0 bytes
    TablePastEnd,  // damaged: its table lies past its end
    NoMemory,      // TEMPMEM cannot hold the pack or its table
};

// What pff_Open found; the sizes and counts are 0 until it got that far.
struct PffOpenReport {
    PffOpenStatus status;
    int32_t error;         // the errno of Missing and Unreadable (EISDIR for a folder)
    uint64_t fileSize;     // bytes
    uint32_t entryCount;   // of the header
    uint32_t lostEntries;  // of an opened pack: entries whose data lie past its end
};

constexpr uint32_t kPffReportTextSize = 256;  // holds any report of a path that fits its field

// None when the file is missing, cannot be read, has a path longer than its
// field (Unreadable, ENAMETOOLONG), fails the checks, or TEMPMEM cannot hold
// its table; the report, when given, says which, or what an opened pack lost.
PffArchive* pff_Open(const char* path, PffOpenReport* report = nullptr);
// The report as one plain line naming the pack, such as "demores.pff cannot
// be read: Permission denied" or "demores.pff is damaged: 37 of 52 entries
// lie past its end (5000 bytes)"; empty for a pack that opened whole.
void pff_DescribeReport(const PffOpenReport* report, const char* path, char* text, uint32_t size);
void pff_Close(PffArchive* pack);  // also leaves every slot of the file manager it is in
// Lookups ignore case and trailing blanks of the name. pff_Exists leaves
// the current entry as it is.
int32_t pff_Exists(const char* name, PffArchive* pack);
int32_t pff_OpenEntry(const char* name, PffArchive* pack);  // 1 found and current, else 0
// Never past the end of the current entry; the bytes read.
uint32_t pff_Read(void* buffer, uint32_t count, PffArchive* pack);
// Origin 0 the entry's start, 1 the position, 2 the entry's end, any other
// an absolute offset in the pack file; the new position in the entry.
uint32_t pff_Seek(int32_t offset, int32_t origin, PffArchive* pack);
int32_t pff_FileSize(const char* name, PffArchive* pack);  // -1 when missing
// A main-heap block "PFF LOADED FILE" aligned to 4, unscrambled.
void* pff_LoadFile(const char* name, PffArchive* pack);
// With no buffer the size; with one the whole entry, unscrambled; -1 missing.
// An entry larger than a given capacity (bytes the buffer holds, -1 for
// unknown) is not read; the result is still its size.
int32_t pff_RawLoad(const char* name, void* buffer, PffArchive* pack, int32_t capacity = -1);
// The stored bytes from offset on, never past the end of the entry: the
// bytes read, or -1 when missing.
int32_t pff_RawLoadBlock(const char* name, void* buffer, uint32_t offset, uint32_t length, PffArchive* pack);

int pff_CompareEntries(const void* a, const void* b);  // by name, unsigned bytes
int pff_CompareKey(const void* key, const void* entry);

// Shared with the pack writer.
void pff_DecodeHeader(const uint8_t bytes[kPffHeaderBytes], PffHeader* out);
// available: the bytes of the record at hand (at most 36 are used).
void pff_DecodeEntry(const uint8_t* record, uint32_t available, PffEntry* out);
// True when a table of that shape lies inside a file of that size.
bool pff_TableFits(const PffHeader* header, uint64_t fileSize);
bool pff_EntryFits(const PffEntry* entry, uint64_t fileSize);
// The keystream both ways: each byte is XORed with the low byte of a state
// that starts at the seed and turns left by 7 bits before every byte.
void pff_Scramble(uint8_t* data, uint32_t size, uint32_t seed);

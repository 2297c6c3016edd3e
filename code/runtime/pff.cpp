// The pack reader. Entries are read with positioned reads at the entry's
// offset plus the pack's own position, so nothing depends on where the file
// pointer was left.
#include "runtime/pff.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/ascii.h"
#include "runtime/file.h"
#include "runtime/file_local.h"
#include "runtime/keys.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "runtime/sys.h"

namespace {

constexpr uint32_t kChunkBytes = 16384;  // the table is read in pieces of this size

void showMissing(const char* name, const PffArchive* pack) {
    if (!pack->showErrors) return;
    char text[512];
    std::snprintf(text, sizeof text, "Error reading %s in PFF file %s.", name ? name : "", pack->path);
    sys_MessageBox(SysMgr.hWnd, text, "pffmgr", kSysMbOk);
}

// Upper-cased, trailing blanks removed, zero-filled to the end; false for
// a name too long to match.
bool makeKey(const char* name, char key[kPffKeySize]) {
    // The length limit applies before the blanks are trimmed, so a name of 32 characters or more
    // misses even when its tail is only blanks.
    if (!name) return false;
    const size_t length = std::strlen(name);
    if (length >= kPffKeySize) return false;
    size_t n = length;
    while (n > 0 && name[n - 1] == ' ') --n;
    std::memset(key, 0, kPffKeySize);
    for (size_t i = 0; i < n; ++i) key[i] = ascii_Upper(name[i]);
    return true;
}

// A whole 20-byte name field as three numbers that order like the bytes.
// Names are zero-filled past their end, so comparing these is comparing the
// names, without a branch that depends on the bytes.
struct NameKey {
    // The three numbers cover bytes 0 to 7, 8 to 15 and 16 to 19 of the field.
    uint64_t a, b;
    uint32_t c;
};

// The copy allows a name at any alignment. The swap makes the first character the most significant
// byte, so that comparing two numbers gives the order of the text.
uint64_t bigEndian64(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

NameKey nameKey(const char* name) {
    // The last load starts at byte 12 and the cast keeps its low half, bytes 16 to 19. A load
    // starting at 16 would run 4 bytes past the 20-byte field.
    return {bigEndian64(name), bigEndian64(name + 8), static_cast<uint32_t>(bigEndian64(name + 12))};
}

bool before(const NameKey& x, const NameKey& y) {
    // The single | and & are deliberate: && and || would bring back the branches on the name's
    // bytes.
    return (x.a < y.a) | ((x.a == y.a) & ((x.b < y.b) | ((x.b == y.b) & (x.c < y.c))));
}

bool same(const NameKey& x, const NameKey& y) { return x.a == y.a && x.b == y.b && x.c == y.c; }

// Binary search of the sorted table for the first entry not before the key.
PffEntry* search(PffArchive* pack, const char key[kPffKeySize]) {
    const uint32_t count = pack->header.entryCount;
    // The empty table has to leave here, since the code below reads base->name without a further
    // test.
    if (count == 0 || key[kPffNameBytes - 1] != 0) return nullptr;  // 20 characters or more never match
    const NameKey want = nameKey(key);
    PffEntry* base = pack->entries;
    // The first entry not before the key lies between base and base + n, both included. Each round
    // drops half of the range: a table of 5 goes to 3, 2 and then 1, so the number of rounds
    // depends on the count alone.
    for (uint32_t n = count; n > 1;) {
        const uint32_t half = n / 2;
        // The comparison becomes a mask: 1 gives 0xFFFFFFFF, which keeps half, and 0 gives 0,
        // which leaves base where it is.
        base += half & (0u - static_cast<uint32_t>(before(nameKey(base[half].name), want)));
        n -= half;
    }
    // The loop never compares the entry it ends on unless it moved there, so this last step
    // decides between it and the next one. For a key after every name, base ends one past the
    // table, which the test below checks before it reads a name.
    if (before(nameKey(base->name), want)) ++base;
    return base < pack->entries + count && same(nameKey(base->name), want) ? base : nullptr;
}

PffEntry* find(const char* name, PffArchive* pack) {
    char key[kPffKeySize];
    PffEntry* e = makeKey(name, key) ? search(pack, key) : nullptr;
    // An entry whose data run past the end of the file counts as missing here, so every lookup by
    // name refuses it in the same way.
    if (e && !pff_EntryFits(e, pack->fileSize)) e = nullptr;
    pack->notFound = e ? 0 : 1;
    return e;
}

// A lookup that makes the entry current, or reports the miss.
PffEntry* take(const char* name, PffArchive* pack) {
    if (!pack) return nullptr;
    PffEntry* e = find(name, pack);
    // A miss clears the current entry too, so a later pff_Read gives 0 bytes instead of going on
    // in the entry before. The position is left to the caller to set.
    pack->current = e;
    if (!e) {
        showMissing(name, pack);
        return nullptr;
    }
    file_LogLoad(name, 1);
    return e;
}

// Moves only the handle's own file pointer. Reads go by pack->position, so a negative target can
// be skipped without affecting them.
void seekTo(const PffArchive* pack, int64_t at) {
    if (at >= 0) lseek(pack->handle, at, SEEK_SET);
}

// Reads count bytes at the position into the buffer, never past the entry.
uint32_t readEntry(PffArchive* pack, const PffEntry* e, void* buffer, uint32_t count) {
    // A position past the end gives 0 here rather than wrapping: at 120 in an entry of 100 bytes
    // the plain difference would be 4294967276.
    const uint32_t left = pack->position < e->dataSize ? e->dataSize - pack->position : 0;
    const uint32_t n = count < left ? count : left;
    const uint32_t got =
        file_ReadAt(pack->handle, buffer, n, static_cast<int64_t>(e->dataOffset) + pack->position);
    // Advances by what was really read, so after a short read the position still matches the bytes
    // delivered.
    pack->position += got;
    return got;
}

// The whole entry from its start, unscrambled; false on a short read.
bool readWhole(PffArchive* pack, const PffEntry* e, void* buffer) {
    pack->position = 0;
    if (readEntry(pack, e, buffer, e->dataSize) != e->dataSize) return false;
    // The keystream starts at the seed with the entry's first byte, so it is applied only here,
    // where the whole entry is at hand. Partial reads through readEntry hand out the bytes as
    // stored.
    if ((e->flags & 1) && e->dataSize)
        pff_Scramble(static_cast<uint8_t*>(buffer), e->dataSize, kPffScrambleSeed);
    return true;
}

// Count bytes at the offset, or why not: the errno of a failed read
// (Unreadable), else the given damage, for a file that ended too soon.
PffOpenStatus readOrWhy(int fd, void* buffer, uint32_t count, int64_t offset, PffOpenStatus ended,
                        PffOpenReport* report) {
    // Cleared first because errno alone tells a failed read from a file that ended; a value left
    // by an earlier call would turn a short file into an unreadable one.
    errno = 0;
    if (file_ReadAt(fd, buffer, count, offset) == count) return PffOpenStatus::Opened;
    if (errno == 0) return ended;
    report->error = errno;
    return PffOpenStatus::Unreadable;
}

// Checks sizes from the outside in: the file, the header, the table's shape, then each entry. A
// return after the allocation leaves pack->entries set, and pff_Open frees it.
PffOpenStatus readTable(PffArchive* pack, PffOpenReport* report) {
    struct stat st;
    if (fstat(pack->handle, &st) != 0) {
        report->error = errno;
        return PffOpenStatus::Unreadable;
    }
    pack->fileSize = report->fileSize = static_cast<uint64_t>(st.st_size);
    if (pack->fileSize < 4) return PffOpenStatus::ShortHeader;
    uint8_t head[kPffHeaderBytes] = {};
    PffOpenStatus status = readOrWhy(pack->handle, head, 4, 0, PffOpenStatus::ShortHeader, report);
    if (status != PffOpenStatus::Opened) return status;
    const uint32_t headerBytes = le32_Read(head) < kPffHeaderBytes ? le32_Read(head) : kPffHeaderBytes;
    if (pack->fileSize < headerBytes) return PffOpenStatus::ShortHeader;
    // The first read left the size word in head. For a stated size below 4 the second read would
    // not cover it, and its remaining bytes would pass for header data.
    std::memset(head, 0, sizeof head);
    status = readOrWhy(pack->handle, head, headerBytes, 0, PffOpenStatus::ShortHeader, report);
    if (status != PffOpenStatus::Opened) return status;
    pff_DecodeHeader(head, &pack->header);
    const PffHeader& h = pack->header;
    report->entryCount = h.entryCount;
    if (h.entryCount > 0 && h.entrySize == 0) return PffOpenStatus::NoEntrySize;
    if (!pff_TableFits(&h, pack->fileSize)) return PffOpenStatus::TablePastEnd;
    const uint64_t tableBytes = static_cast<uint64_t>(h.entryCount) * sizeof(PffEntry);
    // Compared as 64 bits before the cast below: 134217728 entries need 4831838208 bytes, which
    // would be cut to 536870912.
    if (tableBytes > mem_TempHeap.size) return PffOpenStatus::NoMemory;
    pack->entries = static_cast<PffEntry*>(mem_TempAlloc(static_cast<uint32_t>(tableBytes), "PFF ENTRIES"));
    if (!pack->entries) return PffOpenStatus::NoMemory;

    static uint8_t chunk[kChunkBytes];
    const uint32_t used = h.entrySize < kPffRecordBytes ? h.entrySize : kPffRecordBytes;
    // Records of 36 bytes go 455 to a chunk. Records larger than the chunk are read one at a time,
    // and the zero size, possible only with an empty table, must not reach the division.
    const uint32_t perChunk = h.entrySize == 0 || h.entrySize > kChunkBytes ? 1 : kChunkBytes / h.entrySize;
    uint32_t lost = 0;
    for (uint32_t i = 0; i < h.entryCount; i += perChunk) {
        const uint32_t records = h.entryCount - i < perChunk ? h.entryCount - i : perChunk;
        const int64_t at = static_cast<int64_t>(h.tableOffset) + static_cast<int64_t>(i) * h.entrySize;
        // A single record is read only as far as it counts, so one of 20000 bytes takes 36 bytes
        // of the chunk and cannot overrun it.
        const uint32_t bytes = records == 1 ? used : records * h.entrySize;
        // A file that shrank since its size was taken.
        status = readOrWhy(pack->handle, chunk, bytes, at, PffOpenStatus::TablePastEnd, report);
        if (status != PffOpenStatus::Opened) return status;
        for (uint32_t r = 0; r < records; ++r) {
            PffEntry* e = &pack->entries[i + r];
            pff_DecodeEntry(chunk + static_cast<size_t>(r) * h.entrySize, used, e);
            // Must come before the sort: lookup keys are upper-cased, and the binary search needs
            // the table in the order of those same bytes.
            for (char& c : e->name) c = ascii_Upper(c);
            if (!pff_EntryFits(e, pack->fileSize)) {
                // A lost entry keeps its place in the table, so entryCount stays the header's
                // count; enumerations skip it by this field.
                e->present = 0;
                ++lost;
            }
        }
    }
    report->lostEntries = lost;
    std::qsort(pack->entries, h.entryCount, sizeof(PffEntry), pff_CompareEntries);
    return PffOpenStatus::Opened;
}

const char* entries(uint32_t n) { return n == 1 ? "entry" : "entries"; }

}  // namespace

PffArchive* pff_Open(const char* path, PffOpenReport* report) {
    PffOpenReport own;
    // With no report given, a local one takes the results, so the code below can write to r
    // without testing.
    PffOpenReport& r = report ? *report : own;
    r = PffOpenReport{};
    if (!path) {
        r.status = PffOpenStatus::Missing;
        return nullptr;
    }
    if (std::strlen(path) >= kPffPathSize) {
        r.status = PffOpenStatus::Unreadable;
        r.error = ENAMETOOLONG;
        return nullptr;
    }
    const int handle = file_OpenLoose(path);
    if (handle < 0) {
        // errno is taken before any other call can change it.
        r.error = errno;
        r.status = r.error == ENOENT ? PffOpenStatus::Missing : PffOpenStatus::Unreadable;
        return nullptr;
    }
    // Comes after the open, so a path that cannot be opened returns without detaching the current
    // file. A pack that fails its checks later has already detached it.
    file_DetachCurrent();
    void* block = mem_TempAlloc(sizeof(PffArchive), "PFF STRUCT");
    if (!block) {
        close(handle);
        r.status = PffOpenStatus::NoMemory;
        return nullptr;
    }
    // The zeroed fields matter: a null entries tells the cleanup below that no table was
    // allocated, and showErrors starts off.
    PffArchive* pack = new (block) PffArchive{};
    std::strcpy(pack->path, path);
    pack->handle = handle;
    r.status = readTable(pack, &r);
    if (r.status != PffOpenStatus::Opened) {
        close(pack->handle);
        if (pack->entries) mem_TempFree(pack->entries);
        mem_TempFree(pack);
        return nullptr;
    }
    return pack;
}

void pff_DescribeReport(const PffOpenReport* r, const char* path, char* text, uint32_t size) {
    if (size == 0) return;
    const char* name = path ? path : "";
    const uint64_t bytes = r->fileSize;
    const uint32_t count = r->entryCount, lost = r->lostEntries;
    text[0] = '\0';
    switch (r->status) {
        case PffOpenStatus::Opened:
            // The verb follows the lost entries and the noun stays plural: "1 of 52 entries lies",
            // "37 of 52 entries lie". With none lost the text stays empty.
            if (lost > 0)
                std::snprintf(text, size,
                              "%s is damaged: %" PRIu32 " of %" PRIu32 " %s past its end (%" PRIu64 " bytes)",
                              name, lost, count, lost == 1 ? "entries lies" : "entries lie", bytes);
            break;
        case PffOpenStatus::Missing:
            std::snprintf(text, size, "%s is missing", name);
            break;
        case PffOpenStatus::Unreadable:
            std::snprintf(text, size, "%s cannot be read: %s", name, std::strerror(r->error));
            break;
        case PffOpenStatus::ShortHeader:
            std::snprintf(text, size, "%s is damaged: it is shorter than its header (%" PRIu64 " bytes)",
                          name, bytes);
            break;
        case PffOpenStatus::NoEntrySize:
            std::snprintf(text, size, "%s is damaged: its table gives %" PRIu32 " %s of 0 bytes", name, count,
                          entries(count));
            break;
        case PffOpenStatus::TablePastEnd:
            std::snprintf(text, size,
                          "%s is damaged: its table of %" PRIu32 " %s lies past its end (%" PRIu64 " bytes)",
                          name, count, entries(count), bytes);
            break;
        case PffOpenStatus::NoMemory:
            std::snprintf(text, size, "%s cannot be held: no memory for its table of %" PRIu32 " %s", name,
                          count, entries(count));
            break;
    }
}

void pff_Close(PffArchive* pack) {
    if (!pack) return;
    // The file manager lets go of the pack while it is still valid; the table is freed before the
    // block that holds its pointer.
    file_ForgetPack(pack);
    close(pack->handle);
    mem_TempFree(pack->entries);
    mem_TempFree(pack);
}

int32_t pff_Exists(const char* name, PffArchive* pack) {
    if (!pack) return 0;
    // Sets notFound, but shows no message and leaves the position alone.
    return find(name, pack) ? 1 : 0;
}

int32_t pff_OpenEntry(const char* name, PffArchive* pack) {
    const PffEntry* e = take(name, pack);
    if (!e) return 0;
    file_SetCurrentPackEntry(pack);
    pack->position = 0;
    seekTo(pack, e->dataOffset);
    return 1;
}

uint32_t pff_Read(void* buffer, uint32_t count, PffArchive* pack) {
    if (!pack || !pack->current || !buffer) return 0;
    return readEntry(pack, pack->current, buffer, count);
}

// For an entry at 1000 with 200 bytes and position 50, offset -10 from origin 1 gives 40, and -20
// from origin 2 gives 180. A target before the entry wraps to a large position, from which
// readEntry delivers 0 bytes.
uint32_t pff_Seek(int32_t offset, int32_t origin, PffArchive* pack) {
    if (!pack || !pack->current) return UINT32_MAX;
    const PffEntry* e = pack->current;
    int64_t base = 0;
    if (origin == 0) base = e->dataOffset;
    if (origin == 1) base = static_cast<int64_t>(e->dataOffset) + pack->position;
    if (origin == 2) base = static_cast<int64_t>(e->dataOffset) + e->dataSize;
    const int64_t at = base + offset;
    pack->position = static_cast<uint32_t>(at - e->dataOffset);
    seekTo(pack, at);
    pack->notFound = 0;
    return pack->position;
}

int32_t pff_FileSize(const char* name, PffArchive* pack) {
    const PffEntry* e = take(name, pack);
    if (!e) return -1;
    // Asking for the size makes the entry current and leaves the position at its end, so a
    // pff_Read needs a pff_Seek or pff_OpenEntry first.
    pack->position = e->dataSize;
    seekTo(pack, static_cast<int64_t>(e->dataOffset) + e->dataSize);
    return static_cast<int32_t>(e->dataSize);
}

void* pff_LoadFile(const char* name, PffArchive* pack) {
    const PffEntry* e = take(name, pack);
    if (!e) return nullptr;
    void* block = mem_GetMemEx(e->dataSize, 4, 0, "PFF LOADED FILE");
    // A short read gives the block back, so the caller gets either the complete entry or null.
    if (block && !readWhole(pack, e, block)) {
        mem_FreeMem(block);
        block = nullptr;
    }
    return block;
}

int32_t pff_RawLoad(const char* name, void* buffer, PffArchive* pack, int32_t capacity) {
    const PffEntry* e = take(name, pack);
    if (!e) return -1;
    // A size above the capacity is the only sign that the buffer was left untouched: an entry of
    // 150 bytes with capacity 100 returns 150.
    const bool fits = capacity < 0 || e->dataSize <= static_cast<uint32_t>(capacity);
    if (buffer && fits && !readWhole(pack, e, buffer)) return -1;
    return static_cast<int32_t>(e->dataSize);
}

int32_t pff_RawLoadBlock(const char* name, void* buffer, uint32_t offset, uint32_t length, PffArchive* pack) {
    const PffEntry* e = take(name, pack);
    if (!e) return -1;
    // Set even without a buffer, so such a call only moves the position. An offset past the end is
    // accepted and reads 0 bytes.
    pack->position = offset;
    if (!buffer) return 0;
    return static_cast<int32_t>(readEntry(pack, e, buffer, length));
}

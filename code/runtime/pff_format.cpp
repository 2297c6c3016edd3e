// The pack format's records: the header and table entries decoded, the
// bounds they must keep, the data scrambling and the table's order. Pure
// functions of their bytes, so the pack writer uses them without the reader.
#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/le32.h"
#include "runtime/pff.h"

void pff_DecodeHeader(const uint8_t bytes[kPffHeaderBytes], PffHeader* out) {
    *out = {le32_Read(bytes), le32_Read(bytes + 4), le32_Read(bytes + 8), le32_Read(bytes + 12),
            le32_Read(bytes + 16)};
}

void pff_DecodeEntry(const uint8_t* record, uint32_t available, PffEntry* out) {
    uint8_t slot[kPffRecordBytes] = {};
    const uint32_t n = available < kPffRecordBytes ? available : kPffRecordBytes;
    std::memcpy(slot, record, n);
    out->flags = le32_Read(slot);
    out->dataOffset = le32_Read(slot + 4);
    out->dataSize = le32_Read(slot + 8);
    out->present = le32_Read(slot + 12);
    std::memcpy(out->name, slot + 16, kPffNameBytes);
    // The name ends within the record's own bytes; what follows its end is
    // cleared, so two fields hold the same bytes exactly when the names match.
    if (n > 16 && !std::memchr(out->name, 0, n - 16)) out->name[n - 17] = 0;
    const size_t length = strnlen(out->name, kPffNameBytes);
    std::memset(out->name + length, 0, kPffNameBytes - length);
}

// An entry size of 0 would make every record the same bytes; it is refused
// when there are entries at all.
bool pff_TableFits(const PffHeader* h, uint64_t fileSize) {
    if (h->entryCount > 0 && h->entrySize == 0) return false;
    const uint64_t end =
        static_cast<uint64_t>(h->tableOffset) + static_cast<uint64_t>(h->entryCount) * h->entrySize;
    return end <= fileSize;
}

bool pff_EntryFits(const PffEntry* e, uint64_t fileSize) {
    return e->dataSize <= INT32_MAX && static_cast<uint64_t>(e->dataOffset) + e->dataSize <= fileSize;
}

void pff_Scramble(uint8_t* data, uint32_t size, uint32_t seed) {
    uint32_t state = seed;
    for (uint32_t i = 0; i < size; ++i) {
        state = std::rotl(state, 7);
        data[i] ^= static_cast<uint8_t>(state);
    }
}

int pff_CompareEntries(const void* a, const void* b) {
    return std::strcmp(static_cast<const PffEntry*>(a)->name, static_cast<const PffEntry*>(b)->name);
}

int pff_CompareKey(const void* key, const void* entry) {
    return std::strcmp(static_cast<const char*>(key), static_cast<const PffEntry*>(entry)->name);
}

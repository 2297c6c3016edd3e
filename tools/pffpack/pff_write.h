// Writes pack files: the 20-byte header, the table sorted by name, then the
// data of every entry in table order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PffWriteEntry {
    std::string name;  // stored as given; the reader upper-cases it
    std::vector<uint8_t> data;
    bool scrambled = false;  // stored with the program's keystream
    bool absent = false;     // present = 0
};

constexpr uint32_t kPffWriteMinEntrySize = 17;  // room for a one-character name
constexpr uint32_t kPffWriteMaxEntrySize = 4096;

// The longest name a record of that size holds.
uint32_t pffwrite_MaxNameLength(uint32_t entrySize);

// "" on success, else what is wrong (names that do not fit or repeat
// ignoring case, sizes past 32 bits, a file that cannot be written).
std::string pffwrite_Pack(const std::string& path, std::vector<PffWriteEntry> entries,
                          uint32_t entrySize = 36);

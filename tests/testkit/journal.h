// Record files of the demo journal as tests read and make them, through the
// journal's own header and record packing. Header-only: a test that uses it
// links the game's runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/game/input_cmd.h"
#include "runtime/game/replay.h"
#include "testkit/files.h"

// A record file as it was written: its header and its records.
struct JournalFile {
    bool complete = false;  // the header was there whole
    DemoHeader header{};
    std::vector<PlayerCommand> records;
    size_t trailing = 0;  // bytes after the last whole record
};

inline JournalFile journal_Read(const char* name) {
    JournalFile j;
    const std::string bytes = readWholeFile(name);
    if (bytes.size() < kDemoHeaderSize) return j;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    j.complete = replay_UnpackHeader(p, &j.header);
    size_t at = kDemoHeaderSize;
    for (; at + kPlayerCommandRecordSize <= bytes.size(); at += kPlayerCommandRecordSize) {
        PlayerCommand c;
        input_UnpackCommand(p + at, &c);
        j.records.push_back(c);
    }
    j.trailing = bytes.size() - at;
    return j;
}

// A record file made by hand: the header, then the records.
inline std::string journal_Bytes(const std::vector<PlayerCommand>& records, const DemoHeader& header = {}) {
    uint8_t head[kDemoHeaderSize];
    replay_PackHeader(&header, head);
    std::string bytes(reinterpret_cast<const char*>(head), sizeof head);
    for (const PlayerCommand& c : records) {
        uint8_t r[kPlayerCommandRecordSize];
        input_PackCommand(&c, r);
        bytes.append(reinterpret_cast<const char*>(r), sizeof r);
    }
    return bytes;
}

inline bool operator==(const PlayerCommand& a, const PlayerCommand& b) {
    return a.command == b.command && a.frame == b.frame && a.arg1 == b.arg1 && a.arg2 == b.arg2 &&
           a.arg3 == b.arg3;
}

inline std::ostream& operator<<(std::ostream& os, const PlayerCommand& c) {
    return os << "{" << c.command << ", " << c.frame << ", " << c.arg1 << ", " << c.arg2 << ", " << c.arg3
              << "}";
}

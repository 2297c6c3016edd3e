/*
 * Assembles a whole pack in memory and writes it with one call. The entries are checked, sorted
 * and measured first, then the header, the table and the data are appended in that order. The file
 * is opened only after every check has passed, so refused input leaves an existing file alone.
 */
#include "pffpack/pff_write.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "runtime/ascii.h"
#include "runtime/keys.h"
#include "runtime/pff.h"
#include "tool_support.h"

namespace {

std::string upperCased(std::string s) {
    for (char& c : s) c = ascii_Upper(c);
    return s;
}

}  // namespace

// The 17 are four 32-bit words and the name's closing zero. A smaller entrySize would wrap the
// unsigned result, so pffwrite_Pack checks the range first.
uint32_t pffwrite_MaxNameLength(uint32_t entrySize) {
    return (entrySize < kPffRecordBytes ? entrySize : kPffRecordBytes) - 17;
}

std::string pffwrite_Pack(const std::string& path, std::vector<PffWriteEntry> entries, uint32_t entrySize) {
    if (entrySize < kPffWriteMinEntrySize || entrySize > kPffWriteMaxEntrySize)
        return "entry size " + std::to_string(entrySize) + " is outside " +
               std::to_string(kPffWriteMinEntrySize) + ".." + std::to_string(kPffWriteMaxEntrySize);
    const uint32_t longest = pffwrite_MaxNameLength(entrySize);
    for (const PffWriteEntry& e : entries) {
        if (e.name.empty() || e.name.size() > longest)
            return "name \"" + e.name + "\" does not fit a record of " + std::to_string(entrySize) +
                   " bytes (1 to " + std::to_string(longest) + " characters)";
        if (e.name.find('\0') != std::string::npos) return "a name holds a zero byte";
    }
    std::stable_sort(entries.begin(), entries.end(), [](const PffWriteEntry& a, const PffWriteEntry& b) {
        return upperCased(a.name) < upperCased(b.name);
    });
    // Sorting by the same upper-cased key has put equal names side by side, so comparing
    // neighbours is enough.
    for (size_t i = 1; i < entries.size(); ++i)
        if (upperCased(entries[i].name) == upperCased(entries[i - 1].name))
            return "two entries are named \"" + entries[i].name + "\" ignoring case";

    std::vector<uint8_t> out;
    const uint64_t tableBytes = static_cast<uint64_t>(entries.size()) * entrySize;
    // Summed in 64 bits, so that a total too large for the 32-bit offsets is noticed before any
    // cast.
    uint64_t offset = kPffHeaderBytes + tableBytes;
    for (const PffWriteEntry& e : entries) offset += e.data.size();
    if (offset > UINT32_MAX) return "the pack would pass 4 GiB";

    tool_AppendWord(&out, kPffHeaderBytes);
    tool_AppendWord(&out, 0);
    tool_AppendWord(&out, static_cast<uint32_t>(entries.size()));
    tool_AppendWord(&out, entrySize);
    tool_AppendWord(&out, kPffHeaderBytes);
    // Three entries of record size 36 put the first data at 20 + 108 = 128; if it is 10 bytes
    // long, the next starts at 138.
    uint32_t at = static_cast<uint32_t>(kPffHeaderBytes + tableBytes);
    for (const PffWriteEntry& e : entries) {
        const size_t start = out.size();
        tool_AppendWord(&out, e.scrambled ? 1 : 0);
        tool_AppendWord(&out, at);
        tool_AppendWord(&out, static_cast<uint32_t>(e.data.size()));
        tool_AppendWord(&out, e.absent ? 0 : 1);
        out.insert(out.end(), e.name.begin(), e.name.end());
        // Pads the record and ends the name with a zero.
        out.resize(start + entrySize, 0);
        at += static_cast<uint32_t>(e.data.size());
    }
    // Must follow the table's order, or the offsets written above point to the wrong data. Absent
    // entries store theirs too.
    for (const PffWriteEntry& e : entries) {
        const size_t start = out.size();
        out.insert(out.end(), e.data.begin(), e.data.end());
        if (e.scrambled)
            pff_Scramble(out.data() + start, static_cast<uint32_t>(e.data.size()), kPffScrambleSeed);
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return "cannot create " + path;
    if (std::fwrite(out.data(), 1, out.size(), f.get()) != out.size()) return "cannot write " + path;
    // Closing flushes, so it can still fail; release keeps the pointer from closing twice.
    if (std::fclose(f.release()) != 0) return "cannot write " + path;
    return "";
}

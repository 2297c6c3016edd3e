// mkbms: writes a mission file (.bms) from a line description, and on
// request damages it the ways a hostile file would.
//
//   mkbms [--description FILE | --events] [--count KIND=N]... [--zones N]
//         [--areas N] [--set-u8 OFF V]... [--set-u32 OFF V]... [--truncate N] OUT
//
// Without a description it writes the default mission, with --events the
// events mission (bms_write.h). The
// header counts of --count (KIND item, decoration, marker or organic) are
// written in place of the numbers of records; --zones and --areas write
// that many zones or areas; the bytes are then set and the file cut to N
// bytes, in that order.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mkbms/bms_write.h"
#include "tool_support.h"

namespace {

int usage() {
    std::fputs(
        "usage: mkbms [--description FILE | --events] [--count KIND=N]... [--zones N]\n"
        "             [--areas N] [--set-u8 OFF V]... [--set-u32 OFF V]... [--truncate N] OUT\n",
        stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "mkbms: %s\n", what.c_str());
    return 1;
}

bool parseNumber(const char* text, int64_t* out) { return tool_ParseNumber(text, out); }

struct Poke {
    int64_t offset;
    int64_t value;
    int width;
};

}  // namespace

int main(int argc, char** argv) {
    std::string description = kBmsDefaultDescription;
    std::vector<std::string> paths;
    std::vector<Poke> pokes;
    int64_t truncate = -1, zones = -1, areas = -1;
    int64_t counts[4] = {-1, -1, -1, -1};
    const char* kinds[4] = {"item", "decoration", "marker", "organic"};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        auto has = [&](int n) { return i + n < argc; };
        if (std::strcmp(arg, "--description") == 0 && has(1)) {
            std::vector<uint8_t> bytes;
            if (!tool_ReadFile(argv[++i], &bytes)) return fail(std::string("cannot read ") + argv[i]);
            description.assign(bytes.begin(), bytes.end());
        } else if (std::strcmp(arg, "--events") == 0) {
            description = kBmsEventsDescription;
        } else if ((std::strcmp(arg, "--set-u8") == 0 || std::strcmp(arg, "--set-u32") == 0) && has(2)) {
            Poke p{0, 0, arg[7] == '8' ? 1 : 4};
            if (!parseNumber(argv[i + 1], &p.offset) || p.offset < 0 || !parseNumber(argv[i + 2], &p.value))
                return fail(std::string("an offset and value of ") + argv[i + 1] + " " + argv[i + 2]);
            i += 2;
            pokes.push_back(p);
        } else if (std::strcmp(arg, "--truncate") == 0 && has(1)) {
            if (!parseNumber(argv[++i], &truncate) || truncate < 0) return fail(std::string("a length of ") + argv[i]);
        } else if ((std::strcmp(arg, "--zones") == 0 || std::strcmp(arg, "--areas") == 0) && has(1)) {
            int64_t* n = arg[2] == 'z' ? &zones : &areas;
            if (!parseNumber(argv[++i], n) || *n < 0 || *n > 0x7FFF) return fail(std::string("a count of ") + argv[i]);
        } else if (std::strcmp(arg, "--count") == 0 && has(1)) {
            const std::string kv = argv[++i];
            const size_t eq = kv.find('=');
            int kind = -1;
            for (int k = 0; k < 4; ++k)
                if (eq != std::string::npos && kv.compare(0, eq, kinds[k]) == 0) kind = k;
            int64_t n;
            if (kind < 0 || !parseNumber(kv.c_str() + eq + 1, &n) || n < INT32_MIN || n > INT32_MAX)
                return fail("a count of " + kv);
            counts[kind] = n;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return usage();
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 1) return usage();
    BmsWriteMission mission;
    if (const std::string e = bmswrite_Parse(description, &mission); !e.empty()) return fail(e);
    if (zones >= 0) bmswrite_SetZones(&mission, static_cast<int32_t>(zones));
    if (areas >= 0) bmswrite_SetAreas(&mission, static_cast<int32_t>(areas));
    std::vector<uint8_t> out = bmswrite_Write(mission);
    for (int k = 0; k < 4; ++k)
        if (counts[k] != -1)
            for (int b = 0; b < 4; ++b) out[164 + 4 * k + b] = static_cast<uint8_t>(static_cast<uint32_t>(counts[k]) >> (8 * b));
    for (const Poke& p : pokes) {
        if (p.offset + p.width > static_cast<int64_t>(out.size()))
            return fail("offset " + std::to_string(p.offset) + " lies past the end");
        for (int b = 0; b < p.width; ++b)
            out[static_cast<size_t>(p.offset + b)] = static_cast<uint8_t>(static_cast<uint64_t>(p.value) >> (8 * b));
    }
    if (truncate > static_cast<int64_t>(out.size()))
        return fail("a length of " + std::to_string(truncate) + " past the end");
    if (truncate >= 0) out.resize(static_cast<size_t>(truncate));
    if (!tool_WriteFile(paths[0], out)) return fail("cannot write " + paths[0]);
    return 0;
}

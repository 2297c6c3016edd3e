// mk3di: writes a .3DI model file from a line description (model_write.h),
// and on request damages it the ways a hostile file would.
//
//   mk3di DESCRIPTION [--set-u8 OFF V]... [--set-u32 OFF V]... [--truncate N] OUT
//
// The bytes are set and the file cut to N bytes, in that order.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mk3di/model_write.h"
#include "tool_support.h"

namespace {

// Exit code 2 marks a wrong command line, while fail gives 1 for a bad value, file or description.
int usage() {
    std::fputs("usage: mk3di DESCRIPTION [--set-u8 OFF V]... [--set-u32 OFF V]... [--truncate N] OUT\n", stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "mk3di: %s\n", what.c_str());
    return 1;
}

// Base 0 lets the prefix choose: 0x10 is 16 and 010 is 8. The whole text must be a number, and on
// failure out keeps its value.
bool parseNumber(const char* text, int64_t* out) {
    if (*text == '\0') return false;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 0);
    if (*end != '\0') return false;
    *out = v;
    return true;
}

struct Poke {
    int64_t offset, value;
    int width;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    std::vector<Poke> pokes;
    int64_t truncate = -1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if ((std::strcmp(arg, "--set-u8") == 0 || std::strcmp(arg, "--set-u32") == 0) && i + 2 < argc) {
            // Character 7 is the first digit after "--set-u", so '8' means one byte and the '3' of
            // 32 means four.
            Poke p{0, 0, arg[7] == '8' ? 1 : 4};
            if (!parseNumber(argv[i + 1], &p.offset) || p.offset < 0 || !parseNumber(argv[i + 2], &p.value))
                return fail(std::string("an offset and value of ") + argv[i + 1] + " " + argv[i + 2]);
            i += 2;
            pokes.push_back(p);
        } else if (std::strcmp(arg, "--truncate") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], &truncate) || truncate < 0) return fail(std::string("a length of ") + argv[i]);
        } else if (arg[0] == '-' && arg[1] != '\0') {
            // An option without its values also ends here, because the tests above need them
            // present. A lone "-" counts as a path.
            return usage();
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2) return usage();
    std::vector<uint8_t> text;
    if (!tool_ReadFile(paths[0], &text)) return fail("cannot read " + paths[0]);
    std::vector<uint8_t> out;
    if (const std::string e = modelwrite_Build(std::string(text.begin(), text.end()), &out); !e.empty())
        return fail(paths[0] + ": " + e);
    // Pokes run in command-line order, so a later one wins where two overlap. They are checked
    // against the full built size, before any cut. Bytes go lowest first: 0x1234 with width 4
    // writes 34 12 00 00.
    for (const Poke& p : pokes) {
        if (p.offset + p.width > static_cast<int64_t>(out.size()))
            return fail("offset " + std::to_string(p.offset) + " lies past the end");
        for (int b = 0; b < p.width; ++b)
            out[static_cast<size_t>(p.offset + b)] = static_cast<uint8_t>(static_cast<uint64_t>(p.value) >> (8 * b));
    }
    // -1 means that no cut was asked for; 0 is a real length and gives an empty file.
    if (truncate > static_cast<int64_t>(out.size())) return fail("a length of " + std::to_string(truncate) + " past the end");
    if (truncate >= 0) out.resize(static_cast<size_t>(truncate));
    if (!tool_WriteFile(paths[1], out)) return fail("cannot write " + paths[1]);
    return 0;
}

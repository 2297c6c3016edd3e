// scramble: writes a definition file as the program reads it scrambled: the
// four prefix bytes, then the body XORed with the keystream of the key and
// byte-reversed.
//
//   scramble [--key N] IN OUT
//
// The key defaults to the program's definition-file key.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/defread.h"
#include "runtime/keys.h"
#include "tool_support.h"

namespace {

int usage() {
    std::fputs("usage: scramble [--key N] IN OUT\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t key = kDefReadKey;
    std::vector<std::string> paths;
    bool given = false;
    if (!tool_ParseArgs(argc, argv, "--key", &key, &given, &paths) || key == 0)
        return usage();  // 0: a plain file
    if (paths.size() != 2) return usage();
    std::vector<uint8_t> body;
    if (!tool_ReadFile(paths[0], &body)) {
        std::fprintf(stderr, "scramble: cannot read %s\n", paths[0].c_str());
        return 1;
    }
    if (body.size() > 0x7FFFFFFB) {
        std::fprintf(stderr, "scramble: %s is too large\n", paths[0].c_str());
        return 1;
    }
    data_Scramble(body.data(), static_cast<int32_t>(body.size()), key);
    std::vector<uint8_t> out(std::begin(kDefScramblePrefix), std::end(kDefScramblePrefix));
    out.insert(out.end(), body.begin(), body.end());
    if (!tool_WriteFile(paths[1], out)) {
        std::fprintf(stderr, "scramble: cannot write %s\n", paths[1].c_str());
        return 1;
    }
    return 0;
}

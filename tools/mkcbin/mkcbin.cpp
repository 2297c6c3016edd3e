// mkcbin: compiles a label configuration text (charattr.def and its kin)
// into the compiled "CBIN" form, which the program reads to the same
// answers.
//
//   mkcbin [--seed N] IN.txt OUT
//
// The text is read by the program's own loader and its records written out.
// The scramble seed defaults to the text's CRC-32, so a build writes the
// same bytes every time.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mkcbin/cbin_write.h"
#include "runtime/crc32.h"
#include "runtime/labelcfg.h"
#include "runtime/labelcfg_cbin_layout.h"
#include "runtime/mem.h"
#include "tool_support.h"

namespace {

int usage() {
    std::fputs("usage: mkcbin [--seed N] IN.txt OUT\n", stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "mkcbin: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool seeded = false;
    uint32_t seed = 0;
    std::vector<std::string> paths;
    if (!tool_ParseArgs(argc, argv, "--seed", &seed, &seeded, &paths)) return usage();
    if (paths.size() != 2) return usage();

    std::vector<uint8_t> text;
    if (!tool_ReadFile(paths[0], &text)) return fail("cannot read " + paths[0]);
    if (text.empty()) return fail(paths[0] + " is empty");
    if (text.size() >= 4 && std::memcmp(text.data(), kCbinMagic, sizeof kCbinMagic) == 0)
        return fail(paths[0] + " is compiled already");
    if (text.size() > 0x1000000) return fail(paths[0] + " is larger than 16 MiB");
    if (!seeded) seed = crc32_Compute(text.data(), static_cast<int32_t>(text.size()));

    // Heaps large enough for any text of that size: a few records per byte.
    const auto size = static_cast<uint32_t>(text.size());
    if (mem_InitGlobalHeaps(0x10000, size + 0x10000, 64 * size + 0x10000) != 0) return fail("no memory");
    LabelConfig config{};
    if (!config_LoadMemory(text.data(), size, paths[0].c_str(), &config))
        return fail("cannot parse " + paths[0]);
    const std::vector<uint8_t> out = cbin_Write(config, seed);
    config_Free(&config);
    mem_Shutdown();
    if (!tool_WriteFile(paths[1], out)) return fail("cannot write " + paths[1]);
    return 0;
}

// mkterrain: writes the sample terrain set (the keyword and environment
// files, the depth, colour, detail, char and foliage maps, the tile strip
// and its surface file, the tile information, the map icon and the scorch
// textures) of a seed into a folder.
//
//   mkterrain [--seed N] [--variant NAME | --all] OUT
//
// --all writes every variant, each into OUT/NAME/. The variants are in
// terrain_write.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "mkterrain/terrain_write.h"
#include "tool_support.h"

namespace {

int usage() {
    std::fputs("usage: mkterrain [--seed N] [--variant NAME | --all] OUT\n", stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "mkterrain: %s\n", what.c_str());
    return 1;
}

int writeSet(uint32_t seed, const std::string& variant, const std::filesystem::path& folder) {
    TerrainSet set;
    if (!terrain_MakeSet(seed, variant, &set)) return fail("unknown variant " + variant);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& [name, bytes] : set)
        if (!tool_WriteFile((folder / name).string(), bytes)) return fail("cannot write " + (folder / name).string());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t seed = 1;
    std::string variant = "default", out;
    bool all = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long long v = std::strtoull(argv[++i], &end, 10);
            if (*argv[i] < '0' || *argv[i] > '9' || *end || v > UINT32_MAX) return usage();
            seed = static_cast<uint32_t>(v);
        } else if (std::strcmp(argv[i], "--variant") == 0 && i + 1 < argc) {
            variant = argv[++i];
        } else if (std::strcmp(argv[i], "--all") == 0) {
            all = true;
        } else if (argv[i][0] == '-' || !out.empty()) {
            return usage();
        } else {
            out = argv[i];
        }
    }
    if (out.empty()) return usage();
    if (!all) return writeSet(seed, variant, out);
    for (const std::string& v : terrain_Variants())
        if (int r = writeSet(seed, v, std::filesystem::path(out) / v)) return r;
    return 0;
}

// mklwf LIST OUT [HOSTILE]: the sound-set bank a text list describes (see
// lwfwrite_ParseList), or one of its hostile variants (header29, sets21,
// data-past, ...), written to OUT.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "mklwf/lwf_write.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: mklwf LIST OUT [HOSTILE]\n");
        return 2;
    }
    LwfHostile hostile = LwfHostile::None;
    if (argc == 4 && !lwfwrite_ParseHostile(argv[3], &hostile)) {
        std::fprintf(stderr, "mklwf: no hostile variant \"%s\"\n", argv[3]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mklwf: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    LwfBank bank;
    const std::string error = lwfwrite_ParseList(text.str(), &bank);
    if (!error.empty()) {
        std::fprintf(stderr, "mklwf: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = lwfwrite_Write(bank, hostile);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mklwf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// mksbf FORM OUT: the music bank of that name (see sbfwrite_Form) written
// to OUT.
#include <cstdio>

#include "mksbf/sbf_write.h"
#include "tool_support.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mksbf FORM OUT\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    const std::string error = sbfwrite_Form(argv[1], &bytes, nullptr);
    if (!error.empty()) {
        std::fprintf(stderr, "mksbf: %s\n", error.c_str());
        return 2;
    }
    if (!tool_WriteFile(argv[2], bytes)) {
        std::fprintf(stderr, "mksbf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// mkstrtab: compiles the readable source of a string table into the ".bin"
// table the program loads.
//
//   mkstrtab SOURCE.txt OUT.bin
//
// The source's form is in strtab_write.h.
#include <cstdio>
#include <string>
#include <vector>

#include "mkstrtab/strtab_write.h"
#include "tool_support.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: mkstrtab SOURCE.txt OUT.bin\n", stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!tool_ReadFile(argv[1], &bytes)) {
        std::fprintf(stderr, "mkstrtab: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<StrtabSection> sections;
    const std::string error = strtab_ParseSource(std::string(bytes.begin(), bytes.end()), argv[1], &sections);
    if (!error.empty()) {
        std::fprintf(stderr, "mkstrtab: %s\n", error.c_str());
        return 1;
    }
    if (!tool_WriteFile(argv[2], strtab_Write(sections))) {
        std::fprintf(stderr, "mkstrtab: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// mkscr SOURCE OUT: the music script a source text describes (see
// scrasm_Assemble), assembled to OUT.
#include <cstdio>
#include <string>

#include "mkscr/scr_asm.h"
#include "tool_support.h"

// Returns 2 for a wrong argument count, 1 when reading, assembling or writing fails, and 0 once
// OUT is written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkscr SOURCE OUT\n");
        return 2;
    }
    std::vector<uint8_t> text;
    if (!tool_ReadFile(argv[1], &text)) {
        std::fprintf(stderr, "mkscr: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> bytes;
    // The source is assembled fully in memory before OUT is touched, so an error in it leaves an
    // earlier output file as it was.
    const std::string error = scrasm_Assemble(std::string(text.begin(), text.end()), &bytes);
    if (!error.empty()) {
        std::fprintf(stderr, "mkscr: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!tool_WriteFile(argv[2], bytes)) {
        std::fprintf(stderr, "mkscr: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

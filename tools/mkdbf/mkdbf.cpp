// mkdbf: writes a mission dialog file (.dbf) from a line description
// (dbf_write.h), and on request breaks it the way a hostile file would.
//
//   mkdbf [--hostile FORM] DESCRIPTION OUT
//
// FORM is one of magic, lines, id-count, id-offset, dialog-offset.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mkdbf/dbf_write.h"
#include "tool_support.h"

namespace {

int usage() {
    std::fputs("usage: mkdbf [--hostile FORM] DESCRIPTION OUT\n", stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "mkdbf: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    DbfHostile hostile = DbfHostile::None;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hostile") == 0 && i + 1 < argc) {
            if (!dbfwrite_ParseHostile(argv[++i], &hostile)) return fail(std::string("unknown hostile form ") + argv[i]);
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.size() != 2) return usage();
    std::vector<uint8_t> text;
    if (!tool_ReadFile(paths[0], &text)) return fail("cannot read " + paths[0]);
    DbfFile file;
    if (const std::string e = dbfwrite_Parse(std::string(text.begin(), text.end()), &file); !e.empty()) return fail(e);
    if (!tool_WriteFile(paths[1], dbfwrite_Write(file, hostile))) return fail("cannot write " + paths[1]);
    return 0;
}

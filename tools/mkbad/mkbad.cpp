// mkbad: writes a bone-animation file (.bad) from a line description
// (bad_write.h), or one of its hostile forms; --dump prints a file's fields.
//
//   mkbad DESCRIPTION [--hostile FORM] OUT
//   mkbad --dump FILE
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mkbad/bad_write.h"
#include "tool_support.h"

namespace {

// Gives exit code 2 for a command line it can't use, where fail gives 1 for a file or description
// that went wrong, so a calling script can tell the two apart.
int usage() {
    std::fputs("usage: mkbad DESCRIPTION [--hostile FORM] OUT\n       mkbad --dump FILE\n", stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "mkbad: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    std::string form;
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        // A --hostile in last place has no form after it, so it falls through to the dash test
        // below and ends in usage.
        if (std::strcmp(argv[i], "--hostile") == 0 && i + 1 < argc) {
            form = argv[++i];
        } else if (std::strcmp(argv[i], "--dump") == 0) {
            dump = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            // A lone - gets past the test above and counts as a path.
            return usage();
        } else {
            paths.push_back(argv[i]);
        }
    }
    std::vector<uint8_t> bytes;
    if (dump) {
        if (paths.size() != 1 || !form.empty()) return usage();
        if (!tool_ReadFile(paths[0], &bytes)) return fail("cannot read " + paths[0]);
        std::string error;
        const std::string text = badwrite_Dump(bytes, &error);
        if (!error.empty()) return fail(paths[0] + ": " + error);
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (paths.size() != 2) return usage();
    std::vector<uint8_t> text;
    if (!tool_ReadFile(paths[0], &text)) return fail("cannot read " + paths[0]);
    // The form is empty when --hostile was not given. OUT is written only after a build without an
    // error, so a bad description leaves an existing OUT as it was.
    if (const std::string e = badwrite_Build(std::string(text.begin(), text.end()), form, &bytes); !e.empty())
        return fail(paths[0] + ": " + e);
    if (!tool_WriteFile(paths[1], bytes)) return fail("cannot write " + paths[1]);
    return 0;
}

// mkdemo SOURCE OUT: the demo record file a source text describes (see
// demo_ParseSource), written to OUT.
#include <cstdio>
#include <string>

#include "mkdemo/demo_write.h"
#include "tool_support.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdemo SOURCE OUT\n");
        return 2;
    }
    std::vector<uint8_t> text;
    if (!tool_ReadFile(argv[1], &text)) {
        std::fprintf(stderr, "mkdemo: cannot read %s\n", argv[1]);
        return 1;
    }
    DemoSource source;
    const std::string error = demo_ParseSource(std::string(text.begin(), text.end()), argv[1], &source);
    if (!error.empty()) {
        std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
        return 1;
    }
    if (!tool_WriteFile(argv[2], demo_Write(source))) {
        std::fprintf(stderr, "mkdemo: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

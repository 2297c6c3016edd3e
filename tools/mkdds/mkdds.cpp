// mkdds: writes a DDS file from a 32-bit uncompressed TGA or from a pattern
// made in code.
//
//   mkdds [--format A8R8G8B8|DXT1|DXT3|DXT5] [--levels N] (IN.tga | --pattern NAME WxH) OUT.dds
//
// The format defaults to A8R8G8B8; the levels to the full chain (as does
// --levels 0). The patterns are in dds_source.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mkdds/dds_source.h"
#include "mkdds/dds_write.h"
#include "platform/gfx8/core/format.h"
#include "tool_support.h"

namespace {

// Exit status 2 marks a command line that cannot be understood, while fail gives 1 for a bad value
// or a job that did not work.
int usage() {
    std::fputs(
        "usage: mkdds [--format A8R8G8B8|DXT1|DXT3|DXT5] [--levels N] (IN.tga | --pattern NAME WxH) "
        "OUT.dds\n",
        stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "mkdds: %s\n", what.c_str());
    return 1;
}

// Reads the digits at the start of text and hands back where they stop, so the caller decides what
// may follow. The first character must be a digit because strtoull would also take blanks and a
// sign, and would wrap "-1" to a huge number. On overflow it returns its largest value, which the
// range check refuses.
bool parseNumber(const char* text, uint32_t* out, const char** rest) {
    char* end = nullptr;
    if (*text < '0' || *text > '9') return false;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (v > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(v);
    *rest = end;
    return true;
}

// For "64x32" the first call stops at the "x" and the second must reach the end of the text. The
// width may already be stored when the height is refused.
bool parseSize(const char* text, uint32_t* width, uint32_t* height) {
    const char* rest = nullptr;
    if (!parseNumber(text, width, &rest) || *rest != 'x') return false;
    return parseNumber(rest + 1, height, &rest) && *rest == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    std::string formatName = "A8R8G8B8", pattern;
    uint32_t levels = 0, width = 0, height = 0;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const char* rest = nullptr;
        // An option with too few arguments after it fails its own test, falls through to the "-"
        // test and ends in the usage text.
        if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
            formatName = argv[++i];
        } else if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], &levels, &rest) || *rest)
                return fail(std::string("a level count of ") + argv[i]);
        } else if (std::strcmp(argv[i], "--pattern") == 0 && i + 2 < argc) {
            pattern = argv[++i];
            if (!parseSize(argv[++i], &width, &height))
                return fail(std::string("a size of ") + argv[i] + " (WxH wanted)");
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            paths.push_back(argv[i]);
        }
    }
    // A pattern replaces the input path, leaving the output alone; otherwise input and output are
    // both needed, in that order.
    if (paths.size() != (pattern.empty() ? 2u : 1u)) return usage();

    gfx8::Format format = gfx8::FMT_UNKNOWN;
    for (gfx8::Format f : {gfx8::FMT_A8R8G8B8, gfx8::FMT_DXT1, gfx8::FMT_DXT3, gfx8::FMT_DXT5})
        if (formatName == gfx8::fmt_Name(f)) format = f;
    // Checked here too, so a wrong format name is reported before the input is read.
    if (format == gfx8::FMT_UNKNOWN)
        return fail("cannot write the format " + formatName + " (A8R8G8B8, DXT1, DXT3 and DXT5 only)");

    DdsImage image;
    if (pattern.empty()) {
        std::vector<uint8_t> bytes;
        if (!tool_ReadFile(paths[0], &bytes)) return fail("cannot read " + paths[0]);
        if (const std::string e = dds_ReadTga(bytes, &image); !e.empty()) return fail(paths[0] + ": " + e);
    } else if (const std::string e = dds_MakePattern(pattern, width, height, &image); !e.empty()) {
        return fail(e);
    }
    std::vector<uint8_t> out;
    if (const std::string e = dds_Write(image, format, levels, &out); !e.empty()) return fail(e);
    if (!tool_WriteFile(paths.back(), out)) return fail("cannot write " + paths.back());
    return 0;
}

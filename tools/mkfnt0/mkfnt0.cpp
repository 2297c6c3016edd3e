// mkfnt0: renders an installed system font into glyph pages, as the game
// does for a font it makes at run time, and writes it as an FNT0 font file.
//
//   mkfnt0 [--face NAME] [--height POINTS] [--weight W] [--italic] [--outline] [--shadow]
//          [--width PIXELS] OUT
//
// The defaults: DejaVu Sans, 12 points, weight 400 (700 and above is bold),
// upright, a reference screen width of 800 (the width at which the font
// draws at its own size). The pages are drawn as the game draws them for a
// font it makes at run time, with the device layer's text alone: no window,
// display or graphics device is needed.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/format/fnt0.h"
#include "mkfnt0/fnt0_write.h"
#include "platform/gfx8/text/glyph_pages.h"
#include "tool_support.h"

namespace {

int usage() {
    std::fputs(
        "usage: mkfnt0 [--face NAME] [--height POINTS] [--weight W] [--italic] [--outline] [--shadow]\n"
        "              [--width PIXELS] OUT\n",
        stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "mkfnt0: %s\n", what.c_str());
    return 1;
}

bool parseNumber(const char* text, uint32_t limit, uint32_t* out) {
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end || v > limit) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

static_assert(kGlyphPagesMax == kFnt0MaxPages && kGlyphPagePixels == kFnt0PagePixels &&
              kGlyphFirstCode == kFnt0FirstCode && kGlyphCodes == kFnt0GlyphCount);

void keepPage(void* context, int32_t page, const uint32_t* pixels) {
    auto* pages = static_cast<std::vector<uint32_t>*>(context);
    pages->resize(size_t(page + 1) * kFnt0PagePixels);
    std::copy(pixels, pixels + kFnt0PagePixels, pages->begin() + std::ptrdiff_t(page) * kFnt0PagePixels);
}

// The font file; empty when done.
std::string render(const std::string& face, int32_t points, uint32_t flags, uint32_t width,
                   std::vector<uint8_t>* file) {
    std::vector<uint32_t> pixels;
    GlyphTable table;
    if (glyphpages_Render(face.c_str(), points, flags, keepPage, &pixels, &table) != 0)
        return "cannot render " + face + " at " + std::to_string(points) + " points";
    Fnt0Font font{width, table.pageCount, table.spacing, {}, {}};
    for (uint32_t i = 0; i < kFnt0GlyphCount; ++i) {
        const GlyphCell& c = table.cells[i];
        font.glyphs[i] = Fnt0Glyph{c.page, c.uLeft, c.vTop, c.uRight, c.vBottom};
    }
    for (int32_t i = 0; i < table.pageCount; ++i) font.pages[i] = pixels.data() + size_t(i) * kFnt0PagePixels;
    return fnt0_Write(font, file);
}

}  // namespace

int main(int argc, char** argv) {
    std::string face = "DejaVu Sans";
    uint32_t points = 12, weight = 400, width = 800, flags = 0;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--face") == 0 && hasValue) {
            face = argv[++i];
        } else if (std::strcmp(arg, "--height") == 0 && hasValue) {
            if (!parseNumber(argv[++i], INT32_MAX, &points) || points == 0)
                return fail(std::string("a height of ") + argv[i] + " points");
        } else if (std::strcmp(arg, "--weight") == 0 && hasValue) {
            if (!parseNumber(argv[++i], 1000, &weight) || weight == 0)
                return fail(std::string("a weight of ") + argv[i] + " (1 to 1000)");
        } else if (std::strcmp(arg, "--width") == 0 && hasValue) {
            if (!parseNumber(argv[++i], UINT32_MAX, &width) || width == 0)
                return fail(std::string("a reference width of ") + argv[i]);
        } else if (std::strcmp(arg, "--italic") == 0) {
            flags |= GLYPHPAGES_ITALIC;
        } else if (std::strcmp(arg, "--outline") == 0) {
            flags |= GLYPHPAGES_OUTLINE;
        } else if (std::strcmp(arg, "--shadow") == 0) {
            flags |= GLYPHPAGES_SHADOW;
        } else if (arg[0] == '-') {
            return usage();
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 1) return usage();
    if (weight >= 700) flags |= GLYPHPAGES_BOLD;

    std::vector<uint8_t> file;
    if (const std::string e = render(face, static_cast<int32_t>(points), flags, width, &file); !e.empty())
        return fail(e);
    if (!tool_WriteFile(paths[0], file)) return fail("cannot write " + paths[0]);
    return 0;
}

#include "mkfnt0/fnt0_write.h"

#include <cstring>

#include "gfx/glib2/gfont.h"
#include "tool_support.h"

namespace {

constexpr size_t kHeaderSize = 32;

}  // namespace

std::string fnt0_Write(const GFont& font, uint32_t referenceWidth, std::vector<uint8_t>* out) {
    out->clear();
    if (referenceWidth == 0) return "a reference width of 0";
    if (font.pageCount < 0 || font.pageCount > kGFontMaxPages)
        return "a page count of " + std::to_string(font.pageCount);
    for (int32_t i = 0; i < font.pageCount; ++i)
        if (font.pagePixels[i] == nullptr) return "no pixels kept of page " + std::to_string(i);
    out->reserve(kHeaderSize + sizeof font.glyphs + size_t(font.pageCount) * kGFontPagePixels * 4);
    const uint8_t magic[4] = {'F', 'N', 'T', '0'};
    out->insert(out->end(), magic, magic + 4);
    tool_AppendWord(out, referenceWidth);
    tool_AppendWord(out, static_cast<uint32_t>(font.pageCount));
    tool_AppendWord(out, static_cast<uint32_t>(font.spacing));
    out->resize(kHeaderSize, 0);
    for (const FontGlyph& g : font.glyphs) {
        tool_AppendWord(out, g.page);
        for (float v : {g.uLeft, g.vTop, g.uRight, g.vBottom}) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            tool_AppendWord(out, bits);
        }
    }
    for (int32_t i = 0; i < font.pageCount; ++i)
        for (uint32_t p = 0; p < kGFontPagePixels; ++p) tool_AppendWord(out, font.pagePixels[i][p]);
    return {};
}

/*
 * Packs a font into its file bytes: header, glyph table, then page pixels. The checks run before
 * the first byte is added, so a refused font leaves the output empty.
 */
#include "mkfnt0/fnt0_write.h"

#include <cstring>

#include "tool_support.h"

std::string fnt0_Write(const Fnt0Font& font, std::vector<uint8_t>* out) {
    out->clear();
    if (font.referenceWidth == 0) return "a reference width of 0";
    if (font.pageCount < 0 || font.pageCount > kFnt0MaxPages)
        return "a page count of " + std::to_string(font.pageCount);
    // Page pointers beyond pageCount are not looked at and may be null.
    for (int32_t i = 0; i < font.pageCount; ++i)
        if (font.pages[i] == nullptr) return "no pixels for page " + std::to_string(i);
    out->reserve(kFnt0PagesOffset + size_t(font.pageCount) * kFnt0PageBytes);
    // Every field little-endian, in the order of its record.
    out->insert(out->end(), kFnt0Magic, kFnt0Magic + sizeof kFnt0Magic);
    tool_AppendWord(out, font.referenceWidth);
    tool_AppendWord(out, static_cast<uint32_t>(font.pageCount));
    tool_AppendWord(out, static_cast<uint32_t>(font.spacing));
    // Fills the rest of the header with zeros, so the glyph table starts at the fixed header size.
    out->resize(kFnt0HeaderSize, 0);
    for (const Fnt0Glyph& g : font.glyphs) {
        tool_AppendWord(out, g.page);
        for (float v : {g.uLeft, g.vTop, g.uRight, g.vBottom}) {
            uint32_t bits;
            // Copies the float's bit pattern; a cast would convert its value to an integer.
            std::memcpy(&bits, &v, 4);
            tool_AppendWord(out, bits);
        }
    }
    for (int32_t i = 0; i < font.pageCount; ++i)
        for (uint32_t p = 0; p < kFnt0PagePixels; ++p) tool_AppendWord(out, font.pages[i][p]);
    return {};
}

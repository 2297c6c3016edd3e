// Wraps untrusted text (chat and messages arrive from other players) with
// the game's font records on the null executor: a font of one page whose
// glyph c is c % 16 pixels wide, at a scale, box, alignment, start offset
// and lines to skip taken from the input's first bytes. The wrapped box
// must give the text back as it was and answer 0 or a count of lines; the
// word wrap may only turn blanks into NULs, one fewer than the lines it
// answers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_ghw.h"
#include "gfx/font.h"
#include "gfx/glib2/gfont.h"

namespace {

constexpr size_t kParams = 6;
constexpr uint32_t kFileHeader = 32, kPages = 4512, kPageBytes = 256 * 256 * 4;

// Process lifetime: the font, made once.
struct FuzzFont {
    FontRecord record{};
    bool made = false;
};
FuzzFont fuzzFont;

FontRecord* font() {
    if (fuzzFont.made) return &fuzzFont.record;
    fuzzFont.made = true;
    std::vector<uint8_t> file(kPages + kPageBytes, 0xFF);
    const uint32_t header[4] = {0x30544E46, 800, 1, 1};  // "FNT0", scale 1, one page, spacing 1
    std::memcpy(file.data(), header, sizeof header);
    for (uint32_t c = 32; c < 256; ++c) {
        const uint32_t x = c % 16 * 16, y = (c - 32) / 16 * 16;
        const FontGlyph g{0, x / 256.0f, y / 256.0f, (x + c % 16) / 256.0f, (y + 16) / 256.0f};
        std::memcpy(&file[kFileHeader + (c - 32) * sizeof g], &g, sizeof g);
    }
    fuzzFont.record = FontRecord{GFont::Create(), 1.0f, 1.0f};
    fuzz_Check(fuzzFont.record.font != nullptr &&
               fuzzFont.record.font->InitFromMemory(file.data(), static_cast<uint32_t>(file.size())) == 0);
    return &fuzzFont.record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kParams || size > 1024) return 0;
    fuzz_OpenGraphicsLayer();
    FontRecord* record = font();
    record->scaleX = static_cast<float>(data[0] + 1) / 64.0f;  // 1/64 to 4
    record->scaleY = static_cast<float>(data[1]) / 32.0f;
    const int32_t width = static_cast<int8_t>(data[2]) * 4;  // negative boxes too
    const int32_t height = data[3] % 64 * 4;
    const int32_t alignment = data[4] % 8;
    const int32_t skip = data[5] % 16 - 2;
    const char* original = reinterpret_cast<const char*>(data + kParams);
    const size_t length = strnlen(original, size - kParams);
    std::vector<char> text(original, original + length);
    text.push_back('\0');

    fuzz_Check(Ghw::BeginScene() == kGhwOk);
    const int32_t result =
        font_DrawWrapped(text.data(), record, 10, 20, 10 + width, 20 + height, alignment, 0x80FF8040, skip);
    Ghw::EndScene();
    fuzz_Check(result >= 0 && std::memcmp(text.data(), original, length) == 0 && text[length] == '\0');

    const int32_t lines = font_WordWrap(record, text.data(), width, height);
    fuzz_Check(lines >= 1);
    int32_t breaks = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == original[i]) continue;
        fuzz_Check(original[i] == ' ' && text[i] == '\0');
        ++breaks;
    }
    fuzz_Check(breaks == lines - 1);
    return 0;
}

// Reads untrusted bytes as a font file through the graphics layer on the
// null executor, then measures and draws every code, line by line, left,
// centred and right-aligned, with a tab width taken from the input: a file
// is refused with nothing made, or gives one texture and one material a
// page, and releasing the pages leaves none behind.
#include <cstddef>
#include <cstdint>

#include "fuzz_ghw.h"
#include "gfx/glib2/gfont.h"

namespace {

// Process lifetime: a text of the codes 1 to 255 in lines, each ending
// after a code c with c % 16 = 15.
struct FuzzText {
    char text[256 + 17];
    bool made = false;
};
FuzzText fuzzText;

const char* allCodes() {
    if (fuzzText.made) return fuzzText.text;
    fuzzText.made = true;
    size_t n = 0;
    for (uint32_t c = 1; c < 256; ++c) {
        fuzzText.text[n++] = static_cast<char>(c);
        if (c % 16 == 15) fuzzText.text[n++] = '\n';
    }
    fuzzText.text[n] = '\0';
    return fuzzText.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    fuzz_OpenGraphicsLayer();
    const char* text = allCodes();
    const uint32_t textures = GObject::LiveCount(kGTexture);
    const uint32_t materials = GObject::LiveCount(kGMaterial);
    GFont* font = GFont::Create();
    fuzz_Check(font != nullptr);
    if (font->InitFromMemory(data, static_cast<uint32_t>(size)) != kGhwOk) {
        fuzz_Check(font->pageCount == 0 && GObject::LiveCount(kGTexture) == textures &&
                   GObject::LiveCount(kGMaterial) == materials);
        GFont::Release(font);
        return 0;
    }
    const auto pages = static_cast<uint32_t>(font->pageCount);
    fuzz_Check(pages <= 16 && GObject::LiveCount(kGTexture) == textures + pages &&
               GObject::LiveCount(kGMaterial) == materials + pages);
    // Byte 16 is not part of the format: here it chooses the tab width.
    font->SetTabWidth(data[16]);
    for (uint32_t c = 0; c < 257; ++c) {
        GFontSize s{};
        const int32_t result = font->GetCharSize(c, &s);
        const bool control = c < 32 && !(c == 9);
        fuzz_Check(result == (control || c > 255 ? kGhwFailed : kGhwOk));
        const char one[2] = {static_cast<char>(c), 0};
        fuzz_Check(font->GetTextSize(one, &s) == kGhwOk);
    }
    GFontSize s{};
    fuzz_Check(font->GetTextSize(text, &s) == kGhwOk);
    fuzz_Check(Ghw::BeginScene() == kGhwOk);
    for (const uint32_t flags : {uint32_t{0}, uint32_t{GFONT_CENTRE}, uint32_t{GFONT_RIGHT | GFONT_DEPTHTEST}})
        fuzz_Check(font->DrawText(3.0f, 5.0f, 0xFFFFFFFF, text, 1.0f, 2.0f, flags, 0.5f) == kGhwOk);
    Ghw::EndScene();
    fuzz_Check(font->ReleasePages() == kGhwOk);
    fuzz_Check(GObject::LiveCount(kGTexture) == textures && GObject::LiveCount(kGMaterial) == materials);
    GFont::Release(font);
    return 0;
}

// The four overlay fonts, chosen by the canvas width.
#include <cstdint>

#include "gfx/font.h"
#include "mission/overlay.h"

namespace {

// Reloads the four overlay fonts for a canvas width, scaling each in 16.16 from the base width of
// its class.
constexpr int32_t kDisplayBase = 800;

// (width << 16) / base in 64 bits, kept inside the 32-bit scale.
uint32_t font_Scale(int32_t width, int32_t base) {
    // Negative widths count as 0. The shift needs 64 bits, since widths from 32768 on would
    // overflow 32. Example: 1280 over base 1024 gives 81920, a scale of 1.25.
    const int64_t w = width > 0 ? width : 0;
    const int64_t scale = (w << 16) / base;
    return scale > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(scale);
}

}  // namespace

OverlayFontClass font_ClassForWidth(int32_t width) {
    if (width <= 640) return {"Arial12b.fnt", "Arial14n.fnt", 640};
    if (width < 1024) return {"Arial14b.fnt", "Arial14n.fnt", 800};
    return {"Arial16b.fnt", "Arial16n.fnt", 1024};
}

void font_LoadForWidth(int32_t width) {
    // The records are reused, so their old fonts are released before loading.
    for (FontRecord& f : game_Fonts) font_Free(&f);
    const OverlayFontClass c = font_ClassForWidth(width);
    font_Load(c.bold, &game_Fonts[0], font_Scale(width, c.base));
    font_Load(c.normal, &game_Fonts[1], font_Scale(width, c.base));
    font_Load("Impac22b.fnt", &game_Fonts[2], font_Scale(width, kDisplayBase));
    font_Load("Impac38b.fnt", &game_Fonts[3], font_Scale(width, kDisplayBase));
}

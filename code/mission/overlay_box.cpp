// The standard framed box "stdbox" with its title in the top edge.
#include <algorithm>
#include <cstdint>

#include "gfx/font.h"
#include "gfx/texbox.h"
#include "hud/canvas.h"
#include "mission/overlay.h"

namespace {

// Draws the "stdbox" frame and its title for two public variants, which differ only in the
// BoxStyle they pass and in whether the caller chooses the alpha. Corners arrive in virtual units
// and are converted to canvas pixels before the box is drawn, then the title goes on top.
constexpr float kBoxScalePerPixel = 0.000625f;  // 1.0 at a width of 1600
constexpr uint32_t kTitleColour = 0xFFFFFFFF;
constexpr uint32_t kShadowColour = 0xFF000000;

struct BoxStyle {
    int32_t titleX;  // from x0, virtual units
    int32_t gapCut;  // of the title gap, in box-scale units
    bool shadow;
};

void stdbox_DrawStyled(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* title,
                       int32_t alpha, const BoxStyle& style) {
    const TextureBox* box = texbox_FindByName("stdbox");
    const float scale = static_cast<float>(canvas->width) * kBoxScalePerPixel;
    // Taken before the conversions below, which overwrite x0 and y0 in place.
    int32_t tx = x0 + style.titleX, ty = y0 + 2;
    canvas_VirtualToScreen(canvas, &x0, &y0);
    canvas_VirtualToScreen(canvas, &x1, &y1);
    canvas_VirtualToScreen(canvas, &tx, &ty);
    const FontRecord* font = &game_Fonts[1];
    int32_t gap = 0;
    const bool titled = title != nullptr && title[0] != '\0';
    if (titled) {
        gap = font_TextWidth(title, font) + 2;
        // The cut shrinks with the box: at width 1600 a 100 pixel title gives 102 - 12 = 90 with
        // shadow style. A gap no larger than the cut stays whole, so it never reaches zero.
        const int32_t cut = static_cast<int32_t>(scale * static_cast<float>(style.gapCut));
        if (gap > cut) gap -= cut;
    }
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    // Corners may come in either order, but the title still hangs from the first one given. Alpha
    // fades the box only.
    texbox_Draw(box, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), gap, scale, a);
    if (!titled) return;
    if (style.shadow) font_DrawLeft(font, tx + 1, ty + 1, title, kShadowColour, 0);
    font_DrawLeft(font, tx, ty, title, kTitleColour, 0);
}

}  // namespace

void stdbox_DrawEx(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* title,
                   int32_t alpha) {
    stdbox_DrawStyled(canvas, x0, y0, x1, y1, title, alpha, BoxStyle{15, 12, true});
}

void stdbox_DrawOpaque(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* title) {
    stdbox_DrawStyled(canvas, x0, y0, x1, y1, title, 255, BoxStyle{20, 24, false});
}

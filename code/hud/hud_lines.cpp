// The HUD's chat and game-message lines: the three newest wrapped lines of
// each display channel, downward from their places, chat lines fading out
// over their last 186 steps.
#include "gfx/font.h"
#include "hud/hud.h"
#include "runtime/game/msgline.h"

namespace {

constexpr uint32_t kChatFadeSteps = 186;
constexpr int32_t kShownLines = 3;
constexpr uint8_t kFontNoShadow = 1;

// The newest line lowest: lines 2, 1 and 0 from the place down.
void drawChannel(const MessageLine* lines, HudPoint place, bool fade, int32_t rowStep) {
    int32_t x = place.x, y = place.y;
    canvas_VirtualToScreen(&canvas_Main, &x, &y);
    for (int32_t i = kShownLines - 1; i >= 0; --i, y += rowStep) {
        const MessageLine& line = lines[i];
        if (line.text[0] == '\0') continue;
        uint32_t colour = line.colour;
        if (fade) {
            const uint32_t alpha = line.timer * 255 / kChatFadeSteps;
            colour = (colour & 0x00FFFFFFu) | (alpha > 255 ? 255u : alpha) << 24;
        }
        font_DrawLeftAlpha(&game_Fonts[0], x, y, line.text, colour, kFontNoShadow);
    }
}

}  // namespace

void hud_DrawMessageLines() {
    const MessageLine* chat = msg_Channels[MSG_CHAT_DISPLAY];
    const MessageLine* messages = msg_Channels[MSG_MESSAGE_DISPLAY];
    if (chat[0].timer == 0 && messages[0].timer == 0) return;
    const int32_t rowStep = canvas_Main.width * 12 / 640;
    drawChannel(chat, hud_TextPlaces.chat, true, rowStep);
    drawChannel(messages, hud_TextPlaces.system, false, rowStep);
}

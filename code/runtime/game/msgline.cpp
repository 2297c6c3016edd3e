// Message lines: the log channels hold each text whole, the display
// channels its word-wrapped pieces, continuation pieces indented by two
// blanks, every piece of a message with the same display timer.
#include "runtime/game/msgline.h"

#include <algorithm>
#include <cstring>

#include "gfx/font.h"
#include "hud/hud.h"

MessageLine msg_Channels[kMessageChannels][kMessageLines];

namespace {

constexpr size_t kLineChars = kMessageLineSize - 1;
constexpr const char* kIndent = "  ";
constexpr size_t kIndentChars = 2;
// The edge table's entries of each display channel's area: right, left.
constexpr int32_t kChatRightEdge = 2, kChatLeftEdge = 1;
constexpr int32_t kMessageRightEdge = 4, kMessageLeftEdge = 3;
// The wrapped copy of a text: longer texts are cut to it.
constexpr size_t kWrapSize = 512;

// Process lifetime: the work copy that the wrap breaks into pieces.
struct {
    char text[kWrapSize];
} g_wrap;

void line_Set(MessageLine* line, const char* prefix, size_t prefixChars, const char* text, size_t chars,
              uint32_t colour, uint32_t timer) {
    *line = MessageLine{};
    std::memcpy(line->text, prefix, prefixChars);
    std::memcpy(line->text + prefixChars, text, std::min(chars, kLineChars - prefixChars));
    line->colour = colour;
    line->timer = timer;
}

void log_Add(MessageLine* channel, const char* text, uint32_t colour) {
    std::memmove(&channel[1], &channel[0], sizeof(MessageLine) * (kMessageLines - 1));
    line_Set(&channel[0], "", 0, text, strnlen(text, kLineChars), colour, kMessageTimer);
}

int32_t area_Width(int32_t rightEdge, int32_t leftEdge) {
    int32_t right = 0, left = 0, unused = 0;
    overlay_GetAreaEdge(rightEdge, &right, &unused);
    overlay_GetAreaEdge(leftEdge, &left, &unused);
    const int64_t width = static_cast<int64_t>(right) - (static_cast<int64_t>(left) - 4);
    return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

void display_Add(MessageLine* channel, int32_t width, const char* text, uint32_t colour) {
    const size_t length = strnlen(text, kWrapSize - 1);
    std::memcpy(g_wrap.text, text, length);
    g_wrap.text[length] = '\0';
    // A record without a font wraps nothing: the message is one line.
    const int32_t lines = std::clamp(font_WordWrap(&game_Fonts[0], g_wrap.text, width, 0), 1, kMessageLines);
    std::memmove(&channel[lines], &channel[0], sizeof(MessageLine) * (kMessageLines - lines));
    for (int32_t i = 0; i < lines; ++i) channel[i] = MessageLine{};
    const uint32_t timer = std::max(kMessageTimer, channel[1].timer + kMessageTimerStep);
    const char* piece = g_wrap.text;
    const char* end = g_wrap.text + length;
    for (int32_t k = 0; k < lines; ++k) {
        const size_t chars = piece < end ? strnlen(piece, static_cast<size_t>(end - piece)) : 0;
        const bool continued = k > 0;
        line_Set(&channel[lines - 1 - k], kIndent, continued ? kIndentChars : 0, piece < end ? piece : "",
                 chars, colour, timer);
        if (piece < end) piece += chars + 1;
    }
}

void message_Add(MessageChannel log, MessageChannel display, int32_t rightEdge, int32_t leftEdge,
                 const char* text, uint32_t colour) {
    if (text == nullptr) text = "";
    log_Add(msg_Channels[log], text, colour);
    display_Add(msg_Channels[display], area_Width(rightEdge, leftEdge), text, colour);
}

}  // namespace

void msg_AddChatLine(const char* text, uint32_t colour) {
    message_Add(MSG_CHAT_LOG, MSG_CHAT_DISPLAY, kChatRightEdge, kChatLeftEdge, text, colour);
}

void msg_AddMessageLine(const char* text, uint32_t colour) {
    message_Add(MSG_MESSAGE_LOG, MSG_MESSAGE_DISPLAY, kMessageRightEdge, kMessageLeftEdge, text, colour);
}

void msg_AgeLines() {
    for (auto& channel : msg_Channels) {
        for (MessageLine& line : channel) {
            if (line.timer > 0) --line.timer;
        }
    }
}

void msg_ClearAll() {
    for (auto& channel : msg_Channels) {
        for (MessageLine& line : channel) line = MessageLine{};
    }
}

void msg_Reset() {
    msg_ClearAll();
    g_wrap = {};
}

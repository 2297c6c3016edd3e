// Message lines: every text the game shows as a line on the screen goes
// whole into one of two logs of 40 lines (chat, game messages), and word
// wrapped to its area's width into a display channel whose lines fade out
// after about fifteen seconds. The HUD and the overlays draw them. Fixed
// arrays, main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kMessageLineSize = 120;
constexpr int32_t kMessageLines = 40;
constexpr uint32_t kMessageTimer = 930;      // frames a single line stays
constexpr uint32_t kMessageTimerStep = 186;  // a burst's next line stays this much longer

struct MessageLine {
    char text[kMessageLineSize];  // zero-terminated
    uint32_t colour;              // the caller's colour; 0xFFFFFFFF the drawer's default
    uint32_t timer;               // frames left before the line has faded; counted down to 0
};

// Line 0 is the newest.
enum MessageChannel { MSG_CHAT_LOG = 0, MSG_MESSAGE_LOG = 1, MSG_CHAT_DISPLAY = 2, MSG_MESSAGE_DISPLAY = 3 };
constexpr int32_t kMessageChannels = 4;

// Mission lifetime: the four channels, cleared at every mission start.
extern MessageLine msg_Channels[kMessageChannels][kMessageLines];

// A chat line (channels 0 and 2) and a game message (channels 1 and 3).
void msg_AddChatLine(const char* text, uint32_t colour);
void msg_AddMessageLine(const char* text, uint32_t colour);
// Every line's timer down by one, not below 0: once a game frame.
void msg_AgeLines();
void msg_ClearAll();
// Back to the values at program start: every line, and the wrap's work copy.
void msg_Reset();

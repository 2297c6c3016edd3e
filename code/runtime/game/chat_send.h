// Chat sending: the chat line's callbacks that send the entered text to the
// other players, after a filter that keeps the same text from going out
// again within about twenty seconds. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kChatRecentLines = 16;
constexpr int32_t kChatRecentSize = 64;
constexpr int32_t kChatCompareChars = 59;     // what the filter compares and keeps of a text
constexpr uint32_t kChatRepeatFrames = 1281;  // client_FrameCount frames before a text may go again

struct ChatRecentLine {
    uint32_t time;  // client_FrameCount when it was sent
    char text[kChatRecentSize];
};

// Mission lifetime: the texts sent lately, oldest first.
extern ChatRecentLine chat_RecentLines[kChatRecentLines];
void chat_ClearRecentLines();
// Back to the values at program start: the texts sent lately, and the line
// that goes out.
void chat_ResetSend();

// Nothing for none or an empty text; a text sent lately is only shown here.
// All and team go to every player and to the player's side; red and blue
// to one side, sent from a dedicated host only.
void chat_SendTeam(const char* text);
void chat_SendAll(const char* text);
void chat_SendRed(const char* text);
void chat_SendBlue(const char* text);
// 0 when the same text (its first 59 characters, case counts) was sent less
// than 1281 frames ago; otherwise it is remembered as sent now and 1.
int32_t chat_CheckRepeat(const char* text);

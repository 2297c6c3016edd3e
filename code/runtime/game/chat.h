// The chat line: the one text line a mission can have open, for chat, the
// typed command prompt and any part that needs a short text from the
// player. While it is open it takes every key press of the key ring instead
// of the bindings, until Enter hands the text to its callback or Escape
// hands none. It keeps the last five different lines entered and the last
// line, and recalls them and the player's ten macros. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kChatTextSize = 100;  // 99 characters and the terminator
constexpr int32_t kChatHistoryLines = 5;
constexpr int32_t kChatPromptLength = 60;  // the chat and command prompts' limit

// Called once as the line closes: with the text on Enter, none on Escape.
using ChatCallback = void (*)(const char* text);

// Process lifetime, the line: 0 closed, 1 open for entry; the prompt shown
// before the text; the text; the longest text typing may give; the
// callback; the last line entered; the last five different lines entered,
// newest first; the history line recalled last (-1 after a reset).
extern int32_t chat_Mode;
extern char chat_Prompt[kChatTextSize];
extern char chat_Text[kChatTextSize];
extern int32_t chat_MaxLength;
extern ChatCallback chat_Callback;
extern char chat_LastLine[kChatTextSize];
extern char chat_History[kChatHistoryLines][kChatTextSize];
extern int32_t chat_HistoryIndex;
// Mission lifetime: the frame count (client_FrameCount) of the last chat
// message sent.
extern uint32_t chat_LastSendTime;
// Back to the values at program start.
void chat_Reset();

// Opens the line when there is a callback and a limit above 0 (cut to 99),
// with the prompt and the starting text, each cut to 99 characters.
void chat_SetText(const char* prompt, const char* text, ChatCallback callback, int32_t maxLength);
// The prompt and the text while the line is open, else none.
const char* chat_GetPrompt();
const char* chat_GetText();
int32_t chat_GetMode();
// One key press while the line is open: the typed character in the low
// byte of characterWord (0 for a key that types none), the virtual key in
// the low byte of event.
void chat_EditKey(uint32_t characterWord, uint32_t event);

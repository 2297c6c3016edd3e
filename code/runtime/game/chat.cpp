// The chat line editor.
#include "runtime/game/chat.h"

#include <cstring>

#include "frontend/frontend.h"
#include "runtime/ascii.h"

int32_t chat_Mode = 0;
char chat_Prompt[kChatTextSize];
char chat_Text[kChatTextSize];
int32_t chat_MaxLength = kChatTextSize;
ChatCallback chat_Callback = nullptr;
char chat_LastLine[kChatTextSize];
char chat_History[kChatHistoryLines][kChatTextSize];
int32_t chat_HistoryIndex = -1;
uint32_t chat_LastSendTime = 0;

namespace {

constexpr int32_t kTextChars = kChatTextSize - 1;
constexpr uint8_t kVkUp = 0x26;
constexpr uint8_t kVkDown = 0x28;
constexpr uint8_t kVkF1 = 0x70;
constexpr uint8_t kVkF10 = 0x79;
constexpr uint8_t kCharBackspace = 8;
constexpr uint8_t kCharEnter = 13;
constexpr uint8_t kCharEscape = 27;

// At most chars characters of text, and the terminator; none copies nothing.
void text_CopyBounded(char* out, const char* text, size_t chars) {
    const size_t n = text != nullptr ? strnlen(text, chars) : 0;
    // memmove lets text overlap out, so a caller may hand the pointer from chat_GetText back to
    // chat_SetText.
    if (n > 0) std::memmove(out, text, n);
    out[n] = '\0';
}

// Leaves chat_LastLine and chat_History alone, so the next line can still recall them, and calls
// no callback.
void line_Close() {
    chat_Mode = 0;
    chat_Callback = nullptr;
    chat_Prompt[0] = '\0';
    chat_Text[0] = '\0';
    chat_MaxLength = kChatTextSize;
    chat_HistoryIndex = -1;
}

void history_Add(const char* text) {
    // A line already kept, in whatever case, stays in its old place. A blank slot matches an empty
    // text, so Enter on an empty line adds nothing until all five slots are filled.
    for (const char* line : chat_History) {
        if (ascii_SameIgnoringCase(line, text)) return;
    }
    // Slots 0 to 3 move to 1 to 4 and the oldest line drops out, which frees slot 0.
    std::memmove(chat_History[1], chat_History[0], sizeof chat_History[0] * (kChatHistoryLines - 1));
    text_CopyBounded(chat_History[0], text, kTextChars);
}

void key_Recall(uint8_t vk) {
    if (vk == kVkUp) {
        text_CopyBounded(chat_Text, chat_LastLine, kTextChars);
    } else if (vk == kVkDown) {
        // From -1 the first Down gives 0, the newest line; further presses give 1, 2, 3, 4 and
        // then 0 again.
        chat_HistoryIndex = chat_HistoryIndex + 1 >= kChatHistoryLines ? 0 : chat_HistoryIndex + 1;
        text_CopyBounded(chat_Text, chat_History[chat_HistoryIndex], kTextChars);
    } else if (vk >= kVkF1 && vk <= kVkF10) {
        text_CopyBounded(chat_Text, game_ChatMacros[vk - kVkF1], kChatMacroSize - 1);
    }
}

}  // namespace

void chat_Reset() {
    line_Close();
    chat_LastLine[0] = '\0';
    for (char* line : chat_History) line[0] = '\0';
    chat_LastSendTime = 0;
}

void chat_SetText(const char* prompt, const char* text, ChatCallback callback, int32_t maxLength) {
    if (callback == nullptr || maxLength <= 0) return;
    chat_MaxLength = maxLength > kTextChars ? kTextChars : maxLength;
    text_CopyBounded(chat_Prompt, prompt, kTextChars);
    text_CopyBounded(chat_Text, text, kTextChars);
    chat_Callback = callback;
    chat_Mode = 1;
}

const char* chat_GetPrompt() { return chat_Mode != 0 ? chat_Prompt : nullptr; }
const char* chat_GetText() { return chat_Mode != 0 ? chat_Text : nullptr; }
int32_t chat_GetMode() { return chat_Mode; }

void chat_EditKey(uint32_t characterWord, uint32_t event) {
    if (chat_Mode != 1) return;
    const uint8_t c = static_cast<uint8_t>(characterWord);
    const size_t length = std::strlen(chat_Text);
    switch (c) {
        case 0:
            key_Recall(static_cast<uint8_t>(event));
            return;
        case kCharBackspace:
            if (length > 0) chat_Text[length - 1] = '\0';
            return;
        // chat_Mode goes to 0 first, so the callback already finds the line closed. It is given
        // chat_Text itself, so line_Close, which empties that buffer, has to come after it.
        case kCharEnter: {
            chat_Mode = 0;
            history_Add(chat_Text);
            text_CopyBounded(chat_LastLine, chat_Text, kTextChars);
            const ChatCallback callback = chat_Callback;
            if (callback != nullptr) callback(chat_Text);
            line_Close();
            return;
        }
        // Here the line still counts as open during the callback, and neither the history nor the
        // last line changes.
        case kCharEscape: {
            const ChatCallback callback = chat_Callback;
            if (callback != nullptr) callback(nullptr);
            line_Close();
            return;
        }
        default:
            // The limit binds typing only: a longer recalled text stays, but takes no more
            // characters until Backspace brings it below the limit. The second test keeps index 99
            // for the terminator even when chat_MaxLength is 100.
            if (static_cast<int64_t>(length) < chat_MaxLength && length < static_cast<size_t>(kTextChars)) {
                chat_Text[length] = static_cast<char>(c);
                chat_Text[length + 1] = '\0';
            }
            return;
    }
}

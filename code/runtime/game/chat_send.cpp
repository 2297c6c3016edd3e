// Chat sending: the repeat filter, and the chat message "%s: %s" (the local
// player's name, the text) with its channel tag, queued to the host.
#include "runtime/game/chat_send.h"

#include <cstdio>
#include <cstring>

#include "combat/combat.h"
#include "hud/hud.h"
#include "runtime/game/chat.h"
#include "runtime/game/msgline.h"
#include "session/session.h"
#include "world/world.h"

// Kept oldest first; the newest entry is in the last slot.
ChatRecentLine chat_RecentLines[kChatRecentLines];

namespace {

constexpr uint32_t kMessageChat = 11;
constexpr uint32_t kResendBase = 310000;
constexpr uint32_t kResendUnit = 1000;
// Channel tags of the chat message, and the HUD colours its local copy takes.
constexpr uint8_t kTagAll = 1, kTagTeam = 2, kTagRed = 4, kTagBlue = 5;
constexpr int32_t kTeamColour = 2, kOtherColour = 3;
constexpr size_t kChatLineSize = 256;

// Process lifetime: the line that goes out.
struct {
    char line[kChatLineSize];
} g_send;

// A rate of 10 gives 310000 / 10000 = 31, and a rate above 310 gives 0. The product is taken in 64
// bits so that a large rate cannot wrap it.
int32_t chat_Resend() {
    if (mp_SessionRate == 0) return 0;
    return static_cast<int32_t>(kResendBase / (static_cast<uint64_t>(kResendUnit) * mp_SessionRate));
}

// sendHere: the message goes out from this machine.
void chat_Send(const char* text, uint8_t tag, int32_t colourIndex, bool sendHere) {
    if (text == nullptr || text[0] == '\0') return;
    // A line repeated too soon is shown here and not queued. The check also records a new line, so
    // it runs even when sendHere is false.
    if (chat_CheckRepeat(text) == 0) {
        msg_AddChatLine(text, overlay_HudColours[colourIndex]);
        return;
    }
    if (!sendHere) return;
    const char* name = player_LocalObject != nullptr ? player_LocalObject->name : "";
    // sizeof looks only at the type, so a null player_LocalObject is not read. The precision stops
    // the name at its field's size, and the whole line is cut to 255 characters.
    std::snprintf(g_send.line, sizeof g_send.line, "%.*s: %s",
                  static_cast<int>(sizeof player_LocalObject->name), name, text);
    const uint32_t length =
        net_WriteTagString(client_MessageBuffer, kClientMessageBufferSize, tag, g_send.line);
    client_QueueMessage(kMessageChat, 1, chat_Resend(), client_MessageBuffer, length);
    chat_LastSendTime = client_FrameCount;
}

bool host_Dedicated() { return mp_LocalOutput == 0; }

}  // namespace

void chat_ClearRecentLines() {
    for (ChatRecentLine& r : chat_RecentLines) r = ChatRecentLine{};
}

void chat_ResetSend() {
    chat_ClearRecentLines();
    g_send = {};
}

int32_t chat_CheckRepeat(const char* text) {
    const uint32_t now = client_FrameCount;
    char cut[kChatRecentSize] = {};
    // Only the first kChatCompareChars characters count, so lines that differ later are the same
    // line here.
    std::memcpy(cut, text, strnlen(text, kChatCompareChars));
    int32_t found = -1;
    for (int32_t i = 0; i < kChatRecentLines && found < 0; ++i) {
        if (std::strcmp(chat_RecentLines[i].text, cut) == 0) found = i;
    }
    // Unsigned subtraction stays right when the frame count wraps. A refused repeat leaves the
    // stored time alone, so the wait runs from the last accepted one.
    if (found >= 0 && now - chat_RecentLines[found].time < kChatRepeatFrames) return 0;
    // A known line gives up its old slot, an unknown one pushes out slot 0. The entries after it
    // move down one, which keeps them in order of time.
    const int32_t leaving = found >= 0 ? found : 0;
    std::memmove(&chat_RecentLines[leaving], &chat_RecentLines[leaving + 1],
                 sizeof(ChatRecentLine) * (kChatRecentLines - 1 - leaving));
    ChatRecentLine& newest = chat_RecentLines[kChatRecentLines - 1];
    newest.time = now;
    std::memcpy(newest.text, cut, sizeof newest.text);
    return 1;
}

void chat_SendTeam(const char* text) { chat_Send(text, kTagTeam, kTeamColour, true); }
void chat_SendAll(const char* text) { chat_Send(text, kTagAll, kOtherColour, true); }
// Queued only where mp_LocalOutput is 0; elsewhere a new line is just recorded by the repeat
// check.
void chat_SendRed(const char* text) { chat_Send(text, kTagRed, kOtherColour, host_Dedicated()); }
void chat_SendBlue(const char* text) { chat_Send(text, kTagBlue, kOtherColour, host_Dedicated()); }

// The chat line editor: opening, typing, recalling and closing, and the
// road of scripted key events through the window procedure and the key ring
// into the editor and on to the network.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input_support.h"
#include "testkit/sdl_inject.h"

namespace {

constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkF1 = 0x70;
constexpr uint32_t kVkF10 = 0x79;
constexpr int kScanT = 23;
constexpr int kScanH = 11;
constexpr int kScanI = 12;

// Test lifetime: what the callback was given, in order ("<none>" for none).
std::vector<std::string> s_closed;
void chat_Closed(const char* text) { s_closed.push_back(text != nullptr ? text : "<none>"); }

void type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c)
        chat_EditKey(static_cast<uint8_t>(*c), static_cast<uint8_t>(*c));
}
void key(uint32_t vk) { chat_EditKey(0, vk); }
void enter(const char* text) {
    chat_SetText("> ", nullptr, chat_Closed, 60);
    type(text);
    chat_EditKey(13, 0x0D);
}

std::vector<std::string> history() { return {chat_History, chat_History + kChatHistoryLines}; }

}  // namespace

class ChatLine : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        s_closed.clear();
    }
};

TEST_F(ChatLine, OpensOnlyWithACallbackAndALimit) {
    chat_SetText("p", "t", nullptr, 10);
    EXPECT_EQ(chat_GetMode(), 0);
    chat_SetText("p", "t", chat_Closed, 0);
    EXPECT_EQ(chat_GetMode(), 0);
    EXPECT_EQ(chat_GetPrompt(), nullptr);
    EXPECT_EQ(chat_GetText(), nullptr);
    chat_SetText("Name: ", "alpha", chat_Closed, 500);
    EXPECT_EQ(chat_GetMode(), 1);
    EXPECT_STREQ(chat_GetPrompt(), "Name: ");
    EXPECT_STREQ(chat_GetText(), "alpha");
    EXPECT_EQ(chat_MaxLength, 99);
    // Texts too long for the buffers are cut to 99 characters.
    const std::string longText(300, 'x');
    chat_SetText(longText.c_str(), longText.c_str(), chat_Closed, 10);
    EXPECT_EQ(std::strlen(chat_GetPrompt()), 99u);
    EXPECT_EQ(std::strlen(chat_GetText()), 99u);
}

TEST_F(ChatLine, TypingStopsAtTheLimitButRecalledTextsComeWhole) {
    std::snprintf(game_ChatMacros[0], kChatMacroSize, "%s", std::string(39, 'm').c_str());
    std::snprintf(game_ChatMacros[9], kChatMacroSize, "last macro");
    chat_SetText("Waypoint: ", nullptr, chat_Closed, 16);
    type("abcdefghijklmnopq");  // 17 characters
    EXPECT_STREQ(chat_GetText(), "abcdefghijklmnop");
    key(kVkF1);
    EXPECT_EQ(chat_GetText(), std::string(39, 'm'));
    key(kVkF10);
    EXPECT_STREQ(chat_GetText(), "last macro");
    // A macro that lost its terminator is still cut to its field.
    std::memset(game_ChatMacros[1], 'z', kChatMacroSize);
    key(kVkF1 + 1);
    EXPECT_EQ(chat_GetText(), std::string(39, 'z'));
    // Keys that type nothing and recall nothing change nothing.
    key(0x25);
    EXPECT_EQ(chat_GetText(), std::string(39, 'z'));
}

TEST_F(ChatLine, BackspaceRemovesTheLastCharacterAndNothingOfAnEmptyText) {
    chat_SetText("", "ab", chat_Closed, 10);
    chat_EditKey(8, 0x08);
    EXPECT_STREQ(chat_GetText(), "a");
    chat_EditKey(8, 0x08);
    chat_EditKey(8, 0x08);
    EXPECT_STREQ(chat_GetText(), "");
    EXPECT_EQ(chat_GetMode(), 1);
}

TEST_F(ChatLine, EnterKeepsDifferentLinesInTheHistoryNewestFirst) {
    for (const char* line : {"one", "two", "ONE", "three", "", "four", "five", "six", ""}) enter(line);
    EXPECT_EQ(s_closed,
              (std::vector<std::string>{"one", "two", "ONE", "three", "", "four", "five", "six", ""}));
    // "ONE" is "one" ignoring case, and the first empty line found an empty
    // history line; the last one did not.
    EXPECT_EQ(history(), (std::vector<std::string>{"", "six", "five", "four", "three"}));
    EXPECT_STREQ(chat_LastLine, "");
    // After Enter the line is reset.
    EXPECT_EQ(chat_GetMode(), 0);
    EXPECT_EQ(chat_Callback, nullptr);
    EXPECT_EQ(chat_MaxLength, 100);
    EXPECT_EQ(chat_HistoryIndex, -1);
}

TEST_F(ChatLine, UpRecallsTheLastLineAndDownCyclesTheHistory) {
    for (const char* line : {"a", "b", "c", "d", "e"}) enter(line);
    chat_SetText("", nullptr, chat_Closed, 60);
    key(kVkUp);
    EXPECT_STREQ(chat_GetText(), "e");
    std::string seen;
    for (int i = 0; i < 7; ++i) {
        key(kVkDown);
        seen += chat_GetText();
    }
    EXPECT_EQ(seen, "edcbaed");
    // Enter resets the index: the next Down starts at line 0 again.
    chat_EditKey(13, 0x0D);
    chat_SetText("", nullptr, chat_Closed, 60);
    key(kVkDown);
    EXPECT_STREQ(chat_GetText(), "e");  // "d" entered again went nowhere: the history is as it was
    EXPECT_EQ(chat_HistoryIndex, 0);
}

TEST_F(ChatLine, EscapeClosesWithNoTextAndKeepsTheHistory) {
    enter("kept");
    chat_SetText("Say: ", "typed", chat_Closed, 60);
    chat_EditKey(27, 0x1B);
    EXPECT_EQ(s_closed.back(), "<none>");
    EXPECT_EQ(chat_GetMode(), 0);
    EXPECT_STREQ(chat_Prompt, "");
    EXPECT_STREQ(chat_Text, "");
    EXPECT_STREQ(chat_LastLine, "kept");
    EXPECT_STREQ(chat_History[0], "kept");
    // A closed line takes no keys.
    chat_EditKey('x', 'X');
    EXPECT_STREQ(chat_Text, "");
}

// The player presses T (chat to all), types "hi" and presses Enter: the
// keys come through SDL, the window procedure and the key ring, the line
// takes them, and the message goes out as chat.
TEST_F(ChatLine, KeysFromTheWindowReachTheLineAndTheMessageGoesOut) {
    dispatch_Tail().takes = 0;
    std::snprintf(player.name, sizeof player.name, "Kite");
    client_FrameCount = 50;
    inject::Press(kScanT);
    frame();
    ASSERT_EQ(chat_GetMode(), 1);
    ASSERT_EQ(chat_Callback, &chat_SendAll);
    inject::Key(sc::LShift, true);
    inject::Key(kScanH, true);  // with Shift
    inject::Text("H");
    inject::Key(kScanH, false);
    inject::Key(sc::LShift, false);
    inject::Press(kScanI);
    inject::Text("i");
    inject::Press(sc::Backspace);
    inject::Press(kScanI);
    inject::Text("i");
    frame();
    EXPECT_STREQ(chat_GetText(), "Hi");
    inject::Press(sc::Return);
    // The line took Enter: no fire command. Shift, released after its press
    // was read, gives its release binding.
    EXPECT_EQ(frame(), (std::vector<Dispatched>{{176, 0, 0, 0, 0}}));
    EXPECT_EQ(chat_GetMode(), 0);
    EXPECT_STREQ(chat_LastLine, "Hi");
    const SessionFakeMessage& m = session_FakeCalls.last;
    EXPECT_EQ(m.id, 11u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.bytes), m.length),
              std::string("\x01Kite: Hi\0", 10));
    EXPECT_EQ(chat_LastSendTime, client_FrameCount);
}

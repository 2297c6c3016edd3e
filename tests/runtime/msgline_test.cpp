// The message lines, wrapped by a real font whose glyphs all advance the
// same, and chat sending with its repeat filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfx/glib2/gfont.h"
#include "input_support.h"
#include "testkit/fnt0_file.h"

namespace {

// The test's font: every glyph 10 units wide and no pages, so that the
// wrap measures as the game's font layer does without a device.
constexpr int32_t kGlyph = 10;

const MessageLine* channel(MessageChannel c) { return msg_Channels[c]; }

std::vector<std::string> texts(MessageChannel c, int32_t count) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < count; ++i) v.emplace_back(channel(c)[i].text);
    return v;
}

std::vector<uint32_t> timers(MessageChannel c, int32_t count) {
    std::vector<uint32_t> v;
    for (int32_t i = 0; i < count; ++i) v.push_back(channel(c)[i].timer);
    return v;
}

}  // namespace

class MessageLines : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Fnt0Spec spec;
        spec.pages = 0;
        spec.width = kGlyph;
        const std::vector<uint8_t> file = fnt0_Make(spec);
        game_Fonts[0] = FontRecord{GFont::Create(), 1.0f, 1.0f};
        ASSERT_EQ(game_Fonts[0].font->InitFromMemory(file.data(), uint32_t(file.size())), 0);
        // The message area is 300 units wide, the chat area 200.
        hud_Fake.areaEdges[1] = 100;
        hud_Fake.areaEdges[2] = 296;
        hud_Fake.areaEdges[3] = 20;
        hud_Fake.areaEdges[4] = 316;
    }
    void TearDown() override {
        font_Free(&game_Fonts[0]);
        InputTest::TearDown();
    }
    static std::string lastSent() {
        const SessionFakeMessage& m = session_FakeCalls.last;
        return std::string(reinterpret_cast<const char*>(m.bytes), m.length);
    }
};

TEST_F(MessageLines, TheFortyFirstLineDropsTheOldestFromTheLogAndTheDisplay) {
    for (int i = 0; i <= kMessageLines; ++i) msg_AddMessageLine(("line " + std::to_string(i)).c_str(), 0x123);
    EXPECT_STREQ(channel(MSG_MESSAGE_LOG)[0].text, "line 40");
    EXPECT_STREQ(channel(MSG_MESSAGE_LOG)[kMessageLines - 1].text, "line 1");
    EXPECT_STREQ(channel(MSG_MESSAGE_DISPLAY)[0].text, "line 40");
    EXPECT_STREQ(channel(MSG_MESSAGE_DISPLAY)[kMessageLines - 1].text, "line 1");
    EXPECT_EQ(channel(MSG_MESSAGE_LOG)[0].colour, 0x123u);
    // The chat channels are untouched.
    EXPECT_STREQ(channel(MSG_CHAT_LOG)[0].text, "");
}

TEST_F(MessageLines, EachChannelWrapsAtTheWidthOfItsArea) {
    // 270 units: one line of the 300-unit message area, two of the 200-unit chat area.
    const char* text = "xxxxxxxxxxxxxxxxx yyyyyyyyy";
    msg_AddMessageLine(text, 0);
    msg_AddChatLine(text, 0);
    EXPECT_EQ(texts(MSG_MESSAGE_DISPLAY, 2), (std::vector<std::string>{text, ""}));
    EXPECT_EQ(texts(MSG_CHAT_DISPLAY, 3), (std::vector<std::string>{"  yyyyyyyyy", "xxxxxxxxxxxxxxxxx", ""}));
}

TEST_F(MessageLines, ALongTextIsStoredAsItsFirst119Characters) {
    std::string text(200, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    msg_AddChatLine(text.c_str(), 1);
    EXPECT_EQ(std::string(channel(MSG_CHAT_LOG)[0].text), text.substr(0, 119));
    // One word with no blank stays one line, cut to the field as well.
    EXPECT_EQ(std::string(channel(MSG_CHAT_DISPLAY)[0].text), text.substr(0, 119));
    EXPECT_STREQ(channel(MSG_CHAT_DISPLAY)[1].text, "");
}

TEST_F(MessageLines, LinesOfOneFrameLeaveOneAfterAnother) {
    msg_AddChatLine("first", 0);
    msg_AddChatLine("second", 0);
    msg_AddChatLine("third", 0);
    EXPECT_EQ(timers(MSG_CHAT_DISPLAY, 3), (std::vector<uint32_t>{1302, 1116, 930}));
    EXPECT_EQ(timers(MSG_CHAT_LOG, 3), (std::vector<uint32_t>{930, 930, 930}));
    // Ageing counts every channel down, not below 0.
    for (int i = 0; i < 1000; ++i) msg_AgeLines();
    EXPECT_EQ(timers(MSG_CHAT_DISPLAY, 4), (std::vector<uint32_t>{302, 116, 0, 0}));
    EXPECT_EQ(channel(MSG_CHAT_LOG)[0].timer, 0u);
    // A later line starts from 930 again once the others have run down far enough.
    msg_AddChatLine("fourth", 0);
    EXPECT_EQ(channel(MSG_CHAT_DISPLAY)[0].timer, 930u);
}

TEST_F(MessageLines, AWrappedMessageIndentsItsFurtherLinesAndEveryLineIsShown) {
    msg_AddChatLine("before", 0);
    // 200 units hold 18 glyphs on the first line and 16 on the others.
    msg_AddChatLine("the quick brown fox jumps over the lazy dog again", 0x77);
    EXPECT_EQ(texts(MSG_CHAT_DISPLAY, 5),
              (std::vector<std::string>{"  the lazy dog again", "  fox jumps over", "the quick brown",
                                        "before", ""}));
    // Every piece keeps the message's timer, not only its last one.
    EXPECT_EQ(timers(MSG_CHAT_DISPLAY, 4), (std::vector<uint32_t>{930, 930, 930, 930}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(channel(MSG_CHAT_DISPLAY)[i].colour, 0x77u);
    EXPECT_STREQ(channel(MSG_CHAT_LOG)[0].text, "the quick brown fox jumps over the lazy dog again");
}

TEST_F(MessageLines, AContinuedPieceIsCutToFitItsIndent) {
    hud_Fake.areaEdges[2] = 200;  // 104 units wide: "a", then a word too long for any line
    const std::string second(118, 'b');
    msg_AddChatLine(("a " + second).c_str(), 0);
    EXPECT_STREQ(channel(MSG_CHAT_DISPLAY)[1].text, "a");
    EXPECT_EQ(std::string(channel(MSG_CHAT_DISPLAY)[0].text), "  " + second.substr(0, 117));
}

TEST_F(MessageLines, WithoutAFontAMessageIsOneLine) {
    font_Free(&game_Fonts[0]);
    msg_AddMessageLine("old", 0);
    msg_AddMessageLine("a message that would wrap", 5);
    EXPECT_EQ(texts(MSG_MESSAGE_DISPLAY, 3),
              (std::vector<std::string>{"a message that would wrap", "old", ""}));
    EXPECT_EQ(timers(MSG_MESSAGE_DISPLAY, 2), (std::vector<uint32_t>{1116, 930}));
}

TEST_F(MessageLines, ClearingEmptiesAllFourChannels) {
    msg_AddChatLine("c", 0);
    msg_AddMessageLine("m", 0);
    msg_ClearAll();
    for (int c = 0; c < kMessageChannels; ++c) {
        EXPECT_STREQ(msg_Channels[c][0].text, "");
        EXPECT_EQ(msg_Channels[c][0].timer, 0u);
    }
    msg_AddMessageLine(nullptr, 0);  // nothing to show is an empty line
    EXPECT_EQ(channel(MSG_MESSAGE_LOG)[0].timer, 930u);
}

TEST_F(MessageLines, TheSameChatTextGoesOutOnceIn1281Frames) {
    std::snprintf(player.name, sizeof player.name, "Kite");
    client_FrameCount = 5000;
    chat_SendAll("hello");
    EXPECT_EQ(session_FakeCalls.messages, 1);
    EXPECT_EQ(lastSent(), std::string("\x01Kite: hello\0", 13));
    EXPECT_EQ(chat_LastSendTime, 5000u);
    client_FrameCount = 5000 + 1280;
    chat_SendAll("hello");
    EXPECT_EQ(session_FakeCalls.messages, 1);
    // Shown here only, in the HUD colour of chat to all.
    EXPECT_STREQ(channel(MSG_CHAT_LOG)[0].text, "hello");
    EXPECT_EQ(channel(MSG_CHAT_LOG)[0].colour, overlay_HudColours[3]);
    EXPECT_EQ(chat_LastSendTime, 5000u);
    client_FrameCount = 5000 + 1281;
    chat_SendAll("hello");
    EXPECT_EQ(session_FakeCalls.messages, 2);
    // Case counts.
    chat_SendAll("Hello");
    EXPECT_EQ(session_FakeCalls.messages, 3);
}

TEST_F(MessageLines, TheSeventeenthTextPushesOutTheOldest) {
    for (int i = 0; i < kChatRecentLines; ++i)
        EXPECT_EQ(chat_CheckRepeat(("text " + std::to_string(i)).c_str()), 1);
    EXPECT_EQ(chat_CheckRepeat("text 0"), 0);
    EXPECT_EQ(chat_CheckRepeat("text 16"), 1);  // pushes out "text 0"
    EXPECT_EQ(chat_CheckRepeat("text 0"), 1);   // which may go again at once, pushing out "text 1"
    EXPECT_EQ(chat_CheckRepeat("text 1"), 1);
    EXPECT_EQ(chat_CheckRepeat("text 16"), 0);
    // A text sent again moves to the newest place.
    client_FrameCount = 3000;
    EXPECT_EQ(chat_CheckRepeat("text 16"), 1);
    EXPECT_STREQ(chat_RecentLines[kChatRecentLines - 1].text, "text 16");
    EXPECT_EQ(chat_RecentLines[kChatRecentLines - 1].time, 3000u);
}

TEST_F(MessageLines, ALongChatLineGoesOutWholeAndIsComparedByItsFirst59Characters) {
    const std::string sixty = std::string(59, 'w') + "!";
    char text[kChatTextSize];
    std::snprintf(text, sizeof text, "%s", sixty.c_str());
    chat_SendAll(text);
    EXPECT_EQ(std::string(text), sixty);  // the caller's text stays as it was
    EXPECT_EQ(lastSent(), std::string("\x01") + ": " + sixty + std::string(1, '\0'));
    chat_SendAll((std::string(59, 'w') + "?").c_str());
    EXPECT_EQ(session_FakeCalls.messages, 1);
    const std::string longest(99, 'q');
    chat_SendAll(longest.c_str());
    EXPECT_EQ(lastSent(), std::string("\x01") + ": " + longest + std::string(1, '\0'));
}

TEST_F(MessageLines, EachSenderTagsItsChannel) {
    const struct {
        const char* what;
        void (*send)(const char*);
        int32_t localOutput;
        uint8_t tag;  // 0: not sent
        int32_t colour;
    } cases[] = {
        {"all", chat_SendAll, 1, 1, 3},
        {"team", chat_SendTeam, 1, 2, 2},
        {"red from a player", chat_SendRed, 1, 0, 3},
        {"blue from a player", chat_SendBlue, 1, 0, 3},
        {"red from a dedicated host", chat_SendRed, 0, 4, 3},
        {"blue from a dedicated host", chat_SendBlue, 0, 5, 3},
    };
    for (const auto& c : cases) {
        session_ResetFake();
        chat_ClearRecentLines();
        msg_ClearAll();
        mp_LocalOutput = c.localOutput;
        mp_SessionRate = 4;
        c.send("go");
        EXPECT_EQ(session_FakeCalls.messages, c.tag != 0 ? 1 : 0) << c.what;
        if (c.tag != 0) {
            EXPECT_EQ(session_FakeCalls.last.id, 11u);
            EXPECT_EQ(session_FakeCalls.last.resend, 77) << c.what;  // 310000 / (1000 x 4)
            EXPECT_EQ(session_FakeCalls.last.bytes[0], c.tag) << c.what;
        }
        // The same text again is shown here in the sender's colour.
        c.send("go");
        EXPECT_EQ(channel(MSG_CHAT_LOG)[0].colour, overlay_HudColours[c.colour]) << c.what;
    }
    // Nothing for no text: Escape on the chat line gives none.
    session_ResetFake();
    chat_SendAll(nullptr);
    chat_SendTeam("");
    EXPECT_EQ(session_FakeCalls.messages, 0);
}

// The demo record writer in code: what its sources may say, the numbers and
// names it takes or refuses, and the bytes it packs.
#include "mkdemo/demo_write.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads a little-endian word; the caller checks that four bytes are there. The top byte is widened
// to unsigned first, because shifting it by 24 as an int would reach the sign bit.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Runs each source text through the parser and compares the whole message, which names the source,
// here "s", and the line counted from 1. Errors about the source as a whole, such as a missing
// mission, carry no line number.
TEST(DemoSource, StatementsNumbersAndNamesTakenOrRefused) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // "" when the source is taken
        // A statement gives the frame first and the code second, but the struct starts with the
        // code: the text 3 9 0 0 0 is expected as {9, 3, 0, 0, 0}. Negative arguments become their
        // two's complement, so -010 is minus ten, 0xFFFFFFF6.
        std::vector<DemoCommand> commands;
    } cases[] = {
        {"comments, blanks and CRLF", "# a note\r\n\r\n   # indented\nmission m.bms\r\n3 9 0 0 0\r\n", "",
         {{9, 3, 0, 0, 0}}},
        {"a leading zero is decimal", "mission m.bms\n010 0x10 -010 08 0X0a\n", "", {{16, 10, 0xFFFFFFF6u, 8, 10}}},
        {"the 32-bit limits", "mission m.bms\n4294967295 0xFFFFFFFF -2147483648 -0x80000000 2147483647\n", "",
         {{0xFFFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x80000000u, 0x7FFFFFFFu}}},
        {"one frame twice", "mission m.bms\n4 9 0 0 0\n4 10 0 0 0\n", "", {{9, 4, 0, 0, 0}, {10, 4, 0, 0, 0}}},
        {"a reversed code", "mission m.bms\n1 0x800000D3 0 0 0\n", "", {{0x800000D3u, 1, 0, 0, 0}}},
        {"a number past 32 bits", "mission m.bms\n1 4294967296 0 0 0\n", "s:2: not a statement: 1 4294967296 0 0 0", {}},
        {"below INT32_MIN", "mission m.bms\n1 9 -2147483649 0 0\n", "s:2: not a statement: 1 9 -2147483649 0 0", {}},
        {"a negative frame", "mission m.bms\n-1 9 0 0 0\n", "s:2: not a statement: -1 9 0 0 0", {}},
        {"a negative code", "mission m.bms\n1 -9 0 0 0\n", "s:2: not a statement: 1 -9 0 0 0", {}},
        {"a bare 0x", "mission m.bms\n1 0x 0 0 0\n", "s:2: not a statement: 1 0x 0 0 0", {}},
        {"not a digit", "mission m.bms\n1 9 0 0 z\n", "s:2: not a statement: 1 9 0 0 z", {}},
        {"four numbers", "mission m.bms\n1 9 0 0\n", "s:2: not a statement: 1 9 0 0", {}},
        {"an unknown word", "mission m.bms\nspeed 3\n", "s:2: not a statement: speed 3", {}},
        {"code 1", "mission m.bms\n1 1 0 0 0\n", "s:2: the code 1 is never journaled", {}},
        {"code 127 reversed", "mission m.bms\n1 0x8000007F 0 0 0\n", "s:2: the code 127 is never journaled", {}},
        {"a frame going back", "mission m.bms\n5 9 0 0 0\n4 9 0 0 0\n", "s:3: frame 4 comes after frame 5", {}},
        {"no mission", "player p\n", "s: no mission", {}},
        {"mission of 35 bytes", "mission " + std::string(35, 'm') + "\n", "", {}},
        {"mission of 36 bytes", "mission " + std::string(36, 'm') + "\n",
         "s:1: the name " + std::string(36, 'm') + " is longer than 35 bytes", {}},
        {"player of 15 bytes", "player " + std::string(15, 'p') + "\nmission m.bms\n", "", {}},
        {"player of 16 bytes", "player " + std::string(16, 'p') + "\nmission m.bms\n",
         "s:1: the name " + std::string(16, 'p') + " is longer than 15 bytes", {}},
        {"mission ..", "mission ..\n", "s:1: the name .. is not a bare file name", {}},
        {"mission with a backslash", "mission a\\b.bms\n", "s:1: the name a\\b.bms is not a bare file name", {}},
        {"player in a folder", "player a/b\nmission m.bms\n", "s:1: the name a/b is not a bare file name", {}},
        {"two names", "mission a b\n", "s:1: mission takes one name", {}},
        {"one player word", "mission m.bms\nplayer_words 1\n", "s:2: player_words takes two 32-bit numbers", {}},
        {"a mission word too large", "mission m.bms\nmission_words 1 0x100000000\n",
         "s:2: mission_words takes two 32-bit numbers", {}},
    };
    for (const Case& c : cases) {
        DemoSource source;
        EXPECT_EQ(demo_ParseSource(c.text, "s", &source), c.error) << c.name;
        // After an expected refusal the commands are left unchecked, so these cases promise
        // nothing about what the source then holds.
        if (!c.error.empty()) continue;
        // Stops before the loop if the counts differ, since it indexes both lists by the expected
        // count.
        ASSERT_EQ(source.commands.size(), c.commands.size()) << c.name;
        for (size_t i = 0; i < c.commands.size(); ++i) {
            const DemoCommand &got = source.commands[i], &want = c.commands[i];
            EXPECT_EQ(got.frame, want.frame) << c.name << " " << i;
            EXPECT_EQ(got.code, want.code) << c.name << " " << i;
            EXPECT_EQ(got.a, want.a) << c.name << " " << i;
            EXPECT_EQ(got.b, want.b) << c.name << " " << i;
            EXPECT_EQ(got.c, want.c) << c.name << " " << i;
        }
    }
}

// Parses twice into one object. The second text sets only a mission, so a player, words or
// commands left over from the first would show.
TEST(DemoSource, AParseStartsFromAnEmptySource) {
    DemoSource source;
    ASSERT_EQ(demo_ParseSource("player p\nplayer_words 1 2\nmission m.bms\n1 9 0 0 0\n", "s", &source), "");
    ASSERT_EQ(demo_ParseSource("mission n.bms\n", "s", &source), "");
    EXPECT_EQ(source.player, "");
    EXPECT_EQ(source.playerWords[0], 0u);
    EXPECT_EQ(source.playerWords[1], 0u);
    EXPECT_EQ(source.mission, "n.bms");
    EXPECT_TRUE(source.commands.empty());
}

// The 68-byte header with each name zero-padded in its field and the words
// little-endian, then 20 bytes a command.
TEST(DemoWrite, HeaderFieldsThenTwentyBytesACommand) {
    DemoSource source;
    // Both names are as long as they may be, so their fields are full but for the closing zero,
    // and a field too short or misplaced by one byte would show. The words mix decimal, negative
    // and hexadecimal forms.
    ASSERT_EQ(demo_ParseSource("player " + std::string(15, 'p') +
                                   "\nplayer_words 5305 -2\nmission " + std::string(35, 'm') +
                                   "\nmission_words 0xA1B2C3D4 7\n2 0x800000D3 -1 2 -3\n9 3 0 0 0\n",
                               "s", &source),
              "");
    const std::vector<uint8_t> b = demo_Write(source);
    // The header is 16 bytes of player, two words, 36 bytes of mission and two words: 16 + 8 + 36
    // + 8 = 68. Two commands of five words follow.
    ASSERT_EQ(b.size(), 68u + 2 * 20);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 15), std::string(15, 'p'));
    EXPECT_EQ(b[15], 0);
    EXPECT_EQ(Word(b, 16), 5305u);
    EXPECT_EQ(Word(b, 20), 0xFFFFFFFEu);
    EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 59), std::string(35, 'm'));
    EXPECT_EQ(b[59], 0);
    EXPECT_EQ(Word(b, 60), 0xA1B2C3D4u);
    EXPECT_EQ(Word(b, 64), 7u);
    // In the file the code comes before the frame, the reverse of the source text: the line
    // starting with 2 0x800000D3 is stored as 0x800000D3, 2. Its arguments -1 and -3 become
    // 0xFFFFFFFF and 0xFFFFFFFD.
    const uint32_t commands[] = {0x800000D3u, 2, 0xFFFFFFFFu, 2, 0xFFFFFFFDu, 3, 9, 0, 0, 0};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(Word(b, 68 + 4 * i), commands[i]) << i;

    // Short names leave the rest of their fields zero.
    ASSERT_EQ(demo_ParseSource("player p\nmission m\n", "s", &source), "");
    const std::vector<uint8_t> s = demo_Write(source);
    // No commands leaves the bare header, and the source used again must not bring back those of
    // the first parse.
    ASSERT_EQ(s.size(), 68u);
    // The one-letter names take bytes 0 and 24, so the checks begin one byte after each and run to
    // the end of its field.
    for (size_t i = 1; i < 16; ++i) EXPECT_EQ(s[i], 0) << i;
    for (size_t i = 25; i < 60; ++i) EXPECT_EQ(s[i], 0) << i;
}

}  // namespace

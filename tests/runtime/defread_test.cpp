/*
 * Reads small files through the keyword and plain line readers and compares the handler calls they
 * make with the expected ones. The handler turns each call into one string in the global g_calls,
 * so a whole read is compared as one list. The read helpers clear that list but leave stopAt
 * alone: a test sets it before the read, and SetUp resets it for the next test.
 */
#include "runtime/defread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game_folder.h"
#include "runtime/file.h"
#include "runtime/keys.h"

namespace {

// What the handler was called with: "line: token|token" or "end: line".
struct Calls {
    std::vector<std::string> seen;
    int32_t stopAt = 0;  // a line whose call returns 5
};
Calls g_calls;

int32_t record(TokenList* tokens, int32_t line) {
    // A null list is the call at the end of the file. Its number is one past the last line: 4
    // after three lines.
    if (!tokens) {
        g_calls.seen.push_back("end: " + std::to_string(line));
        return 0;
    }
    std::string s = std::to_string(line) + ":";
    for (int32_t i = 0; i < tokens->count; ++i) s += (i ? "|" : " ") + std::string(tokens->token[i]);
    g_calls.seen.push_back(s);
    return line == g_calls.stopAt ? 5 : 0;
}

class KeywordFile : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        g_calls = Calls{};
    }
    static std::vector<std::string> read(const char* name, uint32_t key = 0, int32_t* result = nullptr) {
        g_calls.seen.clear();
        const int32_t r = def_ReadKeywordFile(name, record, key);
        if (result) *result = r;
        return g_calls.seen;
    }
    static std::string readerData(const char* name) {
        return readWholeFile(std::string(KESTREL_TEST_READERDATA) + "/" + name);
    }
};

using Lines = std::vector<std::string>;

// The missing numbers 1, 3, 4 and 6 are lines that are counted but make no call. A token can hold
// a blank and a comma, as in "Rifle, long".
const Lines kItemsCalls = {"2: item|Rifle, long|1001|attr|Aidata", "5: scale|1.5|2",
                           "7: last|line|without|a|line|end", "end: 8"};

TEST_F(KeywordFile, EachLineGoesToTheHandlerWithItsNumber) {
    write("items.def", readerData("items.def"));
    write("items_lf.def", readerData("items_lf.def"));
    int32_t result = -1;
    EXPECT_EQ(read("items.def", 0, &result), kItemsCalls);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read("items_lf.def"), kItemsCalls);
}

TEST_F(KeywordFile, ThreeLinesEndingInCarriageReturnAndLineFeed) {
    write("three.def", "a 1\r\nb 2\r\nc 3\r\n");
    EXPECT_EQ(read("three.def"), (Lines{"1: a|1", "2: b|2", "3: c|3", "end: 4"}));
    write("empty.def", "");
    EXPECT_EQ(read("empty.def"), (Lines{"end: 1"}));
}

TEST_F(KeywordFile, AHandlerResultEndsTheRead) {
    write("five.def", "a\r\nb\r\nc\r\nd\r\n");
    g_calls.stopAt = 3;
    int32_t result = 0;
    // The nonzero result ends the read at c: d is not passed on, no end call follows, and the
    // reader returns the handler's 5.
    EXPECT_EQ(read("five.def", 0, &result), (Lines{"1: a", "2: b", "3: c"}));
    EXPECT_EQ(result, 5);
}

TEST_F(KeywordFile, MissingFileAndNoMemory) {
    int32_t result = 0;
    // Neither failure makes a call, not even the end call. The result tells them apart: 1 for no
    // file, 2 for no memory.
    EXPECT_EQ(read("missing.def", 0, &result), Lines{});
    EXPECT_EQ(result, 1);
    write("huge.def", std::string(0x180000, 'x'));  // more than the test's main heap
    EXPECT_EQ(read("huge.def", 0, &result), Lines{});
    EXPECT_EQ(result, 2);
}

// The build scrambles items.def with the program's key.
TEST_F(KeywordFile, AScrambledFileGivesTheCallsOfItsPlainForm) {
    copyFixture("items.sdef");
    const std::string scrambled = readWholeFile("items.sdef");
    ASSERT_EQ(scrambled.size(), readerData("items.def").size() + 4);
    EXPECT_EQ(scrambled.substr(0, 4), std::string(reinterpret_cast<const char*>(kDefScramblePrefix), 4));
    EXPECT_EQ(read("items.sdef", kDefReadKey), kItemsCalls);
    // The wrong key reads something else.
    EXPECT_NE(read("items.sdef", kDefReadKey + 1), kItemsCalls);
}

TEST_F(KeywordFile, AScrambledFileWithoutABodyHasNoLines) {
    // Three bytes are one short of the prefix; the four below are the prefix with nothing after
    // it.
    write("short.def", "KSD");
    EXPECT_EQ(read("short.def", kDefReadKey), (Lines{"end: 1"}));
    write("prefix.def", "KSD\x1a");
    EXPECT_EQ(read("prefix.def", kDefReadKey), (Lines{"end: 1"}));
}

TEST_F(KeywordFile, PacksAreSearched) {
    copyPack("plain.pff");
    file_SetPackSlot(0, open("plain.pff"));
    // weapon.def was not written to the folder, so its lines come from the pack in slot 0.
    EXPECT_EQ(read("weapon.def").back().substr(0, 4), "end:");
    EXPECT_GT(read("weapon.def").size(), 1u);
}

TEST(Scrambling, UndoesWhatTheToolsWrite) {
    std::string data = "The quick brown fox";
    const std::string original = data;
    data_Scramble(data.data(), static_cast<int32_t>(data.size()), kDefReadKey);
    EXPECT_NE(data, original);
    data_Unscramble(data.data(), static_cast<int32_t>(data.size()), kDefReadKey);
    EXPECT_EQ(data, original);

    // A seed of 0 only reverses; a single byte is not moved.
    data_Unscramble(data.data(), static_cast<int32_t>(data.size()), 0);
    EXPECT_EQ(data, std::string(original.rbegin(), original.rend()));
    char one = 'x';
    data_Unscramble(&one, 1, 0);
    EXPECT_EQ(one, 'x');
    data_Unscramble(&one, 1, kDefReadKey);
    // One byte is only XORed, with the low byte of the first stream step.
    EXPECT_EQ(one, static_cast<char>('x' ^ (keys_DefStreamStep(kDefReadKey) & 0xFF)));
    // These pass by returning: null data and sizes of 0 or less leave nothing to work on.
    data_Unscramble(nullptr, 5, kDefReadKey);
    data_Unscramble(&one, 0, kDefReadKey);
    data_Unscramble(&one, -1, kDefReadKey);
}

using PlainFile = KeywordFile;

std::vector<std::string> readPlain(const char* name, int32_t* result) {
    g_calls.seen.clear();
    *result = def_ReadPlainFile(name, record);
    return g_calls.seen;
}

TEST_F(PlainFile, ReadsLooseLinesWithEitherLineEnd) {
    write("w4ctrl.cfg", "a = 1\r\nb = 2\nc = 3");
    int32_t result = -1;
    // The file is found although its name is given in the other case.
    EXPECT_EQ(readPlain("W4CTRL.CFG", &result), (Lines{"1: a|=|1", "2: b|=|2", "3: c|=|3", "end: 4"}));
    EXPECT_EQ(result, 0);
    g_calls.stopAt = 2;
    EXPECT_EQ(readPlain("w4ctrl.cfg", &result), (Lines{"1: a|=|1", "2: b|=|2"}));
    EXPECT_EQ(result, 5);
}

TEST_F(PlainFile, LongLinesComeInPiecesAndPacksAreNotSearched) {
    write("long.nsi", std::string(1023, 'a') + "bc\n/x\n");
    int32_t result = -1;
    const Lines calls = readPlain("long.nsi", &result);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].size(), 3u + 1000u);  // "1: " and the tokenizer's 1000 characters
    EXPECT_EQ(calls[1], "2: bc");
    EXPECT_EQ(calls[2], "end: 4");

    copyPack("plain.pff");
    file_SetPackSlot(0, open("plain.pff"));
    EXPECT_EQ(readPlain("weapon.def", &result), Lines{});
    EXPECT_EQ(result, 1);
}

}  // namespace

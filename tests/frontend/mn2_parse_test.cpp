// The MN2 parser over texts: the blocks it hands over, its result and what
// it reports; every buffer is allocated to its exact length, so a read past
// it shows under the address checker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/menulib/menulib.h"
#include "frontend/menulib/mn2.h"

namespace {

// Each block handed over as "KEYWORD|name|key=value,key=value|line", with
// "-" for what is absent.
std::vector<std::string> g_blocks;
// Counted from 1, since it is compared with the number of blocks recorded so far.
int32_t g_haltAt = 0;  // the block the callback answers 0 for, 0 for none

// Keeps a null pointer away from std::string, which may not be built from one, and makes an absent
// name differ from an empty one.
std::string shown(const char* text) { return text != nullptr ? text : "-"; }

// Copies the block into text before it answers, so the halting block is recorded too: with
// g_haltAt at 2 the second call stores its block and then returns 0. Any other count returns 1,
// which lets the parser go on.
int32_t recordBlock(const MN2Block* b) {
    std::string s = shown(b->keyword) + "|" + shown(b->name) + "|";
    for (int32_t i = 0; i < b->count; ++i)
        s += (i ? "," : "") + shown(b->pairs[i].key) + "=" + shown(b->pairs[i].value);
    g_blocks.push_back(s + "|" + std::to_string(b->line));
    return static_cast<int32_t>(g_blocks.size()) == g_haltAt ? 0 : 1;
}

// What one run of the parser left behind, copied out of the globals and the local buffers so that
// a later parse cannot change it.
struct Parsed {
    int32_t result;
    std::vector<std::string> blocks;
    std::string report;
};

// Runs the parser once over an unterminated copy of the text. With a callback other than
// recordBlock the list of blocks stays empty, because only recordBlock fills it.
Parsed parse(const std::string& text, MN2Callback callback = recordBlock) {
    g_blocks.clear();
    // For an empty text this allocates zero bytes, which still gives a non-null pointer that must
    // not be read.
    const std::unique_ptr<char[]> buffer(new char[text.size()]);
    std::memcpy(buffer.get(), text.data(), text.size());
    MN2Report report;
    const int32_t result = mnu_ParseMN2(buffer.get(), static_cast<uint32_t>(text.size()), callback, &report);
    char shownReport[128];
    return {result, g_blocks, mnu_FormatReport(report, shownReport, sizeof shownReport)};
}

// One text with the three things parse returns for it; an empty report means the parser had
// nothing to say.
struct ParseCase {
    const char* what;
    std::string text;
    int32_t result;
    std::vector<std::string> blocks;
    std::string report;
};

TEST(Mn2Parse, EachTextGivesItsBlocksResultAndReport) {
    const ParseCase cases[] = {
        {"pairs", "BUTTON b1 { X=10; Y= 20; }", 1, {"BUTTON|b1|X=10,Y=20|1"}, ""},
        {"a blank between key and =", "BUTTON b1 { X=10; Y = 20; }", 0, {}, "Expected ';' got '=' at line 1"},
        {"keyword right before {", "BUTTON{ X=1; }", 1, {"BUTTON|BUTTON|X=1|1"}, ""},
        {"keyword, blank, {", "BUTTON { X=1; }", 1, {"BUTTON|-|X=1|1"}, ""},
        {"a value ended by its line", "B n {\nX=10\nY=2;\n}", 1, {"B|n|X=10,Y=2|1"}, ""},
        {"only the first word", "B n { V=hello world; }", 1, {"B|n|V=hello|1"}, ""},
        {"quoted words", "B n { V=\"hello world\"; }", 1, {"B|n|V=hello world|1"}, ""},
        {"delimiters in quotes", "B n { V=\"a;{}=b\"; }", 1, {"B|n|V=a;{}=b|1"}, ""},
        {"a quoted name", "B \"my name\" { }", 1, {"B|my name||1"}, ""},
        {"a comment after ;", "B n {\nIMAGE=x.tga; // c\n}", 1, {"B|n|IMAGE=x.tga|1"}, ""},
        {"a comment's line feed ends no value",
         "B n {\nIMAGE=x.tga // c\nY=2;\n}",
         0,
         {},
         "Expected ';' got '=' at line 3"},
        {"an empty value before ;", "B n { X=; }", 1, {"B|n|X=-|1"}, ""},
        {"an empty value before the line end", "B n {\nX=\n}", 1, {"B|n|X=-|1"}, ""},
        {"a key starting with _", "B n { _X=1; }", 0, {}, "Illegal character '_' at line 1"},
        {"three tokens before {", "A B C { }", 0, {}, "Expected '{' got ' ' at line 1"},
        {"the end inside a block",
         "A{X=1;}\nB n { X=1;",
         1,
         {"A|A|X=1|1"},
         "Unexpected end of file at line 2"},
        {"an empty buffer", "", 1, {}, ""},
        {"lines across comments and quoted values",
         "// one\n\nA {\n X=\"v\"; // two\n Y=\"w\";\n _X=1;}",
         0,
         {},
         "Illegal character '_' at line 6"},
        {"// inside quotes starts a comment", "A{X=\"a//b\";\n}", 1, {}, "Unexpected end of file at line 2"},
        {"CR LF lines", "A b {\r\nX=10\r\nY=\"q\";\r\n}\r\n", 1, {"A|b|X=10,Y=q|1"}, ""},
        {"the keyword's line", "\n\nA{X=1;}", 1, {"A|A|X=1|3"}, ""},
        {"a quote where a key stands", "A{\"x\"=1;}", 0, {}, "Illegal quote at line 1"},
        {"a line feed inside quotes",
         "A{X=\"a\nb\";}",
         0,
         {},
         "Unexpected new line in quoted string at line 2"},
        {"a ; after the keyword", "A ;", 0, {}, "Expected '{' got ';' at line 1"},
        {"a ; where a key stands", "A{;}", 0, {}, "Illegal character ';' at line 1"},
        {"a } inside a value", "A{X=1}", 0, {}, "Expected ';' got '}' at line 1"},
        {"a block without keyword", "{X=1;}", 1, {"-|-|X=1|1"}, ""},
        {"a lone / at the end", "A{X=1;}/", 1, {"A|A|X=1|1"}, ""},
        {"an unended // at the end", "A{X=1;}//", 1, {"A|A|X=1|1"}, ""},
        {"a / ending a value at the end", "A{X=1/", 1, {}, "Unexpected end of file at line 1"},
    };
    for (const ParseCase& c : cases) {
        const Parsed p = parse(c.text);
        EXPECT_EQ(p.result, c.result) << c.what;
        EXPECT_EQ(p.blocks, c.blocks) << c.what;
        EXPECT_EQ(p.report, c.report) << c.what;
    }
}

TEST(Mn2Parse, ACallbackHaltsAtItsBlockAndTheBlocksBeforeStayDelivered) {
    g_haltAt = 2;
    const Parsed p = parse("A{X=1;}\nB{\nY=2;\n}\nC{Z=3;}");
    // The value is global, so it is put back at once; otherwise the second block of any later
    // parse through recordBlock would halt too.
    g_haltAt = 0;
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.blocks, (std::vector<std::string>{"A|A|X=1|1", "B|B|Y=2|2"}));
    EXPECT_EQ(p.report, "Client halted parsing at line 4");
}

TEST(Mn2Parse, ABlockHoldsTwoHundredFiftySixPairsAndStopsAtOneMore) {
    std::string text = "A{\n";
    for (int i = 0; i < 256; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + ";\n";
    Parsed p = parse(text + "}");
    EXPECT_EQ(p.result, 1);
    // This has to stop the test on failure, because the next check reads the first block.
    ASSERT_EQ(p.blocks.size(), 1u);
    // The bar after the value shows that K255 is the last pair of the block, not merely one of
    // them.
    EXPECT_NE(p.blocks[0].find(",K255=255|"), std::string::npos);
    p = parse(text + "K256=256;\n}");
    EXPECT_EQ(p.result, 0);
    // A block with too many pairs is dropped whole, not delivered with its first 256.
    EXPECT_TRUE(p.blocks.empty());
    EXPECT_EQ(p.report, "Too many pairs at line 258");
}

// Here the library's own mnu_HandleBlock answers the parser. A VERSION block needs exactly one
// pair, its key VERSION in either case and its value at most 1, negatives included; other blocks
// pass. 4294967297 is 2^32 + 1, which cut to 32 bits would be 1 and pass, so the refusal depends
// on saturation.
TEST(Mn2Parse, VersionBlocksPassUpToOne) {
    const struct {
        const char* text;
        int32_t result;
        const char* report;
    } cases[] = {
        {"VERSION{VERSION=1;}", 1, ""},
        {"VERSION{version=-7;}", 1, ""},
        {"VERSION{VERSION=2;}", 0, "Client halted parsing at line 1"},
        {"VERSION{VERSION=1;X=1;}", 0, "Client halted parsing at line 1"},
        {"VERSION{VER=1;}", 0, "Client halted parsing at line 1"},
        // A long number saturates: it is above 1, not a wrapped negative.
        {"VERSION{VERSION=4294967297;}", 0, "Client halted parsing at line 1"},
        {"VERSION{VERSION=-99999999999999999999;}", 1, ""},
        {"NOTHING{X=1;}", 1, ""},
    };
    for (const auto& c : cases) {
        // The blocks are not compared, since this callback does not record them.
        const Parsed p = parse(c.text, mnu_HandleBlock);
        EXPECT_EQ(p.result, c.result) << c.text;
        EXPECT_EQ(p.report, c.report) << c.text;
    }
}

// Reading stops at the first character that does not belong to the number, and null or no digits
// at all gives 0. Integers out of range stick at the nearest limit.
TEST(Mn2Values, NumbersReadTheirLeadingPartAndSaturate) {
    EXPECT_EQ(mnu_ReadInt("42abc"), 42);
    EXPECT_EQ(mnu_ReadInt("-17"), -17);
    EXPECT_EQ(mnu_ReadInt("+8"), 8);
    EXPECT_EQ(mnu_ReadInt("x"), 0);
    EXPECT_EQ(mnu_ReadInt(nullptr), 0);
    EXPECT_EQ(mnu_ReadInt("99999999999999999999"), INT32_MAX);
    // This is in range, but its magnitude is one more than INT32_MAX, so it cannot be read as a
    // positive int32_t and then negated.
    EXPECT_EQ(mnu_ReadInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(mnu_ReadInt("-99999999999999999999"), INT32_MIN);
    EXPECT_FLOAT_EQ(mnu_ReadFloat("0.5"), 0.5f);
    EXPECT_FLOAT_EQ(mnu_ReadFloat("-2.25x"), -2.25f);
    EXPECT_FLOAT_EQ(mnu_ReadFloat("+3"), 3.0f);
    EXPECT_FLOAT_EQ(mnu_ReadFloat("."), 0.0f);
    EXPECT_FLOAT_EQ(mnu_ReadFloat(nullptr), 0.0f);
    // Floats do not stop at the largest finite value as integers stop at their limits: too large
    // becomes infinity and too small becomes 0.
    EXPECT_TRUE(std::isinf(mnu_ReadFloat("1e999")));
    EXPECT_FLOAT_EQ(mnu_ReadFloat("1e-999"), 0.0f);
}

}  // namespace

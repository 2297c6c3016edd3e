/*
 * Checks the parser for text made of [name] sections whose braces hold "key = item, item;"
 * statements. The parse helper runs a string through defparse_ReadSections, and the tests then
 * look at the sections through FindValues and the typed getters. Getters return 1 on success and 0
 * when the key or enough items are missing. Several cases pin down how malformed or overlong input
 * is cut or dropped, so a change to the scanner has to keep those results too.
 */
#include "runtime/defparse.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<DefSection> parse(const std::string& text) {
    std::istringstream in(text);
    std::vector<DefSection> out;
    defparse_ReadSections(out, in);
    return out;
}

// Gives an empty list both for a missing key and for a key without items; a test that cares about
// the difference must call FindValues itself.
std::vector<std::string> items(const DefSection& s, const std::string& key) {
    std::vector<std::string> out;
    if (const DefValueList* v = s.FindValues(key))
        for (const DefValue& d : v->items) out.push_back(d.text);
    return out;
}

using Texts = std::vector<std::string>;

TEST(SectionFile, ReadsNumbersAndColours) {
    const auto sections = parse("[smoke]\n{\n    fadetime = 1.5;\n    color = 255, 128, 0;\n}\n");
    ASSERT_EQ(sections.size(), 1u);
    const DefSection& s = sections[0];
    EXPECT_EQ(s.name, "smoke");
    float f = 0;
    uint32_t colour = 0;
    int32_t i = 0;
    float three[3] = {};
    EXPECT_EQ(s.GetFloat("fadetime", &f), 1);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(s.GetColor("color", &colour), 1);
    // The three items become the bytes of one number, first item highest: 255, 128, 0 gives
    // 0xFF8000.
    EXPECT_EQ(colour, 0xFF8000u);
    // The single-value getters take the first item of a longer list.
    EXPECT_EQ(s.GetInt("color", &i), 1);
    EXPECT_EQ(i, 255);
    EXPECT_EQ(s.GetFloat3("color", three), 1);
    EXPECT_EQ(three[1], 128.0f);
    EXPECT_EQ(s.GetInt("Color", &i), 0);  // keys are exact
    EXPECT_EQ(s.FindValues("missing"), nullptr);
}

struct ValueCase {
    const char* statement;
    const char* key;
    Texts expected;
};

// Quotes stay in the item and protect commas, and what follows a closing quote is dropped. An
// unclosed quote ends at the semicolon. A line break ends the list, so "wrap" loses its 3, and
// empty places between commas add no item.
TEST(SectionFile, StatementsAndTheirItems) {
    const ValueCase cases[] = {
        {"size  = 4;", "size", {"4"}},
        {"spread = -3, .5;", "spread", {"-3", "5"}},
        {"name = \"Big Smoke\";", "name", {"\"Big Smoke\""}},
        {"tex = a, b \"c, d\" after;", "tex", {"a", "b", "\"c, d\""}},
        {"open = \"no end;", "open", {"\"no end"}},
        {"trim = x \t, y  ;", "trim", {"x", "y"}},
        {"skip = , , z;", "skip", {"z"}},
        {"wrap = 1, 2,\n 3;", "wrap", {"1", "2"}},
        {"crlf = 7\r\n;", "crlf", {"7"}},
        {"none =;", "none", {}},
        {"tight =5;", "tight", {}},  // the character after "=" is skipped unread
    };
    for (const ValueCase& c : cases) {
        const auto s = parse(std::string("[s]\n{\n") + c.statement + "\n}\n");
        ASSERT_EQ(s.size(), 1u) << c.statement;
        // Comes before the comparison because items() would also return an empty list for a key
        // that was never stored, which would hide a failure in the "none" and "tight" cases.
        ASSERT_NE(s[0].FindValues(c.key), nullptr) << c.statement;
        EXPECT_EQ(items(s[0], c.key), c.expected) << c.statement;
    }
}

TEST(SectionFile, SectionsKeysAndWhatLiesBetween) {
    const auto s = parse(
        "text before [ first ]\n{ a = 1; a = 2; junk without equals; b = 3 }\n"
        "between\n[second]{ lost = 1; }\n{ found = 2; }\n[first]\n{ c = 4; }");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].name, "first");
    EXPECT_EQ(items(s[0], "a"), Texts{"2"});  // the later value
    EXPECT_EQ(items(s[0], "b"), Texts{"3"});  // the body ends the statement
    // Only a and b: the repeated a replaces its earlier value, and the text without an equals sign
    // makes no key.
    EXPECT_EQ(s[0].keys.size(), 2u);
    EXPECT_EQ(s[1].name, "second");
    EXPECT_EQ(s[1].FindValues("lost"), nullptr);  // its "{" went to the skip after "]"
    EXPECT_EQ(items(s[1], "found"), Texts{"2"});
    EXPECT_EQ(s[2].name, "first");  // sections of one name stay apart
    EXPECT_EQ(items(s[2], "c"), Texts{"4"});

    // Starts with three old sections, so an empty result shows that reading replaces the contents
    // of the vector rather than adding to them.
    std::vector<DefSection> out = s;
    std::istringstream empty("");
    EXPECT_TRUE(defparse_ReadSections(out, empty).empty());
}

// Each item carries both an integer and a float reading. Reading stops at the first character that
// does not fit, so "12abc" gives 12; plain text gives 0, and a number too large for 32 bits stops
// at the maximum.
TEST(SectionFile, ReadingsOfItems) {
    const auto s = parse("[s]\n{\n n = 12abc, -7, 2.5e1, text, 99999999999;\n}");
    ASSERT_EQ(s.size(), 1u);
    const DefValueList* v = s[0].FindValues("n");
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->items.size(), 5u);
    EXPECT_EQ(v->items[0].intValue, 12);
    EXPECT_EQ(v->items[1].intValue, -7);
    EXPECT_EQ(v->items[2].floatValue, 25.0f);
    EXPECT_EQ(v->items[3].intValue, 0);
    EXPECT_EQ(v->items[3].floatValue, 0.0f);
    EXPECT_EQ(v->items[4].intValue, 2147483647);
}

TEST(SectionFile, AccessorsNeverReadPastTheItems) {
    const auto s = parse("[s]\n{\n two = 1, 2;\n none =;\n word = hello;\n}");
    ASSERT_EQ(s.size(), 1u);
    float three[3] = {9, 9, 9};
    uint32_t colour = 9;
    int32_t i = 9;
    char text[4] = "old";
    EXPECT_EQ(s[0].GetFloat3("two", three), 0);
    // The getter needs three items and finds two, and it must not store even the first of them.
    EXPECT_EQ(three[0], 9.0f);
    EXPECT_EQ(s[0].GetColor("two", &colour), 0);
    EXPECT_EQ(s[0].GetInt("none", &i), 0);
    EXPECT_EQ(s[0].GetString("none", text, sizeof text), 0);
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(s[0].GetString("word", text, sizeof text), 1);
    EXPECT_STREQ(text, "hel");  // cut to the buffer
    EXPECT_EQ(s[0].GetString("word", text, 0), 0);
}

TEST(SectionFile, OverlongNamesKeysAndItems) {
    const std::string longName(1024, 'n');
    // A name may have at most 1023 characters. One more ends the reading, so "after" is never
    // reached although it is well formed.
    auto s = parse("[kept]\n{ a = 1; }\n[" + longName + "]\n{ b = 2; }\n[after]\n{ c = 3; }");
    ASSERT_EQ(s.size(), 1u);  // the rest of the stream is lost
    EXPECT_EQ(s[0].name, "kept");
    EXPECT_EQ(parse("[" + std::string(1023, 'n') + "]\n{ b = 2; }").size(), 1u);

    const std::string longKey(512, 'k');
    s = parse("[s]\n{ " + longKey + " = 1, 2; short = 3; }");
    ASSERT_EQ(s.size(), 1u);
    // The key is cut to 511 characters and stored without its items; the next statement is read
    // normally.
    ASSERT_NE(s[0].FindValues(std::string(511, 'k')), nullptr);
    EXPECT_EQ(items(s[0], std::string(511, 'k')), Texts{});
    EXPECT_EQ(items(s[0], "short"), Texts{"3"});

    const std::string longItem(600, 'i');
    s = parse("[s]\n{ v = a, " + longItem + ", b \"q\"; }");
    // The item is cut to 511 characters and the rest of its statement is lost, so neither b nor
    // "q" appears.
    EXPECT_EQ(items(s[0], "v"), (Texts{"a", std::string(511, 'i')}));
}

}  // namespace

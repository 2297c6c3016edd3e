/*
 * Checks how text_Tokenize splits a line at blanks, commas and quotes, where comments end it, and
 * what the limits on tokens and length do. The helper copies the tokens into strings of its own,
 * because the next call writes over the shared buffer they point into.
 */
#include "runtime/tokenize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> tokens(const char* line) {
    TokenList t;
    EXPECT_EQ(text_Tokenize(&t, line), &t);
    std::vector<std::string> out(t.token, t.token + t.count);
    // Slots past the count hold empty strings, not null, so a caller may read a missing token
    // without checking the count.
    for (int32_t i = t.count; i < kTokenMax; ++i) EXPECT_STREQ(t.token[i], "") << i;
    return out;
}

using Tokens = std::vector<std::string>;

struct TokenCase {
    const char* line;
    Tokens expected;
};

TEST(Tokenizer, SplitsLines) {
    const TokenCase cases[] = {
        {"  alpha, beta\t\"gamma delta\" ;rest", {"alpha", "beta", "gamma delta"}},
        {nullptr, {}},
        {"", {}},
        {" \t ", {}},
        {"// the whole line", {}},
        {"; the whole line", {}},
        {"a//b", {"a"}},
        {"a / b", {"a", "/", "b"}},
        {"x;y", {"x"}},
        {"\"a;b//c, d\" e", {"a;b//c, d", "e"}},
        {"\"\" after", {"after"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"one,,two", {"one", "two"}},
        {"\"open to the end, kept", {"open to the end, kept"}},
        {"key = value", {"key", "=", "value"}},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(tokens(c.line), c.expected) << (c.line ? c.line : "(none)");
}

TEST(Tokenizer, TheThirtiethTokenRunsToTheEnd) {
    std::string line;
    for (int i = 1; i <= 32; ++i) line += "t" + std::to_string(i) + (i % 2 ? ", " : " ");
    line += "// not a comment now";
    const Tokens t = tokens(line.c_str());
    ASSERT_EQ(t.size(), 30u);
    EXPECT_EQ(t[28], "t29");
    EXPECT_EQ(t[29], "t30 t31, t32 // not a comment now");
}

TEST(Tokenizer, LinesAreCutAt1000Characters) {
    const std::string line = "  " + std::string(1200, 'a');
    const Tokens t = tokens(line.c_str());
    ASSERT_EQ(t.size(), 1u);
    // The two leading blanks are not counted in the limit; otherwise only 998 letters would be
    // left.
    EXPECT_EQ(t[0].size(), 1000u);
}

TEST(Tokenizer, EveryCallReusesTheWorkBuffer) {
    TokenList first, second;
    text_Tokenize(&first, "first line");
    text_Tokenize(&second, "other text");
    EXPECT_EQ(first.token[0], second.token[0]);
    EXPECT_STREQ(first.token[0], "other");
}

}  // namespace

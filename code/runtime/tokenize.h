// The line tokenizer shared by the definition-file readers and the command
// line: blanks, tabs and commas separate tokens, double quotes make one token
// of what they enclose, and "//" or ";" outside quotes end the line.
#pragma once

#include <cstdint>

constexpr int32_t kTokenMax = 30;
constexpr int32_t kTokenLineMax = 1000;  // characters of a line that are looked at

struct TokenList {
    int32_t count;
    // The first count point to the tokens; every other one to an empty text.
    // The texts live in the tokenizer's one work buffer: the next call
    // overwrites them.
    char* token[kTokenMax];
};

// Splits the line (none gives no tokens) into out and returns out. The 30th
// token runs to the end of the line, separators and all. Main thread only.
TokenList* text_Tokenize(TokenList* out, const char* line);
// The work buffer back to its value at program start (empty); the tokens of
// a list already made are then empty texts.
void text_ResetTokenizer();

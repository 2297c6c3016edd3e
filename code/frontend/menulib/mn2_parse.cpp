// The MN2 tokenizer and parser: one pass over the buffer, tokens cut in place.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "frontend/menulib/mn2.h"

namespace {

// What the parser expects next.
enum Mn2State {
    // Between blocks. The end of the buffer goes unreported only in this state.
    kExpectKeyword = 0,
    // The keyword is cut; a name or "{" may follow.
    kAfterKeyword = 1,
    kExpectBrace = 2,
    // Inside the braces, with no pair begun.
    kKeyOrClose = 3,
    kValue = 4,
};

// The bytes' kinds for the runs the parser skips at once: token bytes
// (neither white space, a delimiter, a quote nor a slash) whatever the state,
// and white space other than the line feed while no token is open.
enum Mn2Byte : uint8_t { kTokenByte = 0, kSpaceByte = 1, kOtherByte = 2 };
// Built at compile time. Bytes not listed below keep the zero of kind(), which is kTokenByte, so
// letters, digits and bytes above 127 all run on as token text. A slash is kept out because it may
// start a comment.
constexpr struct Mn2Bytes {
    uint8_t kind[256];
    constexpr Mn2Bytes() : kind() {
        for (const char c : {' ', '\t', '\r', '\v', '\f'}) kind[static_cast<uint8_t>(c)] = kSpaceByte;
        for (const char c : {'\n', '=', ';', '{', '}', '"', '/'}) kind[static_cast<uint8_t>(c)] = kOtherByte;
    }
} kMn2Bytes;

bool mn2_IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool mn2_IsPunct(char c) { return c == '=' || c == ';' || c == '{' || c == '}'; }
bool mn2_IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Records the stop and gives the parse's result 0.
int32_t mn2_Stop(MN2Report* report, uint32_t line, const char* what) {
    // Callers may pass no report; the result is still 0. A longer text is cut to fit.
    if (report != nullptr) {
        std::snprintf(report->what, sizeof report->what, "%s", what);
        report->line = line;
    }
    return 0;
}

int32_t mn2_StopAt(MN2Report* report, uint32_t line, const char* format, char c) {
    char what[sizeof(MN2Report::what)];
    std::snprintf(what, sizeof what, format, c);
    return mn2_Stop(report, line, what);
}

}  // namespace

// A token is only a pointer to its first byte; the delimiter that ends it is overwritten with
// zero, and the state says what the finished token was. Nothing is written at or past length, so
// the buffer needs no terminator: a token still open at the end is never handed out.
int32_t mnu_ParseMN2(char* buffer, uint32_t length, MN2Callback callback, MN2Report* report) {
    if (report != nullptr) *report = MN2Report{};
    uint32_t line = 1;
    MN2Pair pairs[kMn2MaxPairs];
    MN2Block block{nullptr, nullptr, pairs, 0, 0};
    int state = kExpectKeyword;
    const char* token = nullptr;  // the open token
    uint32_t tokenLine = 0;       // where it started
    bool quoted = false;
    uint32_t p = 0;
    while (p < length) {
        const uint8_t kind = kMn2Bytes.kind[static_cast<uint8_t>(buffer[p])];
        // Runs inside quotes take this path too, as the opening quote has already set token. No
        // line feed can be in the run, so line stays right.
        if (kind == kTokenByte) {
            if (token == nullptr) {
                token = buffer + p;
                tokenLine = line;
            }
            do ++p;
            while (p < length && kMn2Bytes.kind[static_cast<uint8_t>(buffer[p])] == kTokenByte);
            continue;
        }
        // With a token open, a space ends it, and inside quotes a space is text, so both cases
        // must go on to the steps below.
        if (kind == kSpaceByte && token == nullptr && !quoted) {
            do ++p;
            while (p < length && kMn2Bytes.kind[static_cast<uint8_t>(buffer[p])] == kSpaceByte);
            continue;
        }
        const char c = buffer[p];
        // The commonest steps first, as the general ones below take them: a
        // key ended by "=" and a value ended by ";".
        if (token != nullptr && !quoted) {
            // A key that would stop the parse, by its first character or a full pair array, fails
            // this test and gets its error in the switch. For "X=10;" the "=" becomes zero and the
            // pair is X with no value; the ";" then cuts "10" and raises count to 1.
            if (c == '=' && state == kKeyOrClose && mn2_IsAlnum(token[0]) && block.count < kMn2MaxPairs) {
                buffer[p++] = '\0';
                pairs[block.count] = MN2Pair{token, nullptr};
                state = kValue;
                token = nullptr;
                continue;
            }
            if (c == ';' && state == kValue) {
                buffer[p++] = '\0';
                pairs[block.count++].value = token;
                state = kKeyOrClose;
                token = nullptr;
                continue;
            }
        }
        if (c == '\n') ++line;
        // Tested before quotes, which is why a comment can start inside them. An open value stays
        // open across it: "X=1 // note" followed by "Y=2;" on the next line stops at the second
        // "=", while "X=1; // note" is complete.
        if (c == '/' && p + 1 < length && buffer[p + 1] == '/') {
            // To the line feed and past it; the line feed is no delimiter.
            while (p < length && buffer[p] != '\n') ++p;
            if (p < length) {
                ++line;
                ++p;
            }
            continue;
        }
        if (c == '"') {
            // The closing quote passes this test as well, because the state cannot change while
            // quoted is set.
            if (state != kAfterKeyword && state != kValue) return mn2_Stop(report, line, "Illegal quote");
            if (!quoted) {
                // The text starts after the quote, so "" gives an empty value rather than none. A
                // token begun before the quote is replaced.
                token = buffer + p + 1;
                tokenLine = line;
            } else {
                // The token stays open after its closing quote; a delimiter must still follow
                // before it is recorded.
                buffer[p] = '\0';
            }
            quoted = !quoted;
            ++p;
            continue;
        }
        if (quoted) {
            if (c == '\n') return mn2_Stop(report, line, "Unexpected new line in quoted string");
            ++p;
            continue;
        }
        // Of all bytes only a single slash gets this far, and it is ordinary token text, as in a
        // path.
        if (!mn2_IsBlank(c) && !mn2_IsPunct(c)) {
            if (token == nullptr) {
                token = buffer + p;
                tokenLine = line;
            }
            ++p;
            continue;
        }
        // A line feed with no token open means nothing, except after a key, where it ends an
        // absent value.
        if (token == nullptr && !mn2_IsPunct(c) && !(c == '\n' && state == kValue)) {
            ++p;
            continue;
        }
        // Cuts the token that ends here. The switch works from c, since the byte itself is now
        // gone.
        buffer[p] = '\0';
        switch (state) {
            case kExpectKeyword:
                block.keyword = token;
                block.name = nullptr;
                // The keyword's own line is used because a line feed that ends it has already
                // raised line.
                block.line = token != nullptr ? tokenLine : line;
                state = kAfterKeyword;
                if (c == '{') {
                    block.name = token;
                    state = kKeyOrClose;
                }
                token = nullptr;
                break;
            case kAfterKeyword:
                // "KEYWORD {" comes here and leaves the name none, unlike "KEYWORD{", which was
                // named above.
                if (c == '{' && token == nullptr) {
                    state = kKeyOrClose;
                    break;
                }
                block.name = token;
                state = kExpectBrace;
                if (c == '{') {
                    state = kKeyOrClose;
                } else if (!mn2_IsBlank(c)) {
                    return mn2_StopAt(report, line, "Expected '{' got '%c'", c);
                }
                token = nullptr;
                break;
            case kExpectBrace:
                if (c != '{') return mn2_StopAt(report, line, "Expected '{' got '%c'", c);
                state = kKeyOrClose;
                token = nullptr;
                break;
            case kKeyOrClose:
                if (c == '}') {
                    // The callback must copy the pairs it wants to keep, as the next block
                    // overwrites the array.
                    if (callback != nullptr && callback(&block) == 0)
                        return mn2_Stop(report, line, "Client halted parsing");
                    block.keyword = block.name = nullptr;
                    block.count = 0;
                    state = kExpectKeyword;
                    token = nullptr;
                    break;
                }
                if (token == nullptr) return mn2_StopAt(report, line, "Illegal character '%c'", c);
                if (!mn2_IsAlnum(token[0]))
                    return mn2_StopAt(report, line, "Illegal character '%c'", token[0]);
                if (block.count == kMn2MaxPairs) return mn2_Stop(report, line, "Too many pairs");
                // Stored but not counted until the value ends, so a callback never sees half a
                // pair. Any delimiter ends a key, so "X 10;" is a pair too.
                pairs[block.count] = MN2Pair{token, nullptr};
                state = kValue;
                token = nullptr;
                break;
            case kValue:
                if (c == ';' || c == '\n') {
                    pairs[block.count].value = token;
                    ++block.count;
                    state = kKeyOrClose;
                    token = nullptr;
                } else if (!mn2_IsBlank(c)) {
                    // A blank passes without closing the pair, and token still points at the first
                    // word. For "X=10 20;" the space cuts after "10", "20" is run over, and ";"
                    // records "10".
                    return mn2_StopAt(report, line, "Expected ';' got '%c'", c);
                }
                break;
        }
        ++p;
    }
    // Only reported: the result stays 1, so a caller that cares about an unfinished block must
    // look at the report.
    if (state != kExpectKeyword) mn2_Stop(report, line, "Unexpected end of file");
    return 1;
}

char* mnu_FormatReport(const MN2Report& report, char* out, size_t size) {
    if (size == 0) return out;
    if (report.what[0] == '\0') {
        out[0] = '\0';
    } else {
        std::snprintf(out, size, "%s at line %u", report.what, report.line);
    }
    return out;
}

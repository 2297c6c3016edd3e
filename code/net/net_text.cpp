// Text helpers of the typed network commands.
#include <cstring>

#include "net/net_msg.h"
#include "runtime/ascii.h"

// Bounds a string copy, compares ignoring case and splits a command line into words; null text is
// accepted throughout, copying as empty, yielding no words and never comparing equal.
void net_StrCopyBounded(char* destination, const char* source, int32_t n) {
    if (!destination || n < 1) return;
    const size_t length = source ? strnlen(source, static_cast<size_t>(n) - 1) : 0;
    if (length) std::memcpy(destination, source, length);
    destination[length] = 0;
}

int32_t net_StrEqualNoCase(const char* a, const char* b) {
    if (!a || !b) return 0;
    return ascii_SameIgnoringCase(a, b) ? 1 : 0;
}

// Quotes toggle inside a word and are dropped, so say "a b"c gives the words say and a bc, and a
// bare "" gives an empty word.
int32_t net_SplitArgs(const char* line, char* out, uint32_t outSize, char** words, int32_t maxWords) {
    if (!out || outSize == 0) return 0;
    if (!words) maxWords = 0;
    int32_t count = 0;
    uint32_t at = 0;
    bool inWord = false, quoted = false;
    // A character is copied only while the terminator still fits behind it.
    for (const char* p = line ? line : ""; *p; ++p) {
        const char c = *p;
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) out[at++] = 0;
            inWord = false;
            continue;
        }
        if (!inWord) {
            if (count >= maxWords || at >= outSize - 1) break;
            words[count++] = out + at;
            inWord = true;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (at >= outSize - 1) break;
        out[at++] = c;
    }
    // Ends the last word, even one cut short by a full buffer: the checks above kept this byte
    // free.
    if (inWord) out[at++] = 0;
    return count;
}

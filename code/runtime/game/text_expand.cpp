/*
 * Copies a template character by character into one static buffer and swaps each marker for its
 * argument as it is met. Inserted text is not scanned again, so a "$B" inside a stays literal.
 */
#include "runtime/game/text_expand.h"

const char* text_ExpandArgs(const char* text, const char* a, const char* b, const char* c) {
    static char out[kTextExpandSize];
    int used = 0;
    // Characters past the 255th are dropped silently, which keeps the last byte for the
    // terminator.
    const auto put = [&](char ch) {
        if (used < kTextExpandSize - 1) out[used++] = ch;
    };
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        const char* arg = nullptr;
        bool isArg = false;
        if (p[0] == '$') {
            switch (p[1]) {
                case 'A':
                    arg = a, isArg = true;
                    break;
                case 'B':
                    arg = b, isArg = true;
                    break;
                case 'C':
                    arg = c, isArg = true;
                    break;
                default:
                    break;
            }
        }
        if (!isArg) {
            put(*p);
            continue;
        }
        for (const char* q = arg; q != nullptr && *q != '\0'; ++q) put(*q);
        ++p;
    }
    out[used] = '\0';
    return out;
}

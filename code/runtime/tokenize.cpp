/*
 * Cuts a copy of the line in place: separators and quotes become zero bytes, and the tokens point
 * into the shared buffer, leaving the caller's line untouched.
 */
#include "runtime/tokenize.h"

#include <cstring>

namespace {

// Process lifetime, rewritten by every call.
struct {
    char line[kTokenLineMax + 1];
    char empty[1];
} g_work;

}  // namespace

void text_ResetTokenizer() { g_work = {}; }

TokenList* text_Tokenize(TokenList* out, const char* line) {
    out->count = 0;
    for (char*& t : out->token) t = g_work.empty;
    if (!line) return out;
    while (*line == ' ' || *line == '\t') ++line;
    const size_t length = strnlen(line, kTokenLineMax);
    std::memcpy(g_work.line, line, length);
    g_work.line[length] = 0;

    bool quoted = false;
    bool due = true;
    for (char* p = g_work.line; *p && out->count < kTokenMax; ++p) {
        if (!quoted && ((p[0] == '/' && p[1] == '/') || *p == ';')) {
            *p = 0;
            break;
        }
        if (*p == '"') {
            *p = 0;
            quoted = !quoted;
            // A quote also ends the token before it, so ab"c d" gives ab and c d; an empty pair of
            // quotes gives no token.
            due = true;
        } else if (!quoted && (*p == ' ' || *p == ',' || *p == '\t')) {
            *p = 0;
            due = true;
        } else if (due) {
            out->token[out->count++] = p;
            due = false;
        }
    }
    return out;
}

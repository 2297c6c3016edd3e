// Case rules of names in the game's files: only the ASCII letters fold, so
// a name matches the same way whatever the locale.
#pragma once

inline char ascii_Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char ascii_Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool ascii_SameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const char x = ascii_Lower(*a);
        if (x != ascii_Lower(*b)) return false;
        if (x == 0) return true;
    }
}

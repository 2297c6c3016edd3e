// Texts copied into fixed fields: cut to the field, always terminated.
#pragma once

#include <cstddef>
#include <cstring>

// At most size - 1 characters of text (none when text is null), then the
// terminator; size is at least 1.
inline void text_CopyCut(char* out, size_t size, const char* text) {
    const size_t n = text != nullptr ? strnlen(text, size - 1) : 0;
    if (n != 0) std::memmove(out, text, n);
    out[n] = '\0';
}

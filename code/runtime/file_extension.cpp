/*
 * Works out where the stem ends and checks that the result fits before writing anything, so a
 * refused name stays as it was.
 */
#include "runtime/file_extension.h"

#include <cstring>

int32_t file_SetExtension(char* name, uint32_t size, const char* extension) {
    if (!name) return 0;
    if (!extension) extension = "";
    const size_t length = strnlen(name, size);
    if (length == size) return 0;  // not even the name fits
    size_t part = length;
    while (part > 0 && name[part - 1] != '/' && name[part - 1] != '\\') --part;
    const char* dot = std::strrchr(name + part, '.');
    const size_t stem = dot ? static_cast<size_t>(dot - name) : length;
    const size_t extLength = std::strlen(extension);
    // "a.b.c" with "cin" has stem 3 and needs 3 + 1 + 3 + 1 = 8 bytes.
    if (stem + 1 + extLength + 1 > size) return 0;
    name[stem] = '.';
    std::memcpy(name + stem + 1, extension, extLength + 1);
    return 1;
}

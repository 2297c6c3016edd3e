// The writers of a message's fields: each writes what it is given, bounded
// by the buffer, and answers the bytes written (0 when nothing fits).
#include <algorithm>
#include <cstring>

#include "runtime/le32.h"
#include "session/session.h"
#include "world/world.h"

uint32_t net_WriteString(uint8_t* buffer, uint32_t size, const char* text) {
    if (size == 0) return 0;
    const size_t n = std::min<size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return static_cast<uint32_t>(n + 1);
}

uint32_t net_WriteU16(uint8_t* buffer, uint32_t size, uint16_t value) {
    if (size < 2) return 0;
    buffer[0] = static_cast<uint8_t>(value);
    buffer[1] = static_cast<uint8_t>(value >> 8);
    return 2;
}

uint32_t net_WriteTagString(uint8_t* buffer, uint32_t size, uint8_t tag, const char* text) {
    if (size < 1) return 0;
    buffer[0] = tag;
    return 1 + net_WriteString(buffer + 1, size - 1, text);
}

uint32_t client_WriteObjectIndex(uint8_t* buffer, uint32_t size, DCB* object) {
    if (size < 4) return 0;
    le32_Write(buffer, static_cast<uint32_t>(dcb_GetIndex(object)));
    return 4;
}

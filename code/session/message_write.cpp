// The host's tagged text record: a kind byte and a text, bounded like every
// field writer (net/net_msg.h).
#include "session/session.h"

uint32_t net_WriteTagString(uint8_t* buffer, uint32_t size, uint8_t tag, const char* text) {
    if (size > 1) buffer[0] = tag;
    return 1 + net_WriteString(size > 1 ? buffer + 1 : nullptr, size > 1 ? size - 1 : 0, text);
}

// Addresses from texts and texts from addresses.
#include <cstring>

#include "net/net_socket.h"
#include "platform/net/plat_net.h"

// Dotted text is tried first and a host look-up runs only when lookUp is set. The answer 0 stands
// for no address, so a caller must not take it for a host.
uint32_t socket_Resolve(const char* text, int32_t lookUp) {
    if (!text) return 0;
    if (std::strcmp(text, "255.255.255.255") == 0) return 0xFFFFFFFFu;
    uint32_t address = 0;
    if (plat_ParseDotted(text, &address)) return address;
    if (lookUp && plat_LookUpHost(text, &address) == 0) return address;
    return 0;
}

char* socket_AddressText(uint32_t address, char* buffer, uint32_t size, int32_t byName) {
    if (!buffer || size < 1) return nullptr;
    if (byName)
        plat_LookUpName(address, buffer, size);
    else
        plat_DottedText(address, buffer, size);
    return buffer;
}

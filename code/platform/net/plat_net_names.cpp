// Host names and dotted texts of IPv4 addresses.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

#include "platform/net/plat_net.h"

namespace {

void copyCut(const char* text, char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return;
    std::snprintf(buffer, size, "%s", text);
}

}  // namespace

int32_t plat_ParseDotted(const char* text, uint32_t* address) {
    in_addr a{};
    // inet_pton wants all four decimal parts, so "10.1" is refused. On a refusal *address keeps
    // its old value, unlike in plat_LookUpHost, which zeroes it first.
    if (text == nullptr || ::inet_pton(AF_INET, text, &a) != 1) return 0;
    *address = a.s_addr;
    return 1;
}

int32_t plat_LookUpHost(const char* name, uint32_t* address) {
    *address = 0;
    if (name == nullptr || name[0] == '\0') return kSockHostNotFound;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return kSockHostNotFound;
    int32_t result = kSockHostNotFound;
    for (const addrinfo* f = found; f != nullptr; f = f->ai_next) {
        if (f->ai_family != AF_INET || f->ai_addrlen < sizeof(sockaddr_in)) continue;
        *address = reinterpret_cast<const sockaddr_in*>(f->ai_addr)->sin_addr.s_addr;
        result = 0;
        break;
    }
    ::freeaddrinfo(found);
    return result;
}

int32_t plat_LookUpName(uint32_t address, char* buffer, uint32_t size) {
    copyCut("", buffer, size);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes an address without a name fail; otherwise the call would succeed with the
    // dotted text.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof a, host, sizeof host, nullptr, 0,
                      NI_NAMEREQD) != 0)
        return kSockHostNotFound;
    copyCut(host, buffer, size);
    return 0;
}

void plat_DottedText(uint32_t address, char* buffer, uint32_t size) {
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    copyCut(text, buffer, size);
}

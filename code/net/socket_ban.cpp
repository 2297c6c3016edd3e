// The table of banned address ranges and its search.
#include <algorithm>
#include <cstring>

#include "net/net_socket.h"

int32_t socket_IsBanned(uint32_t address) {
    const uint32_t count = socket_State.banCount;
    if (count == 0) return 0;
    // The word holds the address in network order; compare in host order.
    uint8_t b[4];
    std::memcpy(b, &address, sizeof b);
    const uint32_t a = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    const SocketBanRange* ranges = socket_State.banRanges;
    const SocketBanRange* after = std::upper_bound(
        ranges, ranges + count, a, [](uint32_t v, const SocketBanRange& r) { return v < r.start; });
    if (after == ranges) return 0;
    // Every range before has its start at or below a: a is banned when the
    // furthest of their ends reaches it.
    return socket_State.banReach[after - ranges - 1] >= a ? 1 : 0;
}

int32_t socket_SetBanRanges(const SocketBanRange* ranges, uint32_t count) {
    if (count > kSocketBanMax || (!ranges && count > 0)) return 1;
    std::copy(ranges, ranges + count, socket_State.banRanges);
    std::sort(socket_State.banRanges, socket_State.banRanges + count,
              [](const SocketBanRange& x, const SocketBanRange& y) { return x.start < y.start; });
    uint64_t reach = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const SocketBanRange& r = socket_State.banRanges[i];
        reach = std::max(reach, uint64_t{r.start} + r.length);
        socket_State.banReach[i] = reach;
    }
    socket_State.banCount = count;
    return 0;
}

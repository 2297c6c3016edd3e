// Receiving one datagram: the ban check, the framing undone, the expansion
// of a compressed payload, and the receive counters.
#include <algorithm>
#include <cstring>

#include "net/net_socket.h"
#include "net/socket_local.h"
#include "platform/net/plat_net.h"

// Returns 0 both for a datagram and for none waiting; address and length stay 0 when nothing came.
// The three outputs are filled only at the end, so a banned or damaged datagram leaves them 0 as
// well.
int32_t socket_Receive(uint8_t* destination, uint32_t capacity, uint32_t* address, uint16_t* port,
                       uint32_t* length) {
    *address = 0;
    *port = 0;
    *length = 0;
    uint8_t* buffers = socket_ThreadBuffers();
    if (!buffers) {
        socket_Count(&NetFront::recvErrors);
        return kSocketBadCheck;
    }
    uint32_t received = 0;
    uint32_t from = 0;
    uint16_t fromPort = 0;
    const int32_t error = plat_UdpReceiveFrom(socket_State.socket, buffers, socket_State.localBufferSize,
                                              &received, &from, &fromPort);
    // Nothing waiting is no error: it raises recvOk but not recvDatagrams.
    if (error == kSockWouldBlock) {
        socket_Count(&NetFront::recvOk);
        return 0;
    }
    if (error != 0) {
        socket_Count(&NetFront::recvErrors);
        return error;
    }
    socket_Count(&NetFront::recvDatagrams);
    // Checked before decoding, so nothing from a banned sender reaches destination.
    if (socket_IsBanned(from)) {
        socket_Count(&NetFront::recvBanned);
        return kSocketBanned;
    }
    SocketDecoded decoded;
    // A compressed payload lands in destination first, so capacity must hold the compressed bytes
    // as well as the expanded ones.
    const int32_t result = socket_Decode(buffers, received, destination, capacity, &decoded);
    if (result != 0) {
        socket_Count(result == kSocketTooBig ? &NetFront::recvTooBig : &NetFront::recvBadCheck);
        return result;
    }
    uint32_t n = decoded.length;
    if (decoded.compressed) {
        // An expansion that is damaged or would not fit the caller's buffer
        // counts as one no component could expand.
        const PlatCompressor* c = socket_State.compressor;
        // The compressed bytes are in destination, so the expansion goes to the scratch part of
        // the block and is copied back after.
        uint8_t* scratch = buffers + kSocketLocalMax;
        const uint32_t room = std::min(capacity, kSocketScratchSize);
        const int32_t expanded = c ? c->expand(destination, n, scratch, room) : kPlatExpandFailed;
        // The sign is tested first, since a negative result would become a huge length once cast.
        if (expanded < 0 || static_cast<uint32_t>(expanded) > room) {
            socket_Count(&NetFront::recvNoCompression);
            return kSocketNoCompression;
        }
        n = static_cast<uint32_t>(expanded);
        if (n) std::memcpy(destination, scratch, n);
    }
    *address = from;
    *port = fromPort;
    *length = n;
    socket_Count(&NetFront::recvOk);
    return 0;
}

// A failed query reads as 0, the same as nothing waiting.
uint32_t socket_Pending() {
    uint32_t bytes = 0;
    return plat_UdpPending(socket_State.socket, &bytes) == 0 ? bytes : 0;
}

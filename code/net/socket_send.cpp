// Sending one datagram in either form, and the compressed send.
#include "net/net_socket.h"
#include "net/socket_local.h"
#include "platform/net/plat_net.h"

namespace {

int32_t send_Framed(const uint8_t* payload, uint32_t length, uint32_t address, uint16_t port, bool longForm,
                    uint8_t flags) {
    // An empty payload counts as sent without a datagram, since socket_Decode turns down a frame
    // that carries none. This comes before the null test, so a null payload of length 0 is no
    // fault.
    if (length == 0) return 0;
    // The long form's header must fit the buffer too.
    const uint64_t header = longForm ? kSocketLongHeader : kSocketShortHeader;
    // header is 64 bits wide so that the sum cannot wrap for a length near the top of 32 bits.
    if (length + header > socket_State.localBufferSize) return kSocketTooBig;
    if (!payload) return kSockFault;
    // A payload from send_Compressed lies past kSocketLocalMax in this same block, clear of the
    // part the frame is built in.
    uint8_t* buffer = socket_ThreadBuffers();
    if (!buffer) return kSocketBadCheck;
    const uint32_t n = longForm ? socket_FrameLong(payload, length, flags, buffer)
                                : socket_FrameShort(payload, length, buffer);
    return plat_UdpSendTo(socket_State.socket, buffer, n, address, port);
}

// A missing component is an error, but a compression that fails or saves nothing falls back to the
// plain short form.
int32_t send_Compressed(const uint8_t* payload, uint32_t length, uint32_t address, uint16_t port) {
    const PlatCompressor* c = socket_State.compressor;
    if (!c) return kSocketNoCompression;
    uint8_t* buffers = socket_ThreadBuffers();
    if (!buffers) return kSocketBadCheck;
    uint8_t* scratch = buffers + kSocketLocalMax;
    // A null payload with a length skips the compressor and falls through to send_Framed, which
    // answers with the error.
    const uint32_t bits = payload || length == 0 ? c->compress(payload, length, scratch, kSocketScratchSize)
                                                 : kPlatCompressFailed;
    // compress answers in bits, rounded up here to whole bytes: 17 bits give 3. Widening first
    // keeps the + 7 from wrapping.
    const uint64_t bytes = (uint64_t{bits} + 7) / 8;
    // Worth it only when the long form comes out shorter than the short.
    if (bits != kPlatCompressFailed && bytes <= kSocketScratchSize &&
        bytes + kSocketLongHeader < uint64_t{length} + kSocketShortHeader)
        return send_Framed(scratch, static_cast<uint32_t>(bytes), address, port, true, kSocketFlagCompressed);
    return send_Framed(payload, length, address, port, false, 0);
}

}  // namespace

int32_t socket_Send(const uint8_t* payload, uint32_t length, uint32_t address) {
    return send_Framed(payload, length, address, socket_State.destPort, false, 0);
}

int32_t socket_SendTo(const uint8_t* payload, uint32_t length, uint32_t address, uint16_t port) {
    return send_Framed(payload, length, address, port, false, 0);
}

// Nothing is compressed here: the flag only makes the receiver expand, so a payload sent with it
// must be compressed already.
int32_t socket_SendLong(const uint8_t* payload, uint32_t length, uint32_t address, uint32_t compressed) {
    return send_Framed(payload, length, address, socket_State.destPort, true,
                       compressed ? kSocketFlagCompressed : 0);
}

int32_t socket_SendCompressed(const uint8_t* payload, uint32_t length, uint32_t address) {
    return send_Compressed(payload, length, address, socket_State.destPort);
}

int32_t socket_SendCompressedTo(const uint8_t* payload, uint32_t length, uint32_t address, uint16_t port) {
    return send_Compressed(payload, length, address, port);
}

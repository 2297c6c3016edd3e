// The loopback queues between a host and its own client, and the datagram
// primitives: the only code that tells the loopback from the transport.
#include <cstring>

#include "net/link_local.h"
#include "net/net.h"
#include "net/net_link.h"
#include "runtime/le32.h"
#include "session/session.h"

int32_t que_LoopbackPush(LoopbackQueue* queue, const uint8_t* bytes, uint32_t length) {
    if (length > 0 && !bytes) return -1;
    if (static_cast<uint64_t>(queue->used) + length + 4 >= kLinkDatagramMax) return -1;
    le32_Write(queue->data + queue->used, length);
    link_CopyDatagram(queue->data + queue->used + 4, bytes, length);
    queue->used += length + 4;
    ++queue->count;
    return 0;
}

int32_t que_LoopbackPop(LoopbackQueue* queue, uint8_t* buffer, uint32_t size, uint32_t* length) {
    if (queue->count == 0) return -2;
    const uint32_t n = le32_Read(queue->data);
    *length = n;
    int32_t result = -1;
    if (buffer && size >= n) {
        link_CopyDatagram(buffer, queue->data + 4, n);
        result = 0;
    }
    const uint32_t taken = n + 4;
    std::memmove(queue->data, queue->data + taken, queue->used - taken);
    queue->used -= taken;
    --queue->count;
    return result;
}

void que_LoopbackReset(LoopbackQueue* queue) {
    queue->used = 0;
    queue->count = 0;
}

namespace {

// The transport's next datagram into the buffer: -2 none, -1 taken but too
// large for it.
int32_t takeFromTransport(uint8_t* buffer, uint32_t size, uint32_t* length) {
    const uint8_t* data = net_ReceiveNext();
    if (!data) return -2;
    const uint32_t n = transportLastLength;
    *length = n;
    if (n > size) return -1;
    if (n) std::memcpy(buffer, data, n);
    return 0;
}

}  // namespace

int32_t client_SendDatagram(const uint8_t* bytes, uint32_t length) {
    if (mp_IsHost) return que_LoopbackPush(&que_ClientToHost, bytes, length);
    net_SendToHost(bytes, length);
    return 0;
}

int32_t client_RecvDatagram(uint8_t* buffer, uint32_t size, uint32_t* length, uint32_t* from, uint32_t* kind) {
    if (mp_IsHost || !mp_IsMultiplayer) {
        *from = 0;
        *kind = kLinkKindLoopback;
        return que_LoopbackPop(&que_HostToClient, buffer, size, length);
    }
    const int32_t r = takeFromTransport(buffer, size, length);
    *from = transportFromId;
    *kind = kLinkKindTransport;
    return r;
}

int32_t server_SendDatagram(uint32_t player, const uint8_t* bytes, uint32_t length) {
    if (player == transportHostPlayerId) return que_LoopbackPush(&que_HostToClient, bytes, length);
    net_SendToPlayer(bytes, length, player);
    return 0;
}

int32_t server_RecvDatagram(ClientRecord** record, uint8_t* buffer, uint32_t size, uint32_t* length,
                            uint32_t* kind) {
    *record = nullptr;
    int32_t r = que_LoopbackPop(&que_ClientToHost, buffer, size, length);
    uint32_t sender = transportLocalPlayerId;
    *kind = kLinkKindLoopback;
    if (r == -2) {
        if (!mp_IsMultiplayer) return -2;
        r = takeFromTransport(buffer, size, length);
        if (r == -2) return -2;
        sender = transportFromId;
        *kind = kLinkKindTransport;
    }
    *record = server_FindClientRecord(sender);
    // Nobody's datagram is dropped like one too large.
    return *record ? r : -1;
}

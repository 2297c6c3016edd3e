// The loopback queues between a host and its own client, and the datagram
// primitives: the only code that tells the loopback from the transport.
#include <cstring>

#include "net/link_local.h"
#include "net/net.h"
#include "net/net_link.h"
#include "runtime/le32.h"
#include "session/session.h"

namespace {

// Whether an entry of that length fits: it may not reach the queue's size.
bool fits(const LoopbackQueue* queue, uint32_t length) {
    return static_cast<uint64_t>(queue->used) + length + 4 < kLinkDatagramMax;
}

uint8_t* entries(LoopbackQueue* queue) { return queue->data + queue->held; }

void append(LoopbackQueue* queue, uint32_t length) {
    le32_Write(entries(queue) + queue->used, length);
    queue->used += length + 4;
    ++queue->count;
}

// The first entry gone from the queue.
void dropFirst(LoopbackQueue* queue, uint32_t length) {
    const uint32_t taken = length + 4;
    std::memmove(entries(queue), entries(queue) + taken, queue->used - taken);
    queue->used -= taken;
    --queue->count;
}

}  // namespace

int32_t que_LoopbackPush(LoopbackQueue* queue, const uint8_t* bytes, uint32_t length) {
    if (length > 0 && !bytes) return -1;
    if (!fits(queue, length)) return -1;
    link_CopyDatagram(entries(queue) + queue->used + 4, bytes, length);
    append(queue, length);
    return 0;
}

int32_t que_LoopbackPop(LoopbackQueue* queue, uint8_t* buffer, uint32_t size, uint32_t* length) {
    if (queue->count == 0) return -2;
    const uint32_t n = le32_Read(entries(queue));
    *length = n;
    int32_t result = -1;
    if (buffer && size >= n) {
        link_CopyDatagram(buffer, entries(queue) + 4, n);
        result = 0;
    }
    dropFirst(queue, n);
    return result;
}

void que_LoopbackReset(LoopbackQueue* queue) {
    // What is held stays: a receiver is still reading it.
    queue->used = 0;
    queue->count = 0;
}

// The held entry stays at the front and the entries behind it stay where
// they are: nothing moves until the release.
int32_t que_LoopbackHold(LoopbackQueue* queue, const uint8_t** bytes, uint32_t* length) {
    if (queue->count == 0) return -2;
    if (queue->held) return -3;
    const uint32_t n = le32_Read(queue->data);
    *bytes = queue->data + 4;
    *length = n;
    queue->held = n + 4;
    queue->used -= n + 4;
    --queue->count;
    return 0;
}

void que_LoopbackRelease(LoopbackQueue* queue, const uint8_t* bytes) {
    if (!queue->held || bytes != queue->data + 4) return;
    std::memmove(queue->data, queue->data + queue->held, queue->used);
    queue->held = 0;
}

uint8_t* que_LoopbackReserve(LoopbackQueue* queue) {
    const uint32_t at = queue->held + queue->used + 4;
    if (at + kLinkSendMax > sizeof queue->data) return nullptr;
    return queue->data + at;
}

int32_t que_LoopbackCommit(LoopbackQueue* queue, uint32_t length) {
    if (length > kLinkSendMax || !fits(queue, length)) return -1;
    append(queue, length);
    return 0;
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

namespace {

// The hosting process's client, and any client outside a session, hears
// only its own host.
bool clientLoopsBack() { return mp_IsHost || !mp_IsMultiplayer; }

}  // namespace

int32_t client_RecvDatagram(uint8_t* buffer, uint32_t size, uint32_t* length, uint32_t* from, uint32_t* kind) {
    if (clientLoopsBack()) {
        *from = 0;
        *kind = kLinkKindLoopback;
        return que_LoopbackPop(&que_HostToClient, buffer, size, length);
    }
    const int32_t r = takeFromTransport(buffer, size, length);
    *from = transportFromId;
    *kind = kLinkKindTransport;
    return r;
}

int32_t client_TakeDatagram(uint8_t* buffer, uint32_t size, const uint8_t** bytes, uint32_t* length, uint32_t* from,
                            uint32_t* kind) {
    if (clientLoopsBack()) {
        *from = 0;
        *kind = kLinkKindLoopback;
        const int32_t r = que_LoopbackHold(&que_HostToClient, bytes, length);
        if (r != -3) return r;
    }
    *bytes = buffer;
    return client_RecvDatagram(buffer, size, length, from, kind);
}

void client_ReleaseDatagram(const uint8_t* bytes) { que_LoopbackRelease(&que_HostToClient, bytes); }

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

namespace {

int32_t toClient(void* client, const uint8_t* bytes, uint32_t length) {
    return server_SendDatagram(static_cast<ClientRecord*>(client)->playerId, bytes, length);
}

uint8_t* reserveToClient(void* client) {
    if (static_cast<ClientRecord*>(client)->playerId != transportHostPlayerId) return nullptr;
    return que_LoopbackReserve(&que_HostToClient);
}

int32_t commitToClient(void*, uint32_t length) { return que_LoopbackCommit(&que_HostToClient, length); }

}  // namespace

NetLink server_ClientLink(ConnectionRecord* record, ReorderList* early, const MessageTableRecord* const* index,
                          uint32_t indexCount, ClientRecord* client) {
    return NetLink{record,     early,  index, indexCount,      net_IgnoreMessage,
                   reinterpret_cast<uintptr_t>(client), toClient, client, false, reserveToClient, commitToClient};
}

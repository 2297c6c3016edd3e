// The client's link to its host: the steps the client frame runs, on the
// link's shared steps with the client's record, its handlers and the
// primitives that reach the host.
#include "net/net.h"
#include "net/net_link.h"
#include "runtime/sys_clock.h"
#include "session/session.h"

namespace {

int32_t toHost(void*, const uint8_t* bytes, uint32_t length) { return client_SendDatagram(bytes, length); }

// The hosting process's client builds its datagrams in the loopback queue;
// the transport keeps its own buffers.
uint8_t* reserveToHost(void*) { return mp_IsHost ? que_LoopbackReserve(&que_ClientToHost) : nullptr; }
int32_t commitToHost(void*, uint32_t length) { return que_LoopbackCommit(&que_ClientToHost, length); }

NetLink clientLink() {
    return NetLink{&client_Link, &client_Early, client_HandlerIndex, client_HandlerCount, net_IgnoreMessage, 0,
                   toHost,       nullptr,       client_SessionLost != 0, reserveToHost, commitToHost};
}

}  // namespace

int32_t client_OpenLink(uint32_t kind, const MessageTableRecord* table) {
    que_InitConnection(&client_Link, kind);
    que_ReorderListFree(&client_Early);
    que_ReorderListInit(&client_Early);
    que_LoopbackReset(&que_HostToClient);
    return net_BuildHandlerIndex(&client_HandlerIndex, &client_HandlerCount, table);
}

void client_CloseLink() {
    ++client_Link.epoch;  // a dispatch under way reads no more of what goes
    net_FreeHandlerIndex(&client_HandlerIndex, &client_HandlerCount);
    que_ReorderListFree(&client_Early);
}

int32_t client_ProcessDatagram(const uint8_t* bytes, uint32_t length, uint32_t mode) {
    if (length < kLinkHeaderSize) return 0;
    if (mode & kLinkFresh) client_BytesReceived += length;
    const NetLink link = clientLink();
    const uint32_t epoch = client_Link.epoch;
    const int32_t taken = link_Process(&link, bytes, length, mode);
    if (taken) {
        // The tick the link read as it took the datagram, unless a handler
        // rebuilt the link meanwhile.
        client_LastReceiptTime = client_Link.epoch == epoch ? client_Link.silenceDeadline - kLinkSilenceMs
                                                            : sys_GetTickCount();
        client_SendNextFrame = 1;
    }
    return taken;
}

int32_t client_ReceivePump() {
    const NetLink link = clientLink();
    link_BeginReceive(&link);
    uint8_t buffer[kLinkDatagramMax];
    int32_t count = 0;
    const uint8_t* bytes = nullptr;
    uint32_t length = 0, from = 0, kind = 0;
    while (client_TakeDatagram(buffer, sizeof buffer, &bytes, &length, &from, &kind) == 0) {
        count += client_ProcessDatagram(bytes, length, kind | kLinkFresh);
        client_ReleaseDatagram(bytes);
    }
    while (StoredDatagram* d = que_FindStored(&client_Early, client_Link.lastInOrder + 1)) {
        const uint32_t epoch = client_Link.epoch;
        count += client_ProcessDatagram(d->bytes, d->length, kLinkReplay);
        // A handler that rebuilt or closed the link freed d with the rest.
        if (client_Link.epoch != epoch) break;
        que_FreeStored(&d);
    }
    if (client_Early.gap) {
        if (client_Early.count > 0) client_RequestResend(1);
    } else if (!mp_IsHost) {
        const uint32_t now = sys_GetTickCount();
        // The tick count wraps: the deadline is passed when the difference is.
        if (static_cast<int32_t>(now - client_Link.silenceDeadline) > 0) {
            client_RequestResend(2);
            client_Link.silenceDeadline = now + kLinkSilenceMs;
        }
    }
    return count;
}

void client_SendPump() {
    const NetLink link = clientLink();
    if (link_SendPump(&link) > 0) client_LastSendTime = sys_GetTickCount();
}

void client_ResendSequence(uint32_t sequence) {
    const NetLink link = clientLink();
    link_ResendSequence(&link, sequence);
}

void client_RequestResend(uint32_t mode) {
    const NetLink link = clientLink();
    link_RequestResend(&link, mode);
}

void client_TickResends() { link_TickResends(&client_Link); }

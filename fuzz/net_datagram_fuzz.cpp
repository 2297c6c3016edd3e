// A client's link fed untrusted datagrams: each input is a run of
// datagrams (u16 length, bytes) that reach the client through its loopback
// queue, some of them twice, with a send pump after every few, so early
// datagrams are stored and replayed and requests are answered. The link's
// lists stay whole, the early datagrams bounded, and what it held is given
// back when it closes.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "net/net.h"
#include "net/net_link.h"
#include "session/session.h"

namespace {

void readAll(uintptr_t, const uint8_t* payload, uint32_t length) {
    MsgReader r = msg_Reader(payload, length);
    char text[64];
    msg_GetString(&r, text, sizeof text);
    while (msg_Left(&r) >= 4) msg_GetU32(&r);
}

const MessageTableRecord kTable[] = {{1, 1, readAll, 0}, {7, 1, readAll, 0}, {0, 0, nullptr, 0}};

void checkWhole(const ConnectionRecord& r) {
    fuzz_Check(r.freeCount + r.sentCount == kLinkNodes);
    int32_t n = 0;
    for (const MessageNode* m = r.sentHead; m; m = m->next) ++n;
    fuzz_Check(n == r.sentCount);
    fuzz_Check(client_Early.count <= kLinkStoredMax);
    fuzz_Check(r.lastInOrder <= r.highest || r.highest == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        fuzz_InitHeaps();
        return true;
    }();
    (void)ready;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    mp_IsMultiplayer = 0;
    mp_IsHost = 1;
    que_LoopbackReset(&que_ClientToHost);
    fuzz_Check(client_OpenLink(kLinkToOwnHost, kTable) == 0);
    const uint8_t payload[40] = {'h', 'i', 0};
    size_t at = 0;
    for (int turn = 0; at + 2 <= size; ++turn) {
        const uint32_t length = data[at] | (data[at + 1] & 0x3F) << 8;
        const bool twice = data[at + 1] & 0x40;
        at += 2;
        const uint32_t n = length < size - at ? length : static_cast<uint32_t>(size - at);
        que_LoopbackPush(&que_HostToClient, data + at, n);
        if (twice) que_LoopbackPush(&que_HostToClient, data + at, n);
        at += n;
        client_ReceivePump();
        if (turn % 3 == 0) {
            que_QueueMessage(&client_Link, 1, turn % 2 ? kQueKeep : kQueOrdered, 4, payload, turn % 40);
            client_SendPump();
            client_TickResends();
        }
        checkWhole(client_Link);
        que_LoopbackReset(&que_ClientToHost);
    }
    client_CloseLink();
    que_LoopbackReset(&que_HostToClient);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}

// Control packets from anyone into a NetSock client: its dispatch while in
// a session with its three requests pending, the connect thread's handling
// of a connect reply, and the search's handling of an answer. The input is
// a run of packets, each {u8 route, u16 length, bytes}: route modulo 4
// picks the dispatch from the host, the dispatch from a stranger, the
// connect reply from the host, or a search answer. Every packet's bytes lie
// in a block of their exact length. After each packet the join status is
// one NetSock reports, the rings hold no more than they may and every
// found session has terminated texts; after the input the session ends
// with every block NetSock took for it given back. What the client sends
// goes to sockets of this process.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_netsock.h"
#include "net/net.h"
#include "net/netsock.h"
#include "net/netsock_local.h"
#include "net/netsock_wire.h"

namespace {

const uint32_t kLoopback = kFuzzLoopback;
const uint8_t kGuid[16] = {'f', 'u', 'z', 'z', ' ', 'n', 'e', 't', 's', 'o', 'c', 'k', ' ', 'c', 'l', 'i'};

FuzzUdpSink* g_sinks;  // the host, a stranger

void ask(NetSockRequest* r) { r->asked = r->answered + 1; }

void check() {
    NetSockState& s = netsock_State;
    const int32_t status = s.joinStatus;
    fuzz_Check(status == kNetSockJoining || status == kNetSockOk || status == kNetSockWrongPassword ||
               status == kNetSockRefused || status == kNetSockOtherApplication);
    fuzz_Check(netsock_QueueCount(&s.clientIn) <= kNetSockQueueFull);
    fuzz_Check((s.connectData == nullptr) == (s.connectDataSize == 0));
    std::lock_guard<std::mutex> hold(s.foundLock);
    for (uint32_t i = 0; i < kNetSockFoundMax; ++i) {
        const NetSockSessionEntry& e = s.found[i];
        if (!e.inUse) continue;
        fuzz_Check(std::memchr(e.config.name, 0, kNetSockNameSize) && std::memchr(e.config.password, 0, kNetSockPasswordSize));
        fuzz_Check(std::memcmp(e.config.appGuid, kGuid, 16) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        fuzz_EnterScratchFolder("/tmp/netsock_client_fuzz.XXXXXX");
        static FuzzUdpSink sinks[2];
        g_sinks = sinks;
        fuzz_OpenNetSock(sinks[0].port);
        // NetSock's blocks are given back before its allocator reports them.
        std::atexit([] { netsock_Shutdown(); });
        return true;
    }();
    (void)ready;
    NetSockState& s = netsock_State;
    const NetSockAllocStats before = netsock_AllocStats();
    const uint16_t host = g_sinks[0].port, stranger = g_sinks[1].port;
    netsock_BecomeClient(&s, kLoopback, host);
    s.connectAddress = kLoopback;
    s.connectPort = host;
    s.joinStatus = kNetSockJoining;
    std::memcpy(s.searchGuid, kGuid, 16);
    ask(&s.addRequest);
    ask(&s.removeRequest);
    ask(&s.disconnectRequest);
    netsock_StepRequests(&s);
    for (size_t at = 0; at + 3 <= size;) {
        const uint32_t route = data[at] % 4;
        const size_t length = std::min<size_t>(data[at + 1] | data[at + 2] << 8, size - at - 3);
        const std::vector<uint8_t> packet(data + at + 3, data + at + 3 + length);
        const uint32_t n = static_cast<uint32_t>(packet.size());
        at += 3 + length;
        if (route == 0) netsock_ClientDispatch(&s, packet.data(), n, kLoopback, host);
        if (route == 1) netsock_ClientDispatch(&s, packet.data(), n, kLoopback, stranger);
        if (route == 2) netsock_HandleConnectReply(&s, packet.data(), n, kLoopback, host);
        if (route == 3) netsock_HandleSearchAnswer(&s, packet.data(), n, kLoopback, host);
        check();
    }
    netsock_StepRequests(&s);
    netsock_StopThread(&s, &s.clientThread);
    netsock_ResetSession(&s);
    {
        std::lock_guard<std::mutex> hold(s.foundLock);
        for (uint32_t i = 0; i < kNetSockFoundMax; ++i) s.found[i] = {};
    }
    fuzz_Check(netsock_AllocStats().count == before.count && netsock_AllocStats().total == before.total);
    for (int i = 0; i < 2; ++i) g_sinks[i].drain();
    return 0;
}

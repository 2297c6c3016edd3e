// Control packets from anyone into a NetSock host's dispatch, with two
// connections held, each with its player, and the host's own player. The
// input is a run of packets, each {u8 sender, u16 length, bytes}: sender
// modulo 4 picks the first connection, the second, a stranger, or the
// service endpoint. Every packet's bytes lie in a block of their exact
// length. After each packet the tables must agree with themselves (the
// player count, every remote player on a live connection of its own, ids
// by slot), the rings hold no more than they may, and after the input the
// host leaves with every block NetSock took given back. The host's answers
// go to sockets of this process.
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
#include "net/netsock_wire.h"

namespace {

const uint32_t kLoopback = kFuzzLoopback;
const uint8_t kGuid[16] = {'f', 'u', 'z', 'z', ' ', 'n', 'e', 't', 's', 'o', 'c', 'k', ' ', 'h', 'o', 's'};

FuzzUdpSink* g_sinks;  // the two connections, the stranger, the service endpoint

void dispatch(const std::vector<uint8_t>& packet, uint32_t sender) {
    netsock_ServerDispatch(&netsock_State, packet.data(), static_cast<uint32_t>(packet.size()), kLoopback,
                           g_sinks[sender].port);
}

void host() {
    NetSockServerConfig c{};
    c.size = kNetSockConfigSize;
    c.maxPlayers = 4;
    std::memcpy(c.appGuid, kGuid, 16);
    std::strcpy(c.name, "fuzz");
    fuzz_Check(netsock_Host(&c) == kNetSockOk);
    NetSockPlayerDesc own{};
    std::strcpy(own.name, "own");
    uint32_t id = 0;
    fuzz_Check(netsock_AddPlayer(&id, &own, 1) == kNetSockOk);
    for (uint32_t sender : {0u, 1u}) {
        std::vector<uint8_t> p(kNetSockConnectSize);
        netsock_BuildConnect(p.data(), kGuid, "");
        dispatch(p, sender);
        NetSockPlayerDesc d{};
        std::strcpy(d.name, "remote");
        p.resize(kNetSockAddPlayerSize);
        netsock_BuildAddPlayer(p.data(), kNetSockAddPlayerSize, 1, &d);
        dispatch(p, sender);
    }
    fuzz_Check(netsock_State.hostConfig.currentPlayers == 3);
}

void checkTables() {
    NetSockState& s = netsock_State;
    uint32_t players = 0;
    for (uint32_t i = 0; i < s.tableSize; ++i) {
        const NetSockPlayer& p = s.players[i];
        if (!p.inUse) continue;
        ++players;
        fuzz_Check(p.id == i + kNetSockPlayerIdBase);
        fuzz_Check(p.description.name[kNetSockNameSize - 1] == 0 && p.description.idText[kNetSockIdTextSize - 1] == 0);
        fuzz_Check((p.userCopy == nullptr) == (p.description.userSize == 0));
        if (!p.remote) continue;
        fuzz_Check(p.connection && p.connection->inUse && p.connection->hasPlayer);
        for (uint32_t j = i + 1; j < s.tableSize; ++j)
            fuzz_Check(!s.players[j].inUse || s.players[j].connection != p.connection);
    }
    fuzz_Check(players == s.hostConfig.currentPlayers);
    fuzz_Check(s.connections[0].inUse && s.connections[0].address == kNetSockNone);
    fuzz_Check(netsock_QueueCount(&s.serverIn) <= kNetSockQueueFull);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        fuzz_EnterScratchFolder("/tmp/netsock_host_fuzz.XXXXXX");
        static FuzzUdpSink sinks[4];
        g_sinks = sinks;
        fuzz_OpenNetSock(0);
        netsock_SetServiceEndpoint(kLoopback, sinks[3].port);
        // NetSock's blocks are given back before its allocator reports them.
        std::atexit([] { netsock_Shutdown(); });
        return true;
    }();
    (void)ready;
    const NetSockAllocStats before = netsock_AllocStats();
    host();
    for (size_t at = 0; at + 3 <= size;) {
        const uint32_t sender = data[at] % 4;
        const size_t length = std::min<size_t>(data[at + 1] | data[at + 2] << 8, size - at - 3);
        const std::vector<uint8_t> packet(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        dispatch(packet, sender);
        checkTables();
    }
    netsock_ServerSecondTick(&netsock_State);
    checkTables();
    fuzz_Check(netsock_Leave() == kNetSockOk);
    fuzz_Check(netsock_AllocStats().count == before.count && netsock_AllocStats().total == before.total);
    for (int i = 0; i < 4; ++i) g_sinks[i].drain();
    return 0;
}

// The session search: the queries and the relay announcement it sends, the
// answers it keeps in the found-session table, and its reports.
#include <cstring>

#include "net/net_msg.h"
#include "net/net_socket.h"
#include "net/netsock_local.h"
#include "net/netsock_wire.h"

namespace {

constexpr uint32_t kBroadcastPorts = 16;

// Tells StoreFoundSession whether an answer brought a key of its own.
bool keyIsZero(const uint8_t key[16]) {
    for (int i = 0; i < 16; ++i)
        if (key[i]) return false;
    return true;
}

}  // namespace

// Outside broadcast mode one query goes to destPort. In broadcast mode sixteen go out, from
// destPort up to destPort + 15 * kSocketPortStep.
void netsock_SendQuery(NetSockState* s, uint32_t address) {
    uint8_t query[kNetSockQuerySize];
    const uint32_t n = netsock_BuildQuery(query, s->searchGuid);
    const uint16_t port = socket_State.destPort;
    if (!s->broadcastMode) {
        socket_SendTo(query, n, address, port);
        return;
    }
    // The ports a host may have stepped to when its own was taken.
    for (uint32_t k = 0; k < kBroadcastPorts; ++k)
        socket_SendTo(query, n, address, static_cast<uint16_t>(port + k * kSocketPortStep));
}

// Sent to the relay, with the peer's address and port as its content; while either endpoint is
// still incomplete nothing goes out. The four values are read once into locals, so those tested
// are those sent.
void netsock_SendRelayAnnounce(NetSockState* s) {
    const uint32_t relayAddress = s->relayAddress, relayPort = s->relayPort;
    const uint32_t peerAddress = s->peerAddress, peerPort = s->peerPort;
    if (!s->relayOn || !relayAddress || !relayPort || !peerAddress || !peerPort) return;
    uint8_t announce[kNetSockRelaySize];
    const uint32_t n =
        netsock_BuildRelayAnnounce(announce, static_cast<uint16_t>(peerPort), peerAddress, s->relayId);
    socket_SendTo(announce, n, relayAddress, static_cast<uint16_t>(relayPort));
}

// Packets that fail the check or are of another type are passed over uncounted; only an answer
// whose config cannot be read adds to droppedClient. Sessions of another application are ignored.
void netsock_HandleSearchAnswer(NetSockState* s, const uint8_t* packet, uint32_t length, uint32_t address,
                                uint16_t port) {
    NetSockPacket header;
    if (netsock_CheckPacket(packet, length, &header) != NetSockCheck::Ok || header.type != kNetSockAnswer) return;
    NetSockServerConfig config;
    if (!netsock_ReadConfig(packet + kNetSockHeaderSize, &config)) {
        ++s->droppedClient;
        return;
    }
    if (std::memcmp(config.appGuid, s->searchGuid, 16) == 0) netsock_StoreFoundSession(s, &config, address, port);
}

void netsock_StoreFoundSession(NetSockState* s, const NetSockServerConfig* config, uint32_t address,
                               uint16_t port) {
    // The whole lookup and update run under foundLock, which Join and ReportFoundSessions also
    // take to read the table.
    std::lock_guard<std::mutex> hold(s->foundLock);
    NetSockSessionEntry* entry = nullptr;
    // A host already listed is looked for first, so that its repeated answers refresh one entry
    // instead of filling the table. With the table full, known hosts are still refreshed and new
    // ones are left out.
    for (uint32_t i = 0; i < kNetSockFoundMax && !entry; ++i)
        if (s->found[i].inUse && s->found[i].address == address && s->found[i].port == port) entry = &s->found[i];
    for (uint32_t i = 0; i < kNetSockFoundMax && !entry; ++i)
        if (!s->found[i].inUse) entry = &s->found[i];
    if (!entry) return;
    entry->config = *config;
    entry->address = address;
    entry->port = port;
    entry->inUse = 1;
    // Join finds a session by its key alone, so an entry without one gets a key made from its
    // address and port. The same host gets the same key at each answer.
    if (keyIsZero(entry->config.key)) {
        uint8_t key[16] = {};
        MsgWriter w = msg_Writer(key, sizeof key);
        msg_PutU32(&w, address);
        msg_PutU16(&w, port);
        std::memcpy(entry->config.key, key, sizeof key);
    }
}

void netsock_ReportFoundSessions(NetSockState* s) {
    if (!s->searchCallback) return;
    // Copied under the lock and reported after it is released, so that a callback which calls back
    // into NetSock, as with Join, does not wait on a lock its own thread holds.
    NetSockServerConfig configs[kNetSockFoundMax];
    uint32_t n = 0;
    {
        std::lock_guard<std::mutex> hold(s->foundLock);
        for (uint32_t i = 0; i < kNetSockFoundMax; ++i)
            if (s->found[i].inUse) configs[n++] = s->found[i].config;
    }
    for (uint32_t i = 0; i < n; ++i) s->searchCallback(&configs[i], s->searchUser);
}

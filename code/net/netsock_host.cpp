// The host's side: its tables of connections and players, what it does
// with each control packet (on the server thread), its second tick, and
// its leaving.
#include <cstdio>
#include <cstring>

#include "net/net_socket.h"
#include "net/netsock_local.h"
#include "net/netsock_wire.h"

namespace {

// Runs a host session over two tables of equal size, connections and players, guarded by
// tableLock. The dispatcher checks a packet, takes the lock and hands it to one handler, so the
// handlers and table helpers expect the lock to be held. A peer first gets a connection, then a
// player on it, and only then is its data queued for the game. Joins and removals reach the game
// as notices in the same queue. The second tick drops silent connections, and leaving stops the
// server thread before it tells the peers and empties the tables.
void send(const uint8_t* packet, uint32_t length, uint32_t address, uint32_t port) {
    socket_SendTo(packet, length, address, static_cast<uint16_t>(port));
}

void replyConnect(uint16_t result, uint16_t reason, uint32_t hostPlayer, uint32_t address, uint16_t port) {
    uint8_t packet[kNetSockConnectReplySize];
    send(packet, netsock_BuildConnectReply(packet, result, reason, hostPlayer), address, port);
}

void replyWord(uint16_t type, uint32_t value, uint32_t address, uint32_t port) {
    uint8_t packet[kNetSockWordSize];
    send(packet, netsock_BuildWord(packet, type, value), address, port);
}

// Result 0 comes with the player's id, result 1 with kNetSockNone; the client reads both words
// back in its dispatcher.
void replyAdd(uint32_t result, uint32_t id, uint32_t address, uint16_t port) {
    uint8_t packet[kNetSockAddPlayerReplySize];
    send(packet, netsock_BuildTwoWords(packet, kNetSockAddPlayerReply, result, id), address, port);
}

// The service endpoint's /24 network (the first three bytes of the
// address as it travels) and its very port.
bool fromService(const NetSockState* s, uint32_t address, uint16_t port) {
    const uint32_t service = s->serviceAddress, servicePort = s->servicePort;
    uint8_t from[4], prefix[4];
    std::memcpy(from, &address, 4);
    std::memcpy(prefix, &service, 4);
    return servicePort != 0 && port == servicePort && std::memcmp(from, prefix, 3) == 0;
}

NetSockConnection* freeConnection(NetSockState* s) {
    for (uint32_t i = 0; i < s->tableSize; ++i)
        if (!s->connections[i].inUse) return &s->connections[i];
    return nullptr;
}

void answerQuery(NetSockState* s, const uint8_t* packet, uint32_t address, uint16_t port) {
    // An invisible host and a query for another application both get silence, not a refusal.
    if (s->invisible || std::memcmp(packet + kNetSockHeaderSize, s->hostConfig.appGuid, 16) != 0) return;
    NetSockConnection* c = netsock_FindConnection(s, address, port);
    // A peer that is searching again is taken to have left its session. Dropping it before the
    // answer is built means hostConfig already counts one player fewer.
    if (c && c->hasPlayer) netsock_DropConnection(s, c);
    uint8_t answer[kNetSockAnswerSize];
    send(answer, netsock_BuildAnswer(answer, &s->hostConfig), address, port);
}

void handleConnect(NetSockState* s, const uint8_t* packet, uint32_t address, uint16_t port) {
    // The application is checked before the password, then whether joins are allowed, then the
    // room; the first failure decides the reason sent.
    if (std::memcmp(packet + kNetSockHeaderSize, s->hostConfig.appGuid, 16) != 0)
        return replyConnect(kNetSockRefusedReply, kNetSockReasonGuid, kNetSockNone, address, port);
    if (s->hostConfig.flags & kNetSockFlagPassword) {
        char password[kNetSockPasswordSize];
        if (!netsock_ReadConnectPassword(packet, password) ||
            std::strncmp(password, s->hostConfig.password, kNetSockPasswordSize) != 0)
            return replyConnect(kNetSockRefusedReply, kNetSockReasonPassword, kNetSockNone, address, port);
    }
    // Closed joins are reported as a lack of room, which the client turns into kNetSockRefused.
    if (!s->joinAllowed) return replyConnect(kNetSockRefusedReply, kNetSockReasonNoRoom, kNetSockNone, address, port);
    // A repeated connect finds its own connection and is accepted again without using a second
    // slot or disturbing its player.
    NetSockConnection* c = netsock_FindConnection(s, address, port);
    if (!c) c = freeConnection(s);
    if (!c) {
        // When the table is full, only the service endpoint still gets in, by taking over slot 1;
        // a table of fewer than two slots has none to give.
        if (!fromService(s, address, port) || s->tableSize < 2)
            return replyConnect(kNetSockRefusedReply, kNetSockReasonNoRoom, kNetSockNone, address, port);
        c = &s->connections[1];
        if (c->inUse) {
            // Copied first, because netsock_DropConnection clears the slot before the evicted peer
            // is told.
            const uint32_t evictedAddress = c->address, evictedPort = c->port;
            netsock_DropConnection(s, c);
            replyWord(kNetSockDisconnectReply, 0, evictedAddress, evictedPort);
        }
    }
    // The slot holds only the address and port for now; hasPlayer is set when the peer's player is
    // created.
    if (!c->inUse) *c = NetSockConnection{1, address, 0, 0, 0, port};
    replyConnect(kNetSockAccepted, 0, s->hostPlayerId, address, port);
}

void handleAddPlayer(NetSockState* s, const uint8_t* packet, const NetSockPacket& header, uint32_t address,
                     uint16_t port) {
    NetSockPlayerDesc d;
    const uint8_t* data = nullptr;
    if (!netsock_ReadAddPlayer(packet, header, &d, &data)) {
        ++s->droppedHost;
        return;
    }
    NetSockConnection* c = netsock_FindConnection(s, address, port);
    if (!c) return replyAdd(1, kNetSockNone, address, port);
    // A repeated request, as after a lost reply, gets the id already given, with no second player
    // and no second notice.
    if (const NetSockPlayer* p = netsock_RemotePlayerOn(s, c)) return replyAdd(0, p->id, address, port);
    uint32_t id = 0;
    if (netsock_CreatePlayer(s, &id, &d, data, 0, 1, c) != kNetSockOk)
        return replyAdd(1, kNetSockNone, address, port);
    // netsock_CreatePlayer leaves this count to its caller, whereas netsock_DestroyPlayer lowers
    // it itself.
    ++s->hostConfig.currentPlayers;
    replyAdd(0, id, address, port);
    netsock_PushNotice(&s->serverIn, kNetSockPlayerJoined, id);
}

void handleRemovePlayer(NetSockState* s, const uint8_t* packet, uint32_t address, uint16_t port) {
    NetSockConnection* c = netsock_FindConnection(s, address, port);
    if (!c) {
        ++s->droppedHost;
        return;
    }
    NetSockPlayer* p = netsock_RemotePlayerOn(s, c);
    // A peer can remove only the player on its own connection, and only by its right id; otherwise
    // nothing changes and the answer is 1. Decided before the destruction, which clears the entry
    // and its id.
    const bool named = p && p->id == netsock_PacketWord(packet, kNetSockHeaderSize);
    if (named) netsock_DestroyPlayer(s, p);
    replyWord(kNetSockRemovePlayerReply, named ? 0 : 1, address, port);
}

void handleDisconnect(NetSockState* s, uint32_t address, uint16_t port) {
    NetSockConnection* c = netsock_FindConnection(s, address, port);
    if (c) netsock_DropConnection(s, c);
    // Tests only whether a connection was found; the slot itself is already empty by now.
    replyWord(kNetSockDisconnectReply, c ? 0 : 1, address, port);
}

void handleData(NetSockState* s, const uint8_t* packet, const NetSockPacket& header, uint32_t address,
                uint16_t port) {
    NetSockConnection* c = netsock_FindConnection(s, address, port);
    NetSockPlayer* p = c ? netsock_RemotePlayerOn(s, c) : nullptr;
    // Data counts as a sign of life even before the peer has a player, though without one the
    // packet is dropped.
    if (c) c->silence = 0;
    if (!p) {
        ++s->droppedHost;
        return;
    }
    ++p->dataPackets;
    netsock_QueuePush(packet + kNetSockDataPayload, header.length - kNetSockDataOverhead, &s->serverIn, p->id, 0,
                      kNetSockDropable);
}

void answerRelayProbe(NetSockState* s, const uint8_t* packet) {
    if (!s->probeEnabled || netsock_PacketWord(packet, 12) != s->probeId) return;
    uint8_t answer[kNetSockHeaderSize];
    // The answer goes to the address and port written inside the probe, not to its sender.
    send(answer, netsock_BuildEmpty(answer, kNetSockRelayAnswer), netsock_PacketWord(packet, 4),
         netsock_PacketHalf(packet, 8));
}

}  // namespace

NetSockConnection* netsock_FindConnection(NetSockState* s, uint32_t address, uint16_t port) {
    for (uint32_t i = 0; i < s->tableSize; ++i) {
        NetSockConnection& c = s->connections[i];
        if (c.inUse && c.address == address && c.port == port) return &c;
    }
    return nullptr;
}

NetSockPlayer* netsock_FindPlayer(NetSockState* s, uint32_t id) {
    const uint32_t slot = id - kNetSockPlayerIdBase;
    // An id is the slot plus kNetSockPlayerIdBase, so base + 3 is slot 3. An id below the base
    // would wrap in the unsigned subtraction, hence its own test. A freed table has size 0, so the
    // null players pointer is not read.
    if (id < kNetSockPlayerIdBase || slot >= s->tableSize || !s->players[slot].inUse) return nullptr;
    return &s->players[slot];
}

NetSockPlayer* netsock_RemotePlayerOn(NetSockState* s, const NetSockConnection* c) {
    // The host's own player is passed over, because only entries marked remote count.
    for (uint32_t i = 0; i < s->tableSize; ++i) {
        NetSockPlayer& p = s->players[i];
        if (p.inUse && p.remote && p.connection == c) return &p;
    }
    return nullptr;
}

int32_t netsock_CreatePlayer(NetSockState* s, uint32_t* id, const NetSockPlayerDesc* d, const uint8_t* data,
                             uint32_t hostFlag, uint32_t remote, NetSockConnection* c) {
    NetSockPlayer* p = nullptr;
    for (uint32_t i = 0; i < s->tableSize && !p; ++i)
        if (!s->players[i].inUse) p = &s->players[i];
    if (!p) return kNetSockRefused;
    uint8_t* copy = nullptr;
    if (d->userSize) {
        copy = static_cast<uint8_t*>(netsock_Alloc(d->userSize, 0, "player->Data.UserBuffer"));
        // The copy is allocated before the slot is touched, so a failure leaves the table
        // unchanged.
        if (!copy) return kNetSockRefused;
        if (data) std::memcpy(copy, data, d->userSize);
    }
    *p = NetSockPlayer{};
    p->description = *d;
    // The description may come from the network, so both texts are cut off at their last byte.
    p->description.name[kNetSockNameSize - 1] = 0;
    p->description.idText[kNetSockIdTextSize - 1] = 0;
    p->description.userData = copy;
    // userCopy is the pointer that gets freed; userData in the description only refers to the same
    // block.
    p->userCopy = copy;
    p->remote = remote;
    p->inUse = 1;
    // Ids follow slots, so a slot used again gives its new player the id of the former one.
    p->id = static_cast<uint32_t>(p - s->players) + kNetSockPlayerIdBase;
    p->connection = c;
    if (c) {
        c->hasPlayer = 1;
        c->remote = remote;
    }
    if (hostFlag & 1) s->hostPlayerId = p->id;
    // Without an id text the connection serves as one: address 0x0100007f and port 6000 give
    // "0100007f:1770".
    if (!p->description.idText[0] && c)
        std::snprintf(p->description.idText, kNetSockIdTextSize, "%08x:%04x", c->address, c->port & 0xFFFF);
    *id = p->id;
    return kNetSockOk;
}

void netsock_DestroyPlayer(NetSockState* s, NetSockPlayer* p) {
    // Queued first, while the entry still holds its id. The caller's pointer then refers to an
    // empty slot.
    netsock_PushNotice(&s->serverIn, kNetSockPlayerRemoved, p->id);
    if (p->id == s->hostPlayerId) s->hostPlayerId = kNetSockNone;
    netsock_Free(p->userCopy);
    *p = NetSockPlayer{};
    // The test keeps the unsigned count from wrapping below zero.
    if (s->hostConfig.currentPlayers) --s->hostConfig.currentPlayers;
}

// Sends nothing to the peer; a caller that wants it told must do so itself, with the address saved
// beforehand.
void netsock_DropConnection(NetSockState* s, NetSockConnection* c) {
    for (uint32_t i = 0; i < s->tableSize; ++i)
        if (s->players[i].inUse && s->players[i].connection == c) netsock_DestroyPlayer(s, &s->players[i]);
    *c = NetSockConnection{};
}

void netsock_ServerDispatch(NetSockState* s, const uint8_t* packet, uint32_t length, uint32_t address,
                            uint16_t port) {
    NetSockPacket header;
    const NetSockCheck check = netsock_CheckPacket(packet, length, &header);
    if (check == NetSockCheck::Malformed) {
        ++s->droppedHost;
        return;
    }
    // Held until the handler returns, so no handler may lock it again or call netsock_FreeTables.
    std::lock_guard<std::mutex> hold(s->tableLock);
    if (!s->players) return;
    // A packet that is well formed but not Ok is switched as type 0 instead of by the type it
    // claims.
    switch (check == NetSockCheck::Ok ? header.type : 0) {
        case kNetSockQuery: return answerQuery(s, packet, address, port);
        case kNetSockConnect: return handleConnect(s, packet, address, port);
        case kNetSockAddPlayer: return handleAddPlayer(s, packet, header, address, port);
        case kNetSockRemovePlayer: return handleRemovePlayer(s, packet, address, port);
        case kNetSockDisconnect: return handleDisconnect(s, address, port);
        case kNetSockData: return handleData(s, packet, header, address, port);
        case kNetSockRelayProbe: return answerRelayProbe(s, packet);
        case kNetSockPing:
        case kNetSockUnused:
        case kNetSockRelayAnswer: return;
        default: ++s->unknownHost;
    }
}

void netsock_ServerSecondTick(NetSockState* s) {
    std::lock_guard<std::mutex> hold(s->tableLock);
    for (uint32_t i = 0; i < s->tableSize; ++i) {
        NetSockConnection& c = s->connections[i];
        // The counter is raised before the comparison: with a time-out of 30 the connection goes
        // on the 31st tick without data. It also counts while the time-out is 0, but then drops no
        // one. An address of kNetSockNone is exempt.
        if (c.inUse && c.address != kNetSockNone && ++c.silence > s->timeoutSeconds && s->timeoutSeconds)
            netsock_DropConnection(s, &c);
        NetSockPlayer& p = s->players[i];
        // Runs after the drop, so a player just removed from this slot gains no second.
        if (p.inUse && p.remote) ++p.seconds;
    }
}

void netsock_HostLeave(NetSockState* s) {
    // Stopped before the lock is taken, so the server thread is not left waiting on it, and no new
    // peer joins during the farewell.
    netsock_StopThread(s, &s->serverThread);
    {
        std::lock_guard<std::mutex> hold(s->tableLock);
        uint8_t lost[kNetSockHeaderSize];
        const uint32_t n = netsock_BuildEmpty(lost, kNetSockSessionLost);
        for (uint32_t i = 0; i < s->tableSize; ++i) {
            NetSockPlayer& p = s->players[i];
            // Sent before the players are destroyed, since their entries lead to the addresses.
            if (p.inUse && p.remote && p.connection) send(lost, n, p.connection->address, p.connection->port);
        }
        for (uint32_t i = 0; i < s->tableSize; ++i)
            if (s->players[i].inUse) netsock_DestroyPlayer(s, &s->players[i]);
    }
    // Called after the block above has released tableLock, which netsock_FreeTables takes itself.
    netsock_FreeTables(s);
    s->inSession = 0;
}

// Replaces an earlier netdump.txt. The tables stay locked while the file is written, so packet
// handling waits for it.
void netsock_DumpTables(NetSockState* s) {
    std::FILE* f = std::fopen("netdump.txt", "w");
    if (!f) return;
    std::lock_guard<std::mutex> hold(s->tableLock);
    std::fputs("CONNECTIONS\n\n", f);
    for (uint32_t i = 0; i < s->tableSize; ++i) {
        const NetSockConnection& c = s->connections[i];
        std::fprintf(f, "Slot %03d - InUse = %d - IP = %8x HasPlayer = %d RecTicks = %4d Remote = %d\n", i, c.inUse,
                     c.address, c.hasPlayer, c.silence, c.remote);
    }
    std::fputs("PLAYERS\n\n", f);
    for (uint32_t i = 0; i < s->tableSize; ++i) {
        const NetSockPlayer& p = s->players[i];
        // The pointer difference gives the connection's slot, and -1 stands for a player without
        // one.
        const int32_t slot = p.connection ? static_cast<int32_t>(p.connection - s->connections) : -1;
        std::fprintf(f, "Player %3d - InUse = %d - ID = %8x ConSlot = %3d Remote = %d\n", i, p.inUse, p.id, slot,
                     p.remote);
    }
    std::fclose(f);
}

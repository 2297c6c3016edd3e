// NetSock's session operations on the caller's thread: hosting, joining,
// leaving, the search, players, sends and receives, and the queries.
#include <cstring>

#include "net/net.h"
#include "net/net_socket.h"
#include "net/netsock_local.h"
#include "net/netsock_wire.h"

namespace {

// Callers return any non-zero result as it stands, which relies on kNetSockOk being 0.
int32_t checkOpen(const NetSockState* s) {
    if (!s->initialised) return kNetSockNotInitialised;
    if (!s->socketOpen) return kNetSockNotOpen;
    return kNetSockOk;
}

// A copy of the caller's config with its texts terminated in their fields.
NetSockServerConfig terminated(const NetSockServerConfig* config) {
    NetSockServerConfig c = *config;
    // A text that fills its whole field loses its last character to the terminator.
    c.name[kNetSockNameSize - 1] = 0;
    c.password[kNetSockPasswordSize - 1] = 0;
    return c;
}

// The host's own players are created as not remote and without a connection, so SendToPlayer
// answers kNetSockNoPlayer for them. currentPlayers is raised under the same lock as the table.
int32_t addHostPlayer(NetSockState* s, uint32_t* id, const NetSockPlayerDesc* d, uint32_t hostFlag) {
    std::lock_guard<std::mutex> hold(s->tableLock);
    const int32_t result =
        netsock_CreatePlayer(s, id, d, static_cast<const uint8_t*>(d->userData), hostFlag, 0, nullptr);
    if (result == kNetSockOk) ++s->hostConfig.currentPlayers;
    return result;
}

// A client has no player table to write to: it builds an add-player packet, hands it to the client
// thread through addRequest and blocks in netsock_Ask until that thread answers. The id is written
// only on success.
int32_t requestAddPlayer(NetSockState* s, uint32_t* id, const NetSockPlayerDesc* d) {
    if (s->sessionLost) return kNetSockRefused;
    // ReadCustomerId is given this copy's idText, so the caller's description stays as it was.
    NetSockPlayerDesc description = *d;
    netsock_ReadCustomerId(description.idText);
    NetSockRequest* r = &s->addRequest;
    // The previous request's packet is kept until the next one replaces it here. Its length is
    // zeroed too, so a packet that is too long or gets no memory ends in kNetSockBadArgument
    // below.
    netsock_Free(r->packet);
    r->packetLength = 0;
    // Summed in 64 bits, so that a huge userSize cannot wrap to a small length and pass the limit.
    const uint64_t length = uint64_t{kNetSockAddPlayerSize} + d->userSize;
    r->packet = length <= kNetSockPacketMax ? static_cast<uint8_t*>(netsock_Alloc(length, 0, "NetSock.addplayer"))
                                            : nullptr;
    // Request numbers sent here are odd: with requestNumber at 4, it becomes 5 and the packet
    // carries 9.
    if (r->packet)
        r->packetLength = netsock_BuildAddPlayer(r->packet, static_cast<uint32_t>(length),
                                                 2 * ++s->requestNumber - 1, &description);
    if (!r->packetLength) return kNetSockBadArgument;
    // Any non-zero answer counts as a refusal, including the 2 given when no client thread runs.
    if (netsock_Ask(s, r) != 0) return kNetSockRefused;
    *id = r->id;
    return kNetSockOk;
}

// A data packet built in the user buffer and pushed onto the ring.
int32_t pushData(NetSockState* s, const uint8_t* data, uint32_t length, NetSockQueue* q, uint32_t address,
                 uint16_t port) {
    // The ring copies the packet, so userBuffer is free again for the next send.
    const uint32_t n = netsock_BuildData(s->userBuffer, data, length);
    // Option 0 means not drop-able: the packet is still taken beyond 2,048 waiting and refused
    // from 4,086. A refusal shows in the ring's dropped count, not in the result.
    netsock_QueuePush(s->userBuffer, n, q, address, port, 0);
    return kNetSockOk;
}

}  // namespace

// The arguments and state are checked before anything running is disturbed. After that the order
// matters: other threads stopped, old session reset, config and tables filled, and only then the
// server thread started on them.
int32_t netsock_Host(const NetSockServerConfig* config) {
    NetSockState* s = &netsock_State;
    if (const int32_t r = checkOpen(s)) return r;
    if (!config) return kNetSockBadArgument;
    if (config->size != kNetSockConfigSize) return kNetSockBadConfig;
    if (s->inSession) return kNetSockInSession;
    if (config->maxPlayers == 0) return kNetSockBadArgument;
    // One thread takes what arrives on the socket.
    netsock_CancelConnect();
    if (s->searchThread.running) netsock_StopSearch();
    netsock_ResetSession(s);
    s->hostConfig = terminated(config);
    // The caller's count is discarded; addHostPlayer counts from zero.
    s->hostConfig.currentPlayers = 0;
    // The flag follows from the password, so the caller need not set it.
    if (s->hostConfig.password[0]) s->hostConfig.flags |= kNetSockFlagPassword;
    {
        std::lock_guard<std::mutex> hold(s->tableLock);
        // Widened before the multiplication, so a very large maxPlayers gives a size above
        // kNetSockAllocMax, and so no block, rather than a wrapped product.
        const int64_t n = config->maxPlayers;
        s->players = static_cast<NetSockPlayer*>(
            netsock_Alloc(n * int64_t{sizeof(NetSockPlayer)}, kNetSockZeroFill, "NetSock.serverthread.PlayerBuffer"));
        s->connections = static_cast<NetSockConnection*>(netsock_Alloc(
            n * int64_t{sizeof(NetSockConnection)}, kNetSockZeroFill, "NetSock.serverthread.ConnectionBuffer"));
        // One table without the other is of no use: both are given back and the pointers cleared,
        // and as role and inSession are not yet set, no session is entered.
        if (!s->players || !s->connections) {
            netsock_Free(s->players);
            netsock_Free(s->connections);
            s->players = nullptr;
            s->connections = nullptr;
            return kNetSockNoMemory;
        }
        s->tableSize = config->maxPlayers;
        // Slot 0 is occupied from the start under the address kNetSockNone, which TickPlayers
        // passes over. With maxPlayers 8, slots 1 to 7 remain for others.
        s->connections[0] = NetSockConnection{1, kNetSockNone, 0, 0, 0, 0xFFFF};
    }
    s->probeEnabled = net_Front.relayProbeEnabled;
    s->probeId = net_Front.relayProbeId;
    netsock_StartServer(s);
    s->role = kNetSockRoleHost;
    s->inSession = 1;
    return kNetSockOk;
}

// Meant to be called repeatedly. The first call looks up the session, starts the connect thread
// and answers kNetSockJoining; later calls answer the same until the thread has a result, then
// stop it and return that result once. While an attempt runs, the config passed is checked but not
// otherwise used.
int32_t netsock_Join(const NetSockServerConfig* config) {
    NetSockState* s = &netsock_State;
    if (const int32_t r = checkOpen(s)) return r;
    if (!config) return kNetSockBadArgument;
    if (config->size != kNetSockConfigSize) return kNetSockBadConfig;
    if (s->connectThread.running) {
        // Read once, so that the value tested is also the one acted on and returned.
        const int32_t status = s->joinStatus;
        if (status == kNetSockJoining) return status;
        netsock_StopThread(s, &s->connectThread);
        // After a failed attempt this lets the next call start a new one.
        s->connectThread.running = 0;
        if (status == kNetSockOk) netsock_BecomeClient(s, s->replyAddress, s->replyPort);
        return status;
    }
    if (s->inSession) return kNetSockInSession;
    if (s->searchThread.running) netsock_StopSearch();
    netsock_ResetSession(s);
    s->joinConfig = terminated(config);
    {
        std::lock_guard<std::mutex> hold(s->foundLock);
        // The key is the one the search reported, which may have been made from the host's address
        // and port by StoreFoundSession.
        const NetSockSessionEntry* entry = nullptr;
        for (uint32_t i = 0; i < kNetSockFoundMax && !entry; ++i)
            if (s->found[i].inUse && std::memcmp(s->found[i].config.key, config->key, 16) == 0) entry = &s->found[i];
        if (!entry) return kNetSockNotFound;
        s->connectAddress = entry->address;
        // In broadcast mode the host may have answered from a stepped port, so the port its answer
        // came from is used.
        s->connectPort = s->broadcastMode ? entry->port : s->gamePort;
        if (s->broadcastMode) socket_State.destPort = entry->port;
    }
    if (socket_Rebind() != 0) {
        // With socketOpen cleared, the calls that go through checkOpen answer kNetSockNotOpen from
        // here on.
        socket_Close();
        s->socketOpen = 0;
        return kNetSockOpenFailed;
    }
    netsock_StartConnect(s);
    return kNetSockJoining;
}

// Does nothing without a running attempt, so Host and StartSearch call it unconditionally. The
// attempt's result is discarded.
void netsock_CancelConnect() {
    NetSockState* s = &netsock_State;
    if (!s->connectThread.running) return;
    // Set before the thread is stopped, so that it can be seen while StopThread waits.
    s->cancel = 1;
    netsock_StopThread(s, &s->connectThread);
    s->connectThread.running = 0;
}

// Asks for no open socket, so a session can still be left after the socket was closed.
int32_t netsock_Leave() {
    NetSockState* s = &netsock_State;
    if (!s->initialised) return kNetSockNotInitialised;
    if (!s->inSession) return kNetSockNotInSession;
    if (s->role == kNetSockRoleHost)
        netsock_HostLeave(s);
    else
        netsock_ClientLeave(s);
    return kNetSockOk;
}

// The first call starts the search thread. While it runs, each further call reports the sessions
// found so far and answers kNetSockSearchRunning, so the caller polls by calling again.
int32_t netsock_StartSearch(const NetSockServerConfig* request, uint32_t, NetSockSearchCallback callback,
                            uintptr_t user, uintptr_t extra) {
    NetSockState* s = &netsock_State;
    if (const int32_t r = checkOpen(s)) return r;
    if (!request || !callback) return kNetSockBadArgument;
    if (s->inSession) return kNetSockInSession;
    if (s->searchThread.running) {
        // Reported to the callback and user value of the call that started the search; those
        // passed now are not stored.
        netsock_ReportFoundSessions(s);
        return kNetSockSearchRunning;
    }
    netsock_CancelConnect();
    s->searchCallback = callback;
    s->searchUser = user;
    s->searchExtra = extra;
    // Stored before the thread starts, since the queries carry this id and the answers are
    // compared with it.
    std::memcpy(s->searchGuid, request->appGuid, 16);
    netsock_StartSearchThread(s);
    return kNetSockOk;
}

// The found sessions are not touched here: Join stops the search first and looks its session up
// afterwards.
int32_t netsock_StopSearch() {
    NetSockState* s = &netsock_State;
    if (!s->initialised) return kNetSockNotInitialised;
    if (!s->searchThread.running) return kNetSockSearchNotRunning;
    netsock_StopThread(s, &s->searchThread);
    return kNetSockOk;
}

// User data may be absent only when its size is 0. hostFlag matters on the host alone; a client's
// request does not carry it.
int32_t netsock_AddPlayer(uint32_t* id, const NetSockPlayerDesc* description, uint32_t hostFlag) {
    NetSockState* s = &netsock_State;
    if (!s->initialised) return kNetSockNotInitialised;
    if (!id || !description || (description->userSize && !description->userData)) return kNetSockBadArgument;
    if (!s->inSession) return kNetSockNotInSession;
    return s->role == kNetSockRoleHost ? addHostPlayer(s, id, description, hostFlag)
                                       : requestAddPlayer(s, id, description);
}

// The host removes the player from its table directly, while a client asks its thread and waits
// for the answer.
int32_t netsock_RemovePlayer(uint32_t id) {
    NetSockState* s = &netsock_State;
    if (!s->initialised) return kNetSockNotInitialised;
    if (!s->inSession) return kNetSockNotInSession;
    if (s->role == kNetSockRoleHost) {
        std::lock_guard<std::mutex> hold(s->tableLock);
        NetSockPlayer* p = netsock_FindPlayer(s, id);
        if (!p) return kNetSockNoPlayer;
        netsock_DestroyPlayer(s, p);
        return kNetSockOk;
    }
    s->removeRequest.id = id;
    const uint32_t result = netsock_Ask(s, &s->removeRequest);
    // Answer 1 means the player is unknown; any other non-zero answer, such as 2 without a client
    // thread, becomes a refusal.
    return result == 0 ? kNetSockOk : result == 1 ? kNetSockNoPlayer : kNetSockRefused;
}

// On entry length holds the buffer's capacity, on return the message's size, or 0 when none was
// delivered. A sender of 0 marks a notice.
int32_t netsock_Receive(uint8_t* buffer, uint32_t* length, uint32_t* from) {
    NetSockState* s = &netsock_State;
    if (!s->initialised) return kNetSockNotInitialised;
    if (!buffer || !length) return kNetSockBadArgument;
    const uint32_t capacity = *length;
    *length = 0;
    NetSockQueue* q = s->role == kNetSockRoleHost     ? &s->serverIn
                      : s->role == kNetSockRoleClient ? &s->clientIn
                                                      : nullptr;
    if (!q) return kNetSockNothing;
    // Messages too long for the buffer are dropped and counted until one fits or the ring is
    // empty. With room for 512 bytes and messages of 900 and 100 waiting, the first adds one to
    // droppedReceive and the second is returned.
    for (;;) {
        uint32_t size = 0, sender = 0, port = 0;
        const int32_t got = netsock_QueuePop(buffer, capacity, &size, q, &sender, &port);
        if (got == 0) return kNetSockNothing;
        if (got > 0) {
            *length = size;
            if (from) *from = sender;
            return kNetSockOk;
        }
        ++s->droppedReceive;
    }
}

int32_t netsock_SendToPlayer(const uint8_t* data, uint32_t length, uint32_t player) {
    NetSockState* s = &netsock_State;
    if (const int32_t r = checkOpen(s)) return r;
    if (!data || length == 0 || length > kNetSockDataMax) return kNetSockBadArgument;
    if (!s->inSession) return kNetSockNotInSession;
    if (s->role != kNetSockRoleHost) return kNetSockNeedsHost;
    // Copied out under tableLock, so the push needs neither the lock nor the connection, which may
    // be dropped in the meantime.
    uint32_t address = 0, port = 0;
    {
        std::lock_guard<std::mutex> hold(s->tableLock);
        const NetSockPlayer* p = netsock_FindPlayer(s, player);
        if (!p || !p->connection) return kNetSockNoPlayer;
        address = p->connection->address;
        port = p->connection->port;
    }
    return pushData(s, data, length, &s->serverOut, address, static_cast<uint16_t>(port));
}

// The client's counterpart of SendToPlayer: it has a single destination, so no table is searched
// and no lock is taken.
int32_t netsock_SendToHost(const uint8_t* data, uint32_t length) {
    NetSockState* s = &netsock_State;
    if (const int32_t r = checkOpen(s)) return r;
    if (!data || length == 0 || length > kNetSockDataMax) return kNetSockBadArgument;
    if (!s->inSession) return kNetSockNotInSession;
    if (s->role != kNetSockRoleClient) return kNetSockNeedsClient;
    return pushData(s, data, length, &s->clientOut, s->dataAddress, s->dataPort);
}

int32_t netsock_GetPlayerInfo(uint32_t id, NetSockPlayerDesc* out) {
    NetSockState* s = &netsock_State;
    // Cleared before the checks, so every failure leaves an empty description rather than old
    // contents.
    if (out) *out = NetSockPlayerDesc{};
    if (!s->initialised) return kNetSockNotInitialised;
    if (!out) return kNetSockBadArgument;
    if (!s->inSession) return kNetSockNotInSession;
    // The player table belongs to the host; a client gets success with the empty description.
    if (s->role != kNetSockRoleHost) return kNetSockOk;
    std::lock_guard<std::mutex> hold(s->tableLock);
    const NetSockPlayer* p = netsock_FindPlayer(s, id);
    if (!p) return kNetSockNoPlayer;
    std::memcpy(out->name, p->description.name, sizeof out->name);
    // This points at the table's own copy, which is freed when the player is destroyed; the caller
    // does not own it.
    out->userData = p->description.userData;
    out->userSize = p->description.userSize;
    return kNetSockOk;
}

// Each role keeps the id in a field of its own, and the host's is read under tableLock.
int32_t netsock_GetHostPlayerId(uint32_t* id) {
    NetSockState* s = &netsock_State;
    if (!s->initialised) return kNetSockNotInitialised;
    if (!id) return kNetSockBadArgument;
    if (!s->inSession) return kNetSockNotInSession;
    if (s->role == kNetSockRoleHost) {
        std::lock_guard<std::mutex> hold(s->tableLock);
        *id = s->hostPlayerId;
    } else {
        *id = s->clientHostPlayerId;
    }
    return kNetSockOk;
}

// A player without a connection, such as one the host added itself, succeeds with address 0 and
// port 0.
int32_t netsock_GetPlayerAddressPort(uint32_t id, uint32_t* address, uint16_t* port) {
    NetSockState* s = &netsock_State;
    if (!s->initialised) return kNetSockNotInitialised;
    if (!address || !port) return kNetSockBadArgument;
    if (!s->inSession) return kNetSockNotInSession;
    if (s->role != kNetSockRoleHost) return kNetSockNeedsHost;
    std::lock_guard<std::mutex> hold(s->tableLock);
    const NetSockPlayer* p = netsock_FindPlayer(s, id);
    if (!p) return kNetSockNoPlayer;
    *address = p->connection ? p->connection->address : 0;
    *port = p->connection ? static_cast<uint16_t>(p->connection->port) : 0;
    return kNetSockOk;
}

int32_t netsock_GetPlayerAddress(uint32_t id, uint32_t* address) {
    if (!netsock_State.initialised) return kNetSockNotInitialised;
    // This pair of arguments asks for a dump of the tables instead of a lookup. The pointer is
    // only compared, and the return keeps it from reaching the lookup, which would write through
    // it.
    if (id == kNetSockNone && reinterpret_cast<uintptr_t>(address) == kNetSockDumpPointer) {
        netsock_DumpTables(&netsock_State);
        return kNetSockNoPlayer;
    }
    uint16_t port = 0;
    return netsock_GetPlayerAddressPort(id, address, &port);
}

int32_t netsock_TickPlayers() {
    NetSockState* s = &netsock_State;
    if (const int32_t r = checkOpen(s)) return r;
    if (!s->inSession) return kNetSockNotInSession;
    std::lock_guard<std::mutex> hold(s->tableLock);
    // Both tables have tableSize entries, so one index serves for both. Only remote players in use
    // count a tick.
    for (uint32_t i = 0; i < s->tableSize; ++i) {
        const NetSockConnection& c = s->connections[i];
        NetSockPlayer& p = s->players[i];
        if (c.inUse && c.address != kNetSockNone && p.inUse && p.remote) ++p.ticks;
    }
    return kNetSockOk;
}

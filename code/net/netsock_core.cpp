// NetSock's state, its initialisation and shutdown, the socket's opening
// and closing, and the small settings and queries.
#include <cstring>

#include "net/net_socket.h"
#include "net/netsock_local.h"

// Holds the one shared state of the networking layer and moves it through its life: initialise,
// set ports and mode, open, run sessions, close, shut down. Settings that depend on initialisation
// refuse to work before it, while the relay, service and driven settings do not check. Teardown
// stops the threads before releasing the buffers and tables they work on. The reset helpers nest:
// clearing the initialised part also clears the session, and clearing the session frees the
// tables, queues and pending requests.
NetSockState netsock_State;

namespace {

// The request's packet is owned here and freed, so neither the asker nor the client thread may
// still be using it.
void clearRequest(NetSockRequest* r) {
    r->asked = 0;
    r->answered = 0;
    r->result = r->id = r->working = r->passes = 0;
    netsock_Free(r->packet);
    r->packet = nullptr;
    r->packetLength = 0;
}

// Resets the words of a stopped thread; its buffer stays, since that lives from netsock_Init to
// netsock_Shutdown.
void clearThreadWords(NetSockThread* t) {
    t->stop = 0;
    t->running = 0;
    t->timer = t->passes = t->lossMask = 0;
    t->random = {};
}

void stopEveryThread(NetSockState* s) {
    for (NetSockThread* t : {&s->searchThread, &s->connectThread, &s->serverThread, &s->clientThread})
        netsock_StopThread(s, t);
}

// Pointers are nulled after freeing, so a second call or a half-finished initialisation does no
// harm.
void freeBuffers(NetSockState* s) {
    for (NetSockThread* t : {&s->searchThread, &s->connectThread, &s->serverThread, &s->clientThread}) {
        netsock_Free(t->buffer);
        t->buffer = nullptr;
    }
    netsock_Free(s->userBuffer);
    s->userBuffer = nullptr;
    netsock_Free(s->found);
    s->found = nullptr;
}

// The part from initialised to the relay words.
void resetInitialised(NetSockState* s) {
    // timeoutSeconds, joinAllowed, driven and the service endpoint are not touched here: they
    // outlast a new netsock_Init and go back to their defaults only in netsock_Reset.
    s->initialised = s->socketOpen = 0;
    std::memset(s->openAddressText, 0, sizeof s->openAddressText);
    s->openAddress = s->broadcastMode = 0;
    s->bufferSize = 0;
    s->gamePort = s->localPort = 0;
    s->socketModeWord = 0;
    s->compressHostData = 0;
    s->invisible = 0;
    s->relayOn = s->relayAddress = s->relayPort = s->peerAddress = s->peerPort = s->relayId = 0;
    clearThreadWords(&s->searchThread);
    s->searchCallback = nullptr;
    s->searchUser = s->searchExtra = 0;
    std::memset(s->searchGuid, 0, sizeof s->searchGuid);
    netsock_ResetSession(s);
}

bool connected(const NetSockState* s) { return s->initialised && s->socketOpen; }

}  // namespace

// Takes tableLock itself, so a caller must have released it. With the table size at 0 and the
// pointers null, later lookups find nothing and netsock_ServerDispatch returns early.
void netsock_FreeTables(NetSockState* s) {
    std::lock_guard<std::mutex> hold(s->tableLock);
    // The user copies go first, because the player entries are the way to reach them.
    for (uint32_t i = 0; s->players && i < s->tableSize; ++i) netsock_Free(s->players[i].userCopy);
    netsock_Free(s->players);
    netsock_Free(s->connections);
    s->players = nullptr;
    s->connections = nullptr;
    s->tableSize = 0;
    s->hostPlayerId = kNetSockNone;
}

// The connect, server and client threads must have stopped: their words are cleared and what they
// use is freed. The search thread is left alone, since a search is not part of a session.
void netsock_ResetSession(NetSockState* s) {
    s->inSession = s->role = 0;
    s->hostConfig = {};
    s->sessionHostAddress = s->dataAddress = 0;
    s->sessionHostPort = s->dataPort = 0;
    s->connectAddress = 0;
    s->connectPort = 0;
    s->cancel = 0;
    s->joinStatus = 0;
    s->joinConfig = {};
    netsock_Free(s->connectData);
    s->connectData = nullptr;
    s->connectDataSize = 0;
    s->replyAddress = 0;
    s->replyPort = 0;
    s->probeEnabled = s->probeId = 0;
    netsock_FreeTables(s);
    for (NetSockThread* t : {&s->connectThread, &s->serverThread, &s->clientThread}) clearThreadWords(t);
    for (NetSockQueue* q : {&s->serverIn, &s->serverOut, &s->clientIn, &s->clientOut}) {
        netsock_QueueClear(q);
        std::lock_guard<std::mutex> hold(q->lock);
        q->count = 0;
        q->dropped = 0;
    }
    for (NetSockRequest* r : {&s->addRequest, &s->removeRequest, &s->disconnectRequest}) clearRequest(r);
    s->clientHostPlayerId = 0;
    s->silenceSeconds = s->reportCounter = 0;
    s->sessionLost = 0;
}

void netsock_Reset() {
    NetSockState* s = &netsock_State;
    // Threads first, then the socket, then the buffers, so that nothing is taken away from a
    // running thread.
    stopEveryThread(s);
    if (s->socketOpen) socket_Close();
    freeBuffers(s);
    resetInitialised(s);
    s->requestNumber = 0;
    s->joinAllowed = 1;
    s->timeoutSeconds = kNetSockDefaultTimeout;
    s->driven = 0;
    s->serviceAddress = 0;
    s->servicePort = 0;
    s->unknownHost = s->unknownClient = s->droppedHost = s->droppedClient = s->droppedReceive = 0;
}

int32_t netsock_Init() {
    NetSockState* s = &netsock_State;
    // A second initialisation shuts down the first one, so its threads, socket and buffers are not
    // lost when the state is cleared.
    if (s->initialised) netsock_Shutdown();
    resetInitialised(s);
    // Must follow resetInitialised, which would clear the invisible flag again.
    netsock_ReadTimeout();
    netsock_ReadInvisible();
    netsock_ReadNoJoin();
    s->initialised = 1;
    s->bufferSize = kNetSockBufferSize;
    for (NetSockThread* t : {&s->searchThread, &s->connectThread, &s->serverThread, &s->clientThread})
        t->buffer = static_cast<uint8_t*>(netsock_Alloc(kNetSockBufferSize, 0, "NetSock.sys_buffer"));
    s->userBuffer = static_cast<uint8_t*>(netsock_Alloc(kNetSockBufferSize, 0, "NetSock.user_buffer"));
    s->found = static_cast<NetSockSessionEntry*>(netsock_Alloc(int64_t{kNetSockFoundMax} * sizeof(NetSockSessionEntry),
                                                               kNetSockZeroFill, "NetSock.enumthread.SessionBuffer"));
    bool allocated = s->userBuffer && s->found;
    for (NetSockThread* t : {&s->searchThread, &s->connectThread, &s->serverThread, &s->clientThread})
        allocated = allocated && t->buffer;
    // Checked once for the whole set: freeBuffers accepts null pointers, so one failure releases
    // whatever did succeed.
    if (!allocated) {
        freeBuffers(s);
        s->initialised = 0;
        return kNetSockNoMemory;
    }
    s->gamePort = s->localPort = kNetSockDefaultPort;
    return kNetSockOk;
}

// Call it after netsock_Init, which puts back the default port, and before netsock_Open, which
// binds localPort only when it opens the socket.
int32_t netsock_SetPorts(uint16_t localPort, uint16_t gamePort) {
    if (!netsock_State.initialised) return kNetSockNotInitialised;
    netsock_State.localPort = localPort;
    netsock_State.gamePort = gamePort;
    return kNetSockOk;
}

int32_t netsock_SetSocketMode(uint32_t word) {
    if (!netsock_State.initialised) return kNetSockNotInitialised;
    netsock_State.socketModeWord = word;
    return kNetSockOk;
}

int32_t netsock_GetLocalPort(uint16_t* port) {
    if (!netsock_State.initialised) return kNetSockNotInitialised;
    if (!port) return kNetSockBadArgument;
    *port = netsock_State.localPort;
    return kNetSockOk;
}

void netsock_SetDriven(uint32_t on) { netsock_State.driven = on ? 1 : 0; }

int32_t netsock_Open(const char* address) {
    NetSockState* s = &netsock_State;
    if (!s->initialised) return kNetSockNotInitialised;
    if (s->searchThread.running) netsock_StopSearch();
    std::memset(s->openAddressText, 0, sizeof s->openAddressText);
    // A null address empties the text but keeps the openAddress resolved earlier.
    if (address) {
        // At most size - 1 characters are copied over the zeroed array, so a long address is cut
        // but still terminated.
        std::strncpy(s->openAddressText, address, sizeof s->openAddressText - 1);
        s->openAddress = socket_Resolve(address, 1);
    }
    s->broadcastMode = s->openAddress == 0xFFFFFFFFu ? 1 : 0;
    // With the socket already open, only the address and the broadcast mode change; new ports or a
    // new socket mode wait for the next close and open.
    if (s->socketOpen) return kNetSockOk;
    uint16_t port = s->localPort;
    if (socket_Open(s->socketModeWord ? kSocketModeHost : kSocketModeJoin, &port, s->gamePort) != 0)
        return kNetSockOpenFailed;
    // The port is passed by pointer and stored back, so netsock_GetLocalPort reports what
    // socket_Open left in it.
    s->localPort = port;
    s->socketOpen = 1;
    socket_LoadCompression(nullptr);
    return kNetSockOk;
}

int32_t netsock_Close() {
    NetSockState* s = &netsock_State;
    if (!s->initialised) return kNetSockNotInitialised;
    // Session, connect attempt and search end before the socket closes, because leaving still
    // sends packets through it.
    if (s->inSession) netsock_Leave();
    netsock_CancelConnect();
    if (s->searchThread.running) netsock_StopSearch();
    if (s->socketOpen) socket_Close();
    s->socketOpen = 0;
    return kNetSockOk;
}

int32_t netsock_Shutdown() {
    NetSockState* s = &netsock_State;
    // Without initialisation this returns an error code, but the cleanup below runs all the same
    // and the code is passed on.
    const int32_t result = netsock_Close();
    stopEveryThread(s);
    netsock_ResetSession(s);
    s->initialised = 0;
    freeBuffers(s);
    return result;
}

int32_t netsock_SendRaw(const uint8_t* data, uint32_t length, uint32_t address, uint16_t port) {
    if (!netsock_State.initialised) return kNetSockNotInitialised;
    if (!netsock_State.socketOpen) return kNetSockNotOpen;
    return socket_SendTo(data, length, address, port);
}

int32_t netsock_SetCompression(uint32_t on) {
    if (!netsock_State.initialised) return kNetSockNotInitialised;
    netsock_State.compressHostData = on ? 1 : 0;
    return kNetSockOk;
}

// Answers with a status code, not with true or false: kNetSockOk means open.
int32_t netsock_IsSocketOpen() {
    if (!netsock_State.initialised) return kNetSockNotInitialised;
    return connected(&netsock_State) ? kNetSockOk : kNetSockNotOpen;
}

// The relay words are cleared by netsock_Init, so the relay setters take lasting effect only when
// called after it.
void netsock_SetRelayEndpoint(uint32_t address, uint16_t port) {
    netsock_State.relayAddress = address;
    netsock_State.relayPort = port;
}

void netsock_SetRelayPeerEndpoint(uint32_t address, uint16_t port) {
    netsock_State.peerAddress = address;
    netsock_State.peerPort = port;
}

void netsock_SetRelayId(uint32_t id) { netsock_State.relayId = id; }

void netsock_EnableRelay(uint32_t on) { netsock_State.relayOn = on ? 1 : 0; }

// Only the first three bytes of the address are compared when a host checks a sender against it. A
// port of 0 means no service endpoint.
void netsock_SetServiceEndpoint(uint32_t prefix, uint16_t port) {
    netsock_State.serviceAddress = prefix;
    netsock_State.servicePort = port;
}

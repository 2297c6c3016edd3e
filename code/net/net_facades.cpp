// The facades of the transport table. The game reaches a transport only
// through them; each answers its own value when no started table holds its
// slot.
#include "net/net.h"

namespace {

// The current table when it started and holds the slot, else none.
template <typename Slot>
const TransportTable* facade_Table(Slot TransportTable::*slot) {
    // The order matters: the table pointer must be known to be set before the slot is read through
    // it. A table can be current without having started, when its initialise slot failed, so the
    // flag is tested as well as the pointer. Taking a pointer to member lets one check serve slots
    // of every signature.
    if (!net_Front.initialised || !transportTable || !(transportTable->*slot)) return nullptr;
    return transportTable;
}

}  // namespace

// Null also stands for a missing table here, so a caller cannot tell that case from a record the
// table failed to create.
SessionRecord* net_CreateSession(const char* name, const uint8_t key[16], const uint8_t appGuid[16],
                                 uint32_t password, uint32_t players, uint32_t maxPlayers, uint32_t user1,
                                 uint32_t user2, uint32_t user3, uint32_t user4) {
    const TransportTable* t = facade_Table(&TransportTable::createSession);
    return t ? t->createSession(name, key, appGuid, password, players, maxPlayers, user1, user2, user3, user4)
             : nullptr;
}

// Goes through the table even though the list of sessions is shared, so without a started table
// the list stays as it is.
void net_DestroyAllSessions() {
    if (const TransportTable* t = facade_Table(&TransportTable::destroyAllSessions)) t->destroyAllSessions();
}

SessionRecord* net_FindSession(const uint8_t key[16]) {
    const TransportTable* t = facade_Table(&TransportTable::findSession);
    return t ? t->findSession(key) : nullptr;
}

void net_RenumberSessions() {
    if (const TransportTable* t = facade_Table(&TransportTable::renumberSessions)) t->renumberSessions();
}

// The answer 1 without a table is non-zero, so a caller testing for 0 does not take a missing
// transport for an opened one.
int32_t net_Open(const char** address) {
    const TransportTable* t = facade_Table(&TransportTable::open);
    return t ? t->open(address) : 1;
}

int32_t net_OpenModem(const char** number) {
    const TransportTable* t = facade_Table(&TransportTable::openModem);
    return t ? t->openModem(number) : 1;
}

int32_t net_OpenSerial(const uint8_t settings[20]) {
    const TransportTable* t = facade_Table(&TransportTable::openSerial);
    return t ? t->openSerial(settings) : 1;
}

int32_t net_OpenIpx() {
    const TransportTable* t = facade_Table(&TransportTable::openIpx);
    return t ? t->openIpx() : 1;
}

void net_Close() {
    if (const TransportTable* t = facade_Table(&TransportTable::close)) t->close();
}

// Runs the startSearch slot. A missing table answers -1 here and in the join and host facades, not
// the 1 of the open facades.
int32_t net_EnumSessions() {
    const TransportTable* t = facade_Table(&TransportTable::startSearch);
    return t ? t->startSearch() : -1;
}

int32_t net_JoinSession(SessionRecord* session, const char* password) {
    const TransportTable* t = facade_Table(&TransportTable::join);
    return t ? t->join(session, password) : -1;
}

int32_t net_HostSession(const char* name, const char* second, uint32_t maxPlayers, const char* password,
                        uint32_t user1, uint32_t user2, uint32_t user3, uint32_t user4) {
    const TransportTable* t = facade_Table(&TransportTable::host);
    return t ? t->host(name, second, maxPlayers, password, user1, user2, user3, user4) : -1;
}

void net_LeaveSession() {
    if (const TransportTable* t = facade_Table(&TransportTable::leave)) t->leave();
}

// The fallback is 0, which from the send facades means success, so the two kinds of answer cannot
// be tested alike.
int32_t net_AddLocalPlayer(const char* name, uint32_t host, const void* data, uint32_t size) {
    const TransportTable* t = facade_Table(&TransportTable::addLocalPlayer);
    return t ? t->addLocalPlayer(name, host, data, size) : 0;
}

// The sender and length are not returned but left in transportFromId and transportLastLength. They
// belong to this datagram only when the answer is not null, and the next receive replaces them, so
// a caller reads them at once.
const uint8_t* net_ReceiveNext() {
    const TransportTable* t = facade_Table(&TransportTable::receiveNext);
    return t ? t->receiveNext() : nullptr;
}

// The fallback 1 equals kTransportFailed, so a send without a started table looks like any failed
// send.
int32_t net_SendToHost(const uint8_t* data, uint32_t size) {
    const TransportTable* t = facade_Table(&TransportTable::sendToHost);
    return t ? t->sendToHost(data, size) : 1;
}

// The player comes last here, while server_SendDatagram takes it first. Both ids and sizes are
// u32, so a swap would compile in silence.
int32_t net_SendToPlayer(const uint8_t* data, uint32_t size, uint32_t player) {
    const TransportTable* t = facade_Table(&TransportTable::sendToPlayer);
    return t ? t->sendToPlayer(data, size, player) : 1;
}

// Only the guaranteed slot is tried: a table without it answers 1 and the message is not sent the
// ordinary way instead.
int32_t net_SendToPlayerGuaranteed(const uint8_t* data, uint32_t size, uint32_t player) {
    const TransportTable* t = facade_Table(&TransportTable::sendToPlayerGuaranteed);
    return t ? t->sendToPlayerGuaranteed(data, size, player) : 1;
}

// The name may be null, so it needs a test before it is printed or copied.
const char* net_GetPlayerName(uint32_t player) {
    const TransportTable* t = facade_Table(&TransportTable::playerName);
    return t ? t->playerName(player) : nullptr;
}

// What it runs is the fetchHostPlayerId slot, so the wait is for the session host's id. The
// fallback -2 differs from the 1 that most facades give.
int32_t net_GetOwnPlayerId(uint32_t seconds) {
    const TransportTable* t = facade_Table(&TransportTable::fetchHostPlayerId);
    return t ? t->fetchHostPlayerId(seconds) : -2;
}

// The ports go straight to the table and nothing is kept here, so a call before a transport has
// started has no effect later.
int32_t net_SetPorts(uint32_t gamePort, uint32_t localPort) {
    const TransportTable* t = facade_Table(&TransportTable::setPorts);
    return t ? t->setPorts(gamePort, localPort) : 1;
}

int32_t net_SetSocketMode(uint32_t mode) {
    const TransportTable* t = facade_Table(&TransportTable::setSocketMode);
    return t ? t->setSocketMode(mode) : 1;
}

// Without a table the port is left unwritten, so the answer must be checked before it is used.
int32_t net_GetLocalPort(uint32_t* port) {
    const TransportTable* t = facade_Table(&TransportTable::localPort);
    return t ? t->localPort(port) : 1;
}

int32_t net_SetCompression(uint32_t on) {
    const TransportTable* t = facade_Table(&TransportTable::setCompression);
    return t ? t->setCompression(on) : 1;
}

int32_t net_SendRaw(const uint8_t* data, uint32_t size, uint32_t address, uint32_t port) {
    const TransportTable* t = facade_Table(&TransportTable::sendRaw);
    return t ? t->sendRaw(data, size, address, port) : 1;
}

void net_TickPlayers() {
    if (const TransportTable* t = facade_Table(&TransportTable::tickPlayers)) t->tickPlayers();
}

// Here 1 means not initialised, so it must not be read as a yes to the question in the name.
int32_t net_IsSocketOpen(uint32_t ignored) {
    const TransportTable* t = facade_Table(&TransportTable::isSocketOpen);
    return t ? t->isSocketOpen(ignored) : 1;
}

// Like the other relay setters, this drops the value without a sign when no started table holds
// the slot, so the transport must be selected first.
void net_SetRelayEndpoint(uint32_t address, uint32_t port) {
    if (const TransportTable* t = facade_Table(&TransportTable::setRelayEndpoint))
        t->setRelayEndpoint(address, port);
}

void net_SetRelayPeerEndpoint(uint32_t address, uint32_t port) {
    if (const TransportTable* t = facade_Table(&TransportTable::setRelayPeerEndpoint))
        t->setRelayPeerEndpoint(address, port);
}

void net_SetRelayId(uint32_t id) {
    if (const TransportTable* t = facade_Table(&TransportTable::setRelayId)) t->setRelayId(id);
}

void net_EnableRelay(uint32_t flag) {
    if (const TransportTable* t = facade_Table(&TransportTable::enableRelay)) t->enableRelay(flag);
}

// Uses the playerAddressPort slot, not playerAddress, which gives no port. Without a table neither
// output is written.
int32_t net_GetPlayerAddress(uint32_t player, uint32_t* address, uint16_t* port) {
    const TransportTable* t = facade_Table(&TransportTable::playerAddressPort);
    return t ? t->playerAddressPort(player, address, port) : 1;
}

// The network's words that the program reads and sets.
#include <cstring>

#include "net/net.h"
#include "net/net_link.h"
#include "net/net_msg.h"
#include "net/net_socket.h"

// Process lifetime: the front object and the command line's settings.
NetFront net_Front;
char net_GatewayHost[kNetGatewayHostSize] = "";
int32_t net_GatewayPort = kNetGatewayPort;
int32_t net_BadPacketReport = 0;

// Process lifetime: the table of each transport type.
const TransportTable* net_TransportTables[kTransportTypes] = {nullptr, &dplay_Table, &inet_Table};

// Process lifetime: the loopback queues between a host and its own client.
LoopbackQueue que_HostToClient;
LoopbackQueue que_ClientToHost;

// Connection lifetime: the client's link to its host.
ConnectionRecord client_Link;
ReorderList client_Early;
const MessageTableRecord** client_HandlerIndex = nullptr;
uint32_t client_HandlerCount = 0;

// Connection lifetime: the transport's shared words, the found sessions and
// the join block.
const TransportTable* transportTable = nullptr;
const TransportTable* transportPreviousTable = nullptr;
uint32_t transportFromId = 0;
const uint8_t* transportLastData = nullptr;
uint32_t transportLastLength = 0;
uint32_t transportLocalPlayerId = 0;
uint32_t transportHostPlayerId = 0;
uint32_t transportPlayerCount = 0;
uint32_t transportJoinCount = 0;
uint32_t transportDatagramsReceived = 0;
uint32_t transportDatagramsSent = 0;
uint32_t transportSystemMessages = 0;
const void* transportPlayerData = nullptr;
uint32_t transportPlayerDataSize = 0;
uint32_t transportIsHost = 0;
uint32_t transportSendAttempts = 0;
SessionList sessionlist_List;
SessionJoinBlock net_JoinBlock;
uint32_t net_JoinBlockLength = 0;
NetLoginBlob net_LoginBlobs[2];

void net_Reset() {
    net_Front = NetFront{};
    net_GatewayHost[0] = '\0';
    net_GatewayPort = kNetGatewayPort;
    net_BadPacketReport = 0;
    net_TransportTables[0] = nullptr;
    net_TransportTables[kTransportDirectPlay] = &dplay_Table;
    net_TransportTables[kTransportInet] = &inet_Table;
    que_LoopbackReset(&que_HostToClient);
    que_LoopbackReset(&que_ClientToHost);
    // The heaps holding the early datagrams and the index are gone already.
    std::memset(&client_Link, 0, sizeof client_Link);
    que_ReorderListReset(&client_Early);
    client_HandlerIndex = nullptr;
    client_HandlerCount = 0;
    transportTable = transportPreviousTable = nullptr;
    transportFromId = 0;
    transportLastData = nullptr;
    transportLastLength = transportLocalPlayerId = transportHostPlayerId = 0;
    transportPlayerCount = transportJoinCount = 0;
    transportDatagramsReceived = transportDatagramsSent = transportSystemMessages = 0;
    transportPlayerData = nullptr;
    transportPlayerDataSize = transportIsHost = transportSendAttempts = 0;
    sessionlist_List = SessionList{};
    socket_Reset();
    net_JoinBlock = SessionJoinBlock{};
    net_JoinBlockLength = 0;
    net_LoginBlobs[0] = net_LoginBlobs[1] = NetLoginBlob{};
}

// Network transport: the front object of the transports, the table of
// transport operations the game reaches them through, the words both
// transports share, and the online service's gateway.
#pragma once

#include <cstdint>

constexpr int32_t kNetGatewayHostSize = 64;
constexpr int32_t kNetGatewayPort = 7597;

// Process lifetime: the front object of the transports.
struct NetFront {
    uint8_t appId[16];  // the program's application identifier
    int (*pump)();      // keeps the window alive while the network waits
};
extern NetFront net_Front;
// The online service's gateway, where players log in.
extern char net_GatewayHost[kNetGatewayHostSize];
extern int32_t net_GatewayPort;
extern int32_t net_BadPacketReport;  // "/BADPACKETS"

void netfront_Init(NetFront* front, const uint8_t appId[16]);
void netfront_Shutdown(NetFront* front);

struct SessionRecord;

// The operations of one transport, slot by slot. A slot a transport does not
// offer is null. Sends answer 0 ok, 1 failure, 2 busy too long.
struct TransportTable {
    SessionRecord* (*createSession)(const char* name, const uint8_t key[16], const uint8_t appGuid[16],
                                    uint32_t password, uint32_t players, uint32_t maxPlayers, uint32_t user1,
                                    uint32_t user2, uint32_t user3, uint32_t user4);      // 0
    void (*destroySession)(SessionRecord* record);                                     // 1
    void (*destroyAllSessions)();                                                      // 2
    SessionRecord* (*findSession)(const uint8_t key[16]);                              // 3
    SessionRecord* (*sessionByIndex)(uint32_t index);                                  // 4
    void (*renumberSessions)();                                                        // 5
    int32_t (*init)();                                                                 // 6
    void (*shutdown)();                                                                // 7
    int32_t (*open)(const char** address);                                             // 8
    int32_t (*openModem)(const char** number);                                         // 9
    int32_t (*openSerial)(const uint8_t settings[20]);                                 // 10
    int32_t (*openIpx)();                                                              // 11
    void (*close)();                                                                   // 12
    int32_t (*startSearch)();                                                          // 13
    void (*stopSearch)();                                                              // 14
    int32_t (*join)(SessionRecord* session, const char* password);                     // 15
    int32_t (*host)(const char* name, const char* second, uint32_t maxPlayers, const char* password,
                    uint32_t user1, uint32_t user2, uint32_t user3, uint32_t user4);   // 16
    void (*leave)();                                                                   // 17
    int32_t (*addLocalPlayer)(const char* name, uint32_t host, const void* data, uint32_t size);  // 18
    void (*removeLocalPlayer)();                                                       // 19
    uint32_t (*countWaiting)();                                                        // 20
    // The next datagram from a player (system messages are handled inside),
    // its sender in transportFromId and its length in transportLastLength.
    const uint8_t* (*receiveNext)();                                                   // 21
    int32_t (*sendToHost)(const uint8_t* data, uint32_t size);                         // 22
    int32_t (*sendToHostGuaranteed)(const uint8_t* data, uint32_t size);               // 23
    int32_t (*sendToPlayer)(const uint8_t* data, uint32_t size, uint32_t player);      // 24
    int32_t (*sendToPlayerGuaranteed)(const uint8_t* data, uint32_t size, uint32_t player);  // 25
    int32_t (*sendToAll)(const uint8_t* data, uint32_t size);                          // 26
    const char* (*playerName)(uint32_t player);                                        // 27
    int32_t (*setPlayerName)(uint32_t player, const char* name);                       // 28
    int32_t (*fetchHostPlayerId)(uint32_t seconds);                                    // 29
    void (*cancelJoin)();                                                              // 30
    int32_t (*setPorts)(uint32_t gamePort, uint32_t localPort);                        // 31
    int32_t (*setSocketMode)(uint32_t mode);                                           // 32
    int32_t (*localPort)(uint32_t* port);                                              // 33
    int32_t (*setCompression)(uint32_t on);                                            // 34
    int32_t (*playerAddress)(uint32_t player, uint32_t* address);                      // 35
    int32_t (*sendRaw)(const uint8_t* data, uint32_t size, uint32_t address, uint32_t port);  // 36
    void (*tickPlayers)();                                                             // 37
    int32_t (*isSocketOpen)(uint32_t ignored);                                         // 38
    void (*setRelayEndpoint)(uint32_t address, uint32_t port);                         // 39
    void (*setRelayPeerEndpoint)(uint32_t address, uint32_t port);                     // 40
    void (*setRelayId)(uint32_t id);                                                   // 41
    void (*enableRelay)(uint32_t flag);                                                // 42
    int32_t (*playerAddressPort)(uint32_t player, uint32_t* address, uint16_t* port);  // 43
};

// Connection lifetime: the words the transports share with the game. The
// current and the previously selected table; the sender of the datagram
// last received (and the player of the last player report), that datagram
// and its length; the local player's and the session host's ids; players
// present and player-added reports seen; datagrams received and sent and
// system messages; the last joining player's data; 1 while this side hosts;
// the send retry's attempts.
extern const TransportTable* transportTable;
extern const TransportTable* transportPreviousTable;
extern uint32_t transportFromId;
extern const uint8_t* transportLastData;
extern uint32_t transportLastLength;
extern uint32_t transportLocalPlayerId;
extern uint32_t transportHostPlayerId;
extern uint32_t transportPlayerCount;
extern uint32_t transportJoinCount;
extern uint32_t transportDatagramsReceived;
extern uint32_t transportDatagramsSent;
extern uint32_t transportSystemMessages;
extern const void* transportPlayerData;
extern uint32_t transportPlayerDataSize;
extern uint32_t transportIsHost;
extern uint32_t transportSendAttempts;

// The facades the message layer moves datagrams through. Without a table
// (or without the slot) nothing is received and a send fails with 1.
const uint8_t* net_ReceiveNext();
int32_t net_SendToHost(const uint8_t* data, uint32_t size);
int32_t net_SendToPlayer(const uint8_t* data, uint32_t size, uint32_t player);

// Every network word back to its value at program start; what the message
// layer held in the heaps is forgotten with them.
void net_Reset();

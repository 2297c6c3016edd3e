// Network transport: the front object of the transports, the table of
// transport operations the game reaches them through, the words both
// transports share, and the online service's gateway.
#pragma once

#include <cstdint>

constexpr int32_t kNetGatewayHostSize = 64;
constexpr int32_t kNetGatewayPort = 7597;

// Process lifetime: the front object of the transports. A selection clears
// everything but the application GUID and the idle hook, which start-up
// stores once; the host stores its callbacks and relay words again after
// each selection.
struct NetFront {
    uint32_t initialised;  // 1 after a selection whose table started; 0 after shutdown
    uint32_t reserved;     // always 0; the DirectPlay table reads it
    uint8_t appId[16];     // the application GUID that sessions must match
    int (*pump)();         // the idle hook between send retries: keeps the window alive
    // The transport's reports, each skipped when unset: a player joined or
    // left (its id in transportFromId), the DirectPlay session was lost,
    // the session host is gone, seconds without traffic from the host.
    void (*onPlayerAdded)();
    void (*onPlayerRemoved)();
    void (*onSessionLost)();
    void (*onHostLost)();
    void (*onSilence)(uint32_t seconds);
    // The socket layer's receive counters, kept by socket_Receive on the
    // transport's threads (raised atomically); nothing reads them.
    uint32_t recvErrors;
    uint32_t recvDatagrams;
    uint32_t recvBanned;
    uint32_t recvTooBig;
    uint32_t recvBadCheck;
    uint32_t recvNoCompression;
    uint32_t recvOk;
    uint32_t relayProbeEnabled;  // 1 when this host answers relay probes
    uint32_t relayProbeId;       // the id a relay probe must carry
};
extern NetFront net_Front;
// The online service's gateway, where players log in.
extern char net_GatewayHost[kNetGatewayHostSize];
extern int32_t net_GatewayPort;
extern int32_t net_BadPacketReport;  // "/BADPACKETS"

// Start-up's call: the application GUID into the front object.
void netfront_Init(NetFront* front, const uint8_t appId[16]);
// Shutdown's call: net_ShutdownTransport.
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

// Transport types of net_SelectTransport; any other selects no table.
constexpr int32_t kTransportDirectPlay = 1;
constexpr int32_t kTransportInet = 2;
constexpr int32_t kTransportTypes = 3;
// The two tables, and the table each type selects (none for type 0).
extern const TransportTable dplay_Table;
extern const TransportTable inet_Table;
extern const TransportTable* net_TransportTables[kTransportTypes];

// Shuts the current table down, clears the front object (but its GUID and
// idle hook) and makes the table of that type current, the old one the
// previous. 0: started (or no table chosen); 1: the new table lacks its
// initialise slot or it answered non-zero, and initialised stays 0.
int32_t net_SelectTransport(int32_t type);
// The current table's shutdown when one started; initialised 0 after.
void net_ShutdownTransport();
// The application GUID (none: all zero) into and out of the front object.
void net_SetAppGuid(const uint8_t* guid);
void net_GetAppGuid(uint8_t* guid);
// The host-id message {u16 0x4001, u16 0, u32 transportHostPlayerId} to a
// player, guaranteed; the send's answer, or 1 before a table started.
constexpr uint16_t kNetHostIdMessage = 0x4001;
constexpr uint32_t kNetHostIdSize = 8;
int32_t net_AnnounceHostId(uint32_t player);

// The facades, the game's only way to a transport. Each first needs a
// started table holding its slot; without one it answers as shown: no
// record, no datagram or no name is NULL, a wait for the host's id -2, a
// search, join or host -1, adding a player 0, a socket-open query 1 (not
// initialised), any other answer 1, and a facade without one does nothing.
SessionRecord* net_CreateSession(const char* name, const uint8_t key[16], const uint8_t appGuid[16],
                                 uint32_t password, uint32_t players, uint32_t maxPlayers, uint32_t user1,
                                 uint32_t user2, uint32_t user3, uint32_t user4);
void net_DestroyAllSessions();
SessionRecord* net_FindSession(const uint8_t key[16]);
void net_RenumberSessions();
int32_t net_Open(const char** address);
int32_t net_OpenModem(const char** number);
int32_t net_OpenSerial(const uint8_t settings[20]);
int32_t net_OpenIpx();
void net_Close();
int32_t net_EnumSessions();
int32_t net_JoinSession(SessionRecord* session, const char* password);
int32_t net_HostSession(const char* name, const char* second, uint32_t maxPlayers, const char* password,
                        uint32_t user1, uint32_t user2, uint32_t user3, uint32_t user4);
void net_LeaveSession();
int32_t net_AddLocalPlayer(const char* name, uint32_t host, const void* data, uint32_t size);
const uint8_t* net_ReceiveNext();
int32_t net_SendToHost(const uint8_t* data, uint32_t size);
int32_t net_SendToPlayer(const uint8_t* data, uint32_t size, uint32_t player);
int32_t net_SendToPlayerGuaranteed(const uint8_t* data, uint32_t size, uint32_t player);
const char* net_GetPlayerName(uint32_t player);
int32_t net_GetOwnPlayerId(uint32_t seconds);
int32_t net_SetPorts(uint32_t gamePort, uint32_t localPort);
int32_t net_SetSocketMode(uint32_t mode);
int32_t net_GetLocalPort(uint32_t* port);
int32_t net_SetCompression(uint32_t on);
int32_t net_SendRaw(const uint8_t* data, uint32_t size, uint32_t address, uint32_t port);
void net_TickPlayers();
int32_t net_IsSocketOpen(uint32_t ignored);
void net_SetRelayEndpoint(uint32_t address, uint32_t port);
void net_SetRelayPeerEndpoint(uint32_t address, uint32_t port);
void net_SetRelayId(uint32_t id);
void net_EnableRelay(uint32_t flag);
int32_t net_GetPlayerAddress(uint32_t player, uint32_t* address, uint16_t* port);

// What both tables share. The send retry: attempt until it is not busy,
// calling the idle hook after each busy one; 0 sent, 1 failed, 2 still busy
// after kTransportSendAttempts attempts (transportSendAttempts counts them).
constexpr int32_t kTransportSent = 0;
constexpr int32_t kTransportFailed = 1;
constexpr int32_t kTransportBusy = 2;
constexpr uint32_t kTransportSendAttempts = 2049;
int32_t transport_SendRetry(int32_t (*attempt)(void* context), void* context);
// The receive of slot 21: takes datagrams (take answers 0 with one, its
// bytes, length and sender) into the shared words, counting each, until one
// comes from a player; a sender of 0 is a system message, counted and
// handed to system. NULL once take has none.
const uint8_t* transport_ReceiveNext(int32_t (*take)(const uint8_t** data, uint32_t* length, uint32_t* from),
                                     void (*system)(const uint8_t* data, uint32_t length));
// The reports a transport makes, each calling the front object's callback
// when set. A removal counts only while this side hosts.
void transport_PlayerAdded(uint32_t player, const void* data, uint32_t size);
void transport_PlayerRemoved(uint32_t player);
void transport_HostLost();
void transport_SessionLost();
void transport_Silence(uint32_t seconds);

// A found session, as both tables list it.
struct SessionRecord {
    SessionRecord* next;
    SessionRecord* previous;
    uint32_t index;   // place in the list, 0 first
    char* name;       // in the record's own block, after it; "" when none was given
    uint8_t key[16];  // the host's address and port, or the DirectPlay instance
    uint8_t appGuid[16];
    uint32_t passwordRequired;
    uint32_t currentPlayers;
    uint32_t maxPlayers;
    uint32_t user[4];
};

// Connection lifetime: the one list of found sessions. Main thread only.
struct SessionList {
    SessionRecord* head;
    SessionRecord* tail;
    uint32_t count;
};
extern SessionList sessionlist_List;

// The list's operations both tables' slots 0 to 5 run; each table names its
// records' block. A record is zero-filled, appended and the list renumbered;
// none when the main heap is out of room. A NULL key or GUID stays zero.
SessionRecord* sessionlist_Create(const char* blockName, const char* name, const uint8_t key[16],
                                  const uint8_t appGuid[16], uint32_t password, uint32_t players,
                                  uint32_t maxPlayers, uint32_t user1, uint32_t user2, uint32_t user3,
                                  uint32_t user4);
void sessionlist_Destroy(SessionRecord* record);  // none does nothing
void sessionlist_DestroyAll();
SessionRecord* sessionlist_Find(const uint8_t key[16]);  // none for a NULL key
SessionRecord* sessionlist_ByIndex(uint32_t index);
void sessionlist_Renumber();

// Every network word back to its value at program start; what the message
// layer held in the heaps is forgotten with them.
void net_Reset();

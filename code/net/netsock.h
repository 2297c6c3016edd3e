// NetSock: the program's own session layer over the transport's UDP socket
// (net_socket.h). A host keeps a table of connections (one per remote
// address and port) and of players (each remote player bound to its
// connection, and the host's own); a client finds hosts by a search, joins
// one and adds its players; both sides exchange the control packets of
// netsock_wire.h and carry the game's own datagrams as data packets.
//
// The operations run on the caller's thread, the game's main thread. The
// network work runs on NetSock's four threads: the server thread of a host,
// the connect thread of a joiner, the search thread and the client thread
// of a joined client. They meet the main thread through the message rings
// (netsock_queue.h), flag words with one writer each, request records, and
// the locks of the tables and of the found sessions. Each thread's loop
// calls its pass, a function of the state and the time, and sleeps; with
// netsock_SetDriven a caller runs no thread and calls the passes itself,
// and the operations' waits run them between their sleeps.
//
// Addresses are IPv4 words in network order, ports in host order.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "net/netsock_queue.h"

// Result codes of the operations.
constexpr int32_t kNetSockOk = 0;
constexpr int32_t kNetSockNotInitialised = 1;
constexpr int32_t kNetSockBadArgument = 2;  // a NULL pointer, a zero length, a size out of range
constexpr int32_t kNetSockNoMemory = 3;     // no room for the player or connection table
constexpr int32_t kNetSockNotInSession = 4;
constexpr int32_t kNetSockRefused = 5;  // no free player slot, or the host refused the player or connection
constexpr int32_t kNetSockInSession = 6;
constexpr int32_t kNetSockSearchRunning = 7;  // the known sessions were reported again
constexpr int32_t kNetSockSearchNotRunning = 8;
constexpr int32_t kNetSockJoining = 9;   // the connect attempt runs: ask again
constexpr int32_t kNetSockNotFound = 10;  // the session is not among the found ones
constexpr int32_t kNetSockNoPlayer = 11;
constexpr int32_t kNetSockNothing = 12;  // nothing to receive
constexpr int32_t kNetSockNeedsHost = 13;
constexpr int32_t kNetSockNeedsClient = 14;
constexpr int32_t kNetSockWrongPassword = 15;
constexpr int32_t kNetSockOpenFailed = 256;
constexpr int32_t kNetSockNotOpen = 512;
constexpr int32_t kNetSockOtherApplication = 768;  // the host runs another application GUID
constexpr int32_t kNetSockBadConfig = 4096;        // a server config whose size word is not 256

constexpr uint16_t kNetSockDefaultPort = 3874;
constexpr uint32_t kNetSockBufferSize = 65536;
constexpr uint32_t kNetSockFoundMax = 32;
constexpr uint32_t kNetSockDefaultTimeout = 120;  // seconds of silence before a player goes
constexpr uint32_t kNetSockPlayerIdBase = 0x10000;  // a player's id is its slot + this
constexpr uint32_t kNetSockNone = 0xFFFFFFFF;       // no player id; the address of no remote endpoint
constexpr uint32_t kNetSockRoleHost = 1;
constexpr uint32_t kNetSockRoleClient = 2;
// The largest payload of a data packet.
constexpr uint32_t kNetSockDataMax = 65524;

// The unit of hosting, joining and searching: 256 bytes on the wire, written
// and read field by field (netsock_WriteConfig).
constexpr uint32_t kNetSockConfigSize = 256;
constexpr uint32_t kNetSockFlagPassword = 8;  // the session needs a password
constexpr uint32_t kNetSockNameSize = 128;
constexpr uint32_t kNetSockPasswordSize = 64;
struct NetSockServerConfig {
    uint32_t size;            // 0: must be 256
    uint32_t flags;           // 4
    uint32_t maxPlayers;      // 8
    uint32_t currentPlayers;  // 12: kept by the host
    char name[kNetSockNameSize];          // 16: terminated
    char password[kNetSockPasswordSize];  // 144: terminated
    // 208: the host sends zeros; a searcher writes the answering host's
    // address (4 bytes as the socket gives it) and port (2 bytes) there.
    uint8_t key[16];
    uint8_t appGuid[16];  // 224
    uint32_t user[4];     // 240
};
// The record into 256 bytes and back. Texts are written with their
// terminator and zeros after it; the password field is written all zero
// when hidePassword is set and the flags ask for a password. Reading fails
// (false, out untouched) when the name or the password has no terminator
// within its field.
void netsock_WriteConfig(const NetSockServerConfig* config, uint8_t out[kNetSockConfigSize], bool hidePassword);
bool netsock_ReadConfig(const uint8_t in[kNetSockConfigSize], NetSockServerConfig* config);

// A player as the caller of netsock_AddPlayer describes it: 152 bytes on
// the wire, where the user-data pointer is a 4-byte word written 0 and
// never read (the host points at its own copy).
constexpr uint32_t kNetSockDescriptionSize = 152;
constexpr uint32_t kNetSockIdTextSize = 16;
struct NetSockPlayerDesc {
    char name[kNetSockNameSize];  // terminated
    const void* userData;         // userSize bytes, or none
    uint32_t userSize;
    char idText[kNetSockIdTextSize];  // a customer id, or "%08x:%04x" of the connection
};
void netsock_WriteDescription(const NetSockPlayerDesc* d, uint8_t out[kNetSockDescriptionSize]);
// False when the name or the id text has no terminator within its field;
// the user data is not part of the 152 bytes (userData is left none).
bool netsock_ReadDescription(const uint8_t in[kNetSockDescriptionSize], NetSockPlayerDesc* d);

struct NetSockConnection {
    uint32_t inUse;
    uint32_t address;  // kNetSockNone on slot 0, which no remote endpoint takes
    uint32_t silence;  // seconds since its last data packet
    uint32_t hasPlayer;
    uint32_t remote;  // a remote player was created on it
    uint32_t port;
};

struct NetSockPlayer {
    NetSockPlayerDesc description;  // its userData points at userCopy
    uint8_t* userCopy;              // the host's copy ("player->Data.UserBuffer"), none for size 0
    uint32_t remote;                // added at a client's request
    uint32_t inUse;
    uint32_t id;
    NetSockConnection* connection;  // none for the host's own players
    uint32_t seconds;               // counted by the second tick
    uint32_t dataPackets;
    uint32_t ticks;                 // counted by netsock_TickPlayers
};

struct NetSockSessionEntry {
    uint32_t address;
    uint16_t port;
    NetSockServerConfig config;  // as answered, with the key filled in
    uint32_t inUse;
};

// The search's report of a found session, called for every found session on
// every pass of the search thread (so a caller skips those it knows), and
// at once on the main thread when a search is asked for while one runs: it
// guards what it shares with the main thread itself.
using NetSockSearchCallback = void (*)(const NetSockServerConfig* config, uintptr_t user);

// A generator of the runtime's kind (a linear congruential step, 15-bit
// draws), one per thread, for the loss mask.
struct NetSockRandom {
    uint32_t word;
};
uint32_t netsock_Random(NetSockRandom* r);

// Thread lifetime: one of NetSock's threads. The main thread writes stop,
// the thread clears running at its end; the rest is the thread's own while
// it runs.
struct NetSockThread {
    std::thread thread;
    std::atomic<uint32_t> stop{0};
    std::atomic<uint32_t> running{0};
    uint8_t* buffer = nullptr;  // 65,536 bytes it receives and builds in ("NetSock.sys_buffer")
    uint32_t timer = 0;         // the one-second timer of the server and the client
    uint32_t passes = 0;        // the search's passes since its last query
    uint32_t lossMask = 0;      // LOSEPCKT.NFO at the thread's start
    NetSockRandom random{};     // seeded from the clock at the thread's start
};

// A client's request to its host. The main thread writes asked (the
// request's number) after the rest of what it asks; the client thread
// writes answered (the number it finished) after result and id.
struct NetSockRequest {
    std::atomic<uint32_t> asked{0};
    std::atomic<uint32_t> answered{0};
    uint32_t result = 0;  // the host's answer; 2: given up
    uint32_t id = 0;      // the player the host added or is asked to remove
    uint32_t working = 0;  // client thread: the number its passes count for
    uint32_t passes = 0;   // client thread: passes of that request
    uint8_t* packet = nullptr;  // add: the request as it is sent ("NetSock.addplayer")
    uint32_t packetLength = 0;
};

struct NetSockState {
    // Process lifetime (netsock_Reset): what netsock_Init leaves.
    uint32_t joinAllowed = 1;                         // 0 when _nsnoj.txt exists
    uint32_t timeoutSeconds = kNetSockDefaultTimeout;  // _nstmout.txt; 0: never
    uint32_t driven = 0;                              // netsock_SetDriven
    std::atomic<uint32_t> serviceAddress{0};          // the service endpoint: a /24 prefix
    std::atomic<uint32_t> servicePort{0};             // and a port; 0: none
    uint32_t requestNumber = 0;                       // the add-player requests so far (main thread)
    // Control packets of unknown type, by the host's dispatch and the
    // client's; packets either dropped (checks failed, or from a sender it
    // does not take them from); messages too long for netsock_Receive's
    // buffer.
    std::atomic<uint32_t> unknownHost{0};
    std::atomic<uint32_t> unknownClient{0};
    std::atomic<uint32_t> droppedHost{0};
    std::atomic<uint32_t> droppedClient{0};
    std::atomic<uint32_t> droppedReceive{0};

    // Initialisation to shutdown.
    uint32_t initialised = 0;
    uint32_t socketOpen = 0;
    char openAddressText[32] = {};
    uint32_t openAddress = 0;
    uint32_t broadcastMode = 0;
    uint8_t* userBuffer = nullptr;  // the operations build data packets here ("NetSock.user_buffer")
    uint32_t bufferSize = 0;
    uint16_t gamePort = 0;
    uint16_t localPort = 0;
    uint32_t socketModeWord = 0;  // 0: the socket binds in join mode, else host mode
    std::atomic<uint32_t> compressHostData{0};
    uint32_t invisible = 0;  // _nsinv.txt: no session query is answered
    std::atomic<uint32_t> relayOn{0};
    std::atomic<uint32_t> relayAddress{0};
    std::atomic<uint32_t> relayPort{0};
    std::atomic<uint32_t> peerAddress{0};
    std::atomic<uint32_t> peerPort{0};
    std::atomic<uint32_t> relayId{0};
    // The search. The found table is shared by the search thread and the
    // main thread under foundLock.
    NetSockThread searchThread;
    NetSockSearchCallback searchCallback = nullptr;
    uintptr_t searchUser = 0;
    uintptr_t searchExtra = 0;
    uint8_t searchGuid[16] = {};
    NetSockSessionEntry* found = nullptr;  // kNetSockFoundMax ("NetSock.enumthread.SessionBuffer")
    std::mutex foundLock;

    // Connection lifetime (host or join to leave), zeroed by both.
    uint32_t inSession = 0;
    uint32_t role = 0;
    NetSockServerConfig hostConfig = {};  // current players under tableLock
    // Client: the host's endpoint (the only sender it takes packets from),
    // and where its data packets go.
    uint32_t sessionHostAddress = 0;
    uint16_t sessionHostPort = 0;
    uint32_t dataAddress = 0;
    uint16_t dataPort = 0;
    // The connect attempt.
    uint32_t connectAddress = 0;
    uint16_t connectPort = 0;
    NetSockThread connectThread;
    std::atomic<uint32_t> cancel{0};
    std::atomic<int32_t> joinStatus{0};
    NetSockServerConfig joinConfig = {};
    uint8_t* connectData = nullptr;  // the host's connect data, kept ("connect_data_ptr")
    uint32_t connectDataSize = 0;
    uint32_t replyAddress = 0;  // who accepted us
    uint16_t replyPort = 0;
    // The front object's relay-probe words as the session started.
    uint32_t probeEnabled = 0;
    uint32_t probeId = 0;
    // The host's tables, written by the server thread and the main thread
    // under tableLock.
    NetSockPlayer* players = nullptr;          // "NetSock.serverthread.PlayerBuffer"
    NetSockConnection* connections = nullptr;  // "NetSock.serverthread.ConnectionBuffer"
    uint32_t tableSize = 0;
    uint32_t hostPlayerId = kNetSockNone;
    std::mutex tableLock;
    NetSockThread serverThread;
    NetSockThread clientThread;
    NetSockQueue serverIn, serverOut, clientIn, clientOut;
    NetSockRequest addRequest, removeRequest, disconnectRequest;
    uint32_t clientHostPlayerId = 0;
    // The client thread's: seconds without a packet from the host, and the
    // counter of the silence notices.
    uint32_t silenceSeconds = 0;
    uint32_t reportCounter = 0;
    std::atomic<uint32_t> sessionLost{0};
};
extern NetSockState netsock_State;

// The state back to program start: threads stopped, every block freed.
void netsock_Reset();

// The switch files, read from the working folder; a file counts when one
// file alone matches its name (ignoring case) and it is no folder.
int32_t netsock_FileExists(const char* name);
void netsock_ReadTimeout();
void netsock_ReadInvisible();
void netsock_ReadNoJoin();
// Into the thread's mask and seeds its generator from the clock; a mask in
// force is written to the error log.
void netsock_ReadLossMask(NetSockThread* t);
// The first line of CUST_ID.DAT, at most 15 characters, into the id text;
// "" without the file.
void netsock_ReadCustomerId(char idText[kNetSockIdTextSize]);
// A whole loose file in a block of netsock_Alloc with its size; NULL for a
// missing or empty file or a short read.
uint8_t* netsock_LoadFile(const char* name, uint32_t* size);

// The operations. Each answers 1 before netsock_Init and, where it needs the
// socket, 512 while it is closed; those that need a session answer 4
// outside one.
int32_t netsock_Init();
int32_t netsock_SetPorts(uint16_t localPort, uint16_t gamePort);
int32_t netsock_SetSocketMode(uint32_t word);
int32_t netsock_GetLocalPort(uint16_t* port);
// The caller runs the passes itself: the starters start no thread (set it
// while none runs).
void netsock_SetDriven(uint32_t on);
int32_t netsock_Open(const char* address);
int32_t netsock_Close();
int32_t netsock_Shutdown();
// Hosting answers 6 in a session and 2 for a config of no players; it
// stops a search or connect attempt first, as one thread takes what comes.
int32_t netsock_Host(const NetSockServerConfig* config);
// Asked again until it answers other than 9: the connect attempt's status
// (0 joined, 15, 5, 768). It answers 6 in a session, 10 for a session no
// search found, and 256 (the socket closed) when the socket cannot be
// bound again; a running search is stopped first.
int32_t netsock_Join(const NetSockServerConfig* config);
void netsock_CancelConnect();
int32_t netsock_Leave();
int32_t netsock_StartSearch(const NetSockServerConfig* request, uint32_t unused, NetSockSearchCallback callback,
                            uintptr_t user, uintptr_t extra);
int32_t netsock_StopSearch();
// A client's add waits for the host's answer (5 when it refuses, or once
// the session is lost).
int32_t netsock_AddPlayer(uint32_t* id, const NetSockPlayerDesc* description, uint32_t hostFlag);
// A client's remove waits for the host's answer: 0, 11 when the host knew
// no such player of ours, 5 when it gave no answer (75 passes, or the
// session lost).
int32_t netsock_RemovePlayer(uint32_t id);
// The oldest message for this side into buffer (capacity *length): its
// length and sender (a player id, or 0 for a notice). A message longer
// than the buffer is dropped, counted in droppedReceive, and the next one
// taken.
int32_t netsock_Receive(uint8_t* buffer, uint32_t* length, uint32_t* from);
int32_t netsock_SendToPlayer(const uint8_t* data, uint32_t length, uint32_t player);
int32_t netsock_SendToHost(const uint8_t* data, uint32_t length);
int32_t netsock_SendRaw(const uint8_t* data, uint32_t length, uint32_t address, uint16_t port);
// On the host the first 136 bytes of the description (name, the host's copy
// of the user data and its size); on a client all zero with 0.
int32_t netsock_GetPlayerInfo(uint32_t id, NetSockPlayerDesc* out);
int32_t netsock_GetHostPlayerId(uint32_t* id);
// A player's connection address (and port); 0 for one without. Asked with
// kNetSockNone for the id and kNetSockDumpPointer for the address pointer,
// the first writes netdump.txt and answers 11.
constexpr uintptr_t kNetSockDumpPointer = 0xFFFFFFFF;
int32_t netsock_GetPlayerAddress(uint32_t id, uint32_t* address);
int32_t netsock_GetPlayerAddressPort(uint32_t id, uint32_t* address, uint16_t* port);
int32_t netsock_SetCompression(uint32_t on);
int32_t netsock_TickPlayers();
int32_t netsock_IsSocketOpen();
void netsock_SetRelayEndpoint(uint32_t address, uint16_t port);
void netsock_SetRelayPeerEndpoint(uint32_t address, uint16_t port);
void netsock_SetRelayId(uint32_t id);
void netsock_EnableRelay(uint32_t on);
// The online service's endpoint, a 24-bit prefix and a port (0: none): a
// connect request from it is admitted to a full host.
void netsock_SetServiceEndpoint(uint32_t prefix, uint16_t port);

// Session steps the operations and the threads share.
void netsock_BecomeClient(NetSockState* s, uint32_t address, uint16_t port);
void netsock_HostLeave(NetSockState* s);
void netsock_ClientLeave(NetSockState* s);
// netdump.txt: the connection and player tables.
void netsock_DumpTables(NetSockState* s);

// The threads: their starters, their loops' passes, and their ends. A
// starter stops the thread's previous instance first.
void netsock_StartServer(NetSockState* s);
void netsock_StartClient(NetSockState* s);
void netsock_StartConnect(NetSockState* s);
void netsock_StartSearchThread(NetSockState* s);
// Asks the thread to stop and waits for its end (driven: ends it).
void netsock_StopThread(NetSockState* s, NetSockThread* t);
// Every datagram waiting, the outgoing ring sent, the second tick when
// more than 1,000 ms passed.
void netsock_ServerPass(NetSockState* s, uint32_t now);
// Every datagram waiting, the outgoing ring sent, the requests' steps, and
// the silence words when more than 1,000 ms passed.
void netsock_ClientPass(NetSockState* s, uint32_t now);
// Every datagram waiting, then the connect request unless stopped.
void netsock_ConnectPass(NetSockState* s, uint32_t now);
// Every answer waiting, the query again after 50 passes, and the found
// sessions reported.
void netsock_SearchPass(NetSockState* s, uint32_t now);

// What each side does with one received control packet (length bytes).
void netsock_ServerDispatch(NetSockState* s, const uint8_t* packet, uint32_t length, uint32_t address,
                            uint16_t port);
void netsock_ServerSecondTick(NetSockState* s);
void netsock_ClientDispatch(NetSockState* s, const uint8_t* packet, uint32_t length, uint32_t address,
                            uint16_t port);
void netsock_HandleConnectReply(NetSockState* s, const uint8_t* packet, uint32_t length, uint32_t address,
                                uint16_t port);
void netsock_HandleSearchAnswer(NetSockState* s, const uint8_t* packet, uint32_t length, uint32_t address,
                                uint16_t port);
void netsock_StoreFoundSession(NetSockState* s, const NetSockServerConfig* config, uint32_t address,
                               uint16_t port);
void netsock_ReportFoundSessions(NetSockState* s);
// The senders of the search.
void netsock_SendQuery(NetSockState* s, uint32_t address);
void netsock_SendRelayAnnounce(NetSockState* s);

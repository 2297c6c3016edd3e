// What the NetSock tests share: a plain UDP socket that plays a peer with
// framed control packets, a clock the test moves, and NetSock brought up in
// this process as a driven host or client on 127.0.0.1 in a scratch
// folder of its own.
#pragma once

#include <arpa/inet.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/netsock.h"
#include "net/netsock_wire.h"
#include "runtime/sys_clock.h"
#include "testkit/scratch.h"

using Bytes = std::vector<uint8_t>;

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);
// The application GUID nstool uses unless told otherwise.
extern const uint8_t kTestGuid[16];

// A datagram taken by a plain socket, its payload decoded.
struct Taken {
    bool ok = false;
    Bytes payload;
    uint32_t address = 0;
    uint16_t port = 0;
    uint16_t type() const { return payload.size() >= 2 ? static_cast<uint16_t>(payload[0] | payload[1] << 8) : 0; }
    uint32_t word(size_t at) const;
};

// A plain socket bound to an address of 127.0.0.0/8 and a port chosen by
// the system, sending NetSock datagrams.
struct UdpPeer {
    explicit UdpPeer(uint32_t address = kLoopback, uint16_t port = 0);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;
    // The payload framed in the short form to 127.0.0.1:port.
    void send(const Bytes& payload, uint16_t port) const;
    // Raw bytes, unframed.
    void sendRaw(const Bytes& datagram, uint16_t port) const;
    // The next datagram within the milliseconds.
    Taken take(int ms = 3000) const;
    // Datagrams taken until one of the type comes (those before it are
    // skipped), or none within the milliseconds.
    Taken takeType(uint16_t type, int ms = 3000) const;
    // The count of datagrams of a type that come within the milliseconds.
    uint32_t count(uint16_t type, int ms) const;
    int socket = -1;
    uint32_t address = 0;
    uint16_t port = 0;
};

// The clock NetSock reads: tick count and sleep move only when the test
// (or a sleep) moves them.
struct TestClock {
    static std::atomic<uint32_t> now;
    TestClock();
    ~TestClock();
    const SysClock* previous;
};

// Packets as peers send them.
Bytes packet_Query(const uint8_t guid[16] = kTestGuid);
Bytes packet_Connect(const char* password, const uint8_t guid[16] = kTestGuid);
Bytes packet_AddPlayer(const char* name, const std::string& data = "", uint32_t number = 1);
Bytes packet_Word(uint16_t type, uint32_t value);
Bytes packet_Empty(uint16_t type);
Bytes packet_Data(const Bytes& payload);
Bytes packet_Answer(const NetSockServerConfig& config);
NetSockServerConfig test_Config(uint32_t maxPlayers, const char* name = "session", const char* password = "");

// NetSock of this process opened on 127.0.0.1 at a port of the system's
// choice, driven, in a scratch folder that holds the switch files written
// before it starts.
class NetSockHarness {
public:
    NetSockHarness();
    ~NetSockHarness();
    // Writes a file of the scratch folder.
    void write(const char* name, const std::string& text);
    // netsock_Init and netsock_Open.
    void open();
    uint16_t port() const;
    // Host: open, host a session for max players.
    void host(uint32_t max, const char* password = "");
    // Waits until NetSock's socket has a datagram, then runs the pass of the
    // side at the clock's time.
    void serve(int ms = 3000);
    void clientPass(int ms = 3000);
    // The messages waiting for this side's netsock_Receive, as (sender, bytes).
    std::vector<std::pair<uint32_t, Bytes>> receiveAll();
    // Connects a peer to the host and adds its player: the player's id.
    uint32_t join(const UdpPeer& peer, const char* name, const char* password = "");
    // Client: a search that hears the peer answer, a join the peer accepts,
    // and the client in the session.
    void joinHost(const UdpPeer& host, uint32_t hostPlayer = 0x10000);
    std::unique_ptr<ScratchFolder> folder;
    TestClock clock;
};

// Waits until the socket has a datagram (or the milliseconds pass).
bool test_Readable(int socket, int ms);

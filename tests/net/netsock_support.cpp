/*
 * Lets a test play both ends of a NetSock conversation in one process and step it by hand. A
 * UdpPeer frames the bytes made by the packet builders and sends them to NetSock's port; a pass of
 * the harness makes NetSock handle them, and the peer takes and decodes the reply. Each pass gets
 * its time from TestClock, so timeouts pass when a test moves the clock. NetSock's state is global
 * to the process, so the harness resets it at both ends of its life and two harnesses cannot be
 * used side by side.
 */
#include "netsock_support.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "net/net.h"
#include "net/net_socket.h"
#include "runtime/le32.h"

// All sixteen bytes are text with no terminating zero, so it must be copied and compared by
// length, not as a string.
const uint8_t kTestGuid[16] = {'k', 'e', 's', 't', 'r', 'e', 'l', ' ', 'n', 's', 't', 'o', 'o', 'l', '!', '!'};

std::atomic<uint32_t> TestClock::now{1000};

namespace {

uint32_t testTick() { return TestClock::now.load(); }
// A sleep moves the clock and returns at once, so code that waits through SysClock costs the test
// no real time.
void testSleep(uint32_t ms) { TestClock::now += ms; }
const SysClock kTestClock{testTick, testSleep};

}  // namespace

// Each clock starts at 1000 whatever an earlier test left behind. The replaced clock is kept and
// put back at the end, so nested clocks must end in reverse order.
TestClock::TestClock() : previous(sys_SetClock(&kTestClock)) { now = 1000; }
TestClock::~TestClock() { sys_SetClock(previous); }

bool test_Readable(int socket, int ms) {
    pollfd p{socket, POLLIN, 0};
    // A timeout gives 0 and an error -1, and both count as not readable. poll() skips a negative
    // descriptor, so a socket that is not open just waits out the time.
    return poll(&p, 1, ms) == 1;
}

// A word that does not fit whole reads as 0: with 12 bytes of payload, 8 is the last offset that
// gives a value.
uint32_t Taken::word(size_t at) const { return at + 4 <= payload.size() ? le32_Read(payload.data() + at) : 0; }

UdpPeer::UdpPeer(uint32_t bindAddress, uint16_t bindPort) {
    // Non-blocking, so a read can never hang the test; the waiting is done by poll() alone. The
    // leading :: is needed because the member socket hides the function.
    socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = bindAddress;
    a.sin_port = htons(bindPort);
    EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &n);
    // The address stays in network byte order, while the port is turned to host order; send() and
    // sendRaw() turn it back.
    address = bindAddress;
    port = ntohs(a.sin_port);
}

UdpPeer::~UdpPeer() { ::close(socket); }

void UdpPeer::send(const Bytes& payload, uint16_t to) const {
    // Room is made for the long header, then the buffer is cut to the length the framing returns.
    Bytes datagram(payload.size() + kSocketLongHeader);
    const uint32_t n = socket_FrameShort(payload.data(), static_cast<uint32_t>(payload.size()), datagram.data());
    datagram.resize(n);
    sendRaw(datagram, to);
}

void UdpPeer::sendRaw(const Bytes& datagram, uint16_t to) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = kLoopback;
    a.sin_port = htons(to);
    EXPECT_EQ(::sendto(socket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
              static_cast<ssize_t>(datagram.size()));
}

// ok stays false after a timeout, a failed read or a datagram that does not decode. In the last
// case the payload may already have a size, so ok must be looked at first.
Taken UdpPeer::take(int ms) const {
    Taken t;
    if (!test_Readable(socket, ms)) return t;
    // More than the largest UDP datagram, so nothing is cut short on arrival.
    Bytes datagram(70000);
    sockaddr_in from{};
    socklen_t n = sizeof from;
    const ssize_t got =
        ::recvfrom(socket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), &n);
    if (got < 0) return t;
    t.payload.resize(static_cast<size_t>(got));
    SocketDecoded out{};
    if (socket_Decode(datagram.data(), static_cast<uint32_t>(got), t.payload.data(),
                      static_cast<uint32_t>(t.payload.size()), &out) != 0)
        return t;
    t.payload.resize(out.length);
    t.ok = true;
    t.address = from.sin_addr.s_addr;
    t.port = ntohs(from.sin_port);
    return t;
}

Taken UdpPeer::takeType(uint16_t type, int ms) const {
    for (;;) {
        Taken t = take(ms);
        // An undecodable datagram ends the search as silence does. The wait starts anew after each
        // datagram skipped, so the whole call can last longer than ms.
        if (!t.ok || t.type() == type) return t;
    }
}

uint32_t UdpPeer::count(uint16_t type, int ms) const {
    uint32_t n = 0;
    // Counting ends once ms pass with nothing new, so it takes at least that long. Datagrams of
    // other types are taken and lost to later calls.
    for (Taken t = take(ms); t.ok; t = take(ms)) n += t.type() == type;
    return n;
}

Bytes packet_Query(const uint8_t guid[16]) {
    Bytes b(kNetSockQuerySize);
    netsock_BuildQuery(b.data(), guid);
    return b;
}

Bytes packet_Connect(const char* password, const uint8_t guid[16]) {
    Bytes b(kNetSockConnectSize);
    netsock_BuildConnect(b.data(), guid, password);
    return b;
}

Bytes packet_AddPlayer(const char* name, const std::string& data, uint32_t number) {
    NetSockPlayerDesc d{};
    // The description starts zeroed and its last byte is never written, so a name that is too long
    // is cut and still ends in a zero.
    std::strncpy(d.name, name, sizeof d.name - 1);
    d.userData = data.data();
    d.userSize = static_cast<uint32_t>(data.size());
    Bytes b(kNetSockAddPlayerSize + data.size());
    b.resize(netsock_BuildAddPlayer(b.data(), static_cast<uint32_t>(b.size()), number, &d));
    return b;
}

Bytes packet_Word(uint16_t type, uint32_t value) {
    Bytes b(kNetSockWordSize);
    netsock_BuildWord(b.data(), type, value);
    return b;
}

Bytes packet_Empty(uint16_t type) {
    Bytes b(kNetSockHeaderSize);
    netsock_BuildEmpty(b.data(), type);
    return b;
}

Bytes packet_Data(const Bytes& payload) {
    // The overhead is 12 bytes: 5 bytes of payload make a packet of 17.
    Bytes b(payload.size() + kNetSockDataOverhead);
    netsock_BuildData(b.data(), payload.data(), static_cast<uint32_t>(payload.size()));
    return b;
}

Bytes packet_Answer(const NetSockServerConfig& config) {
    Bytes b(kNetSockAnswerSize);
    netsock_BuildAnswer(b.data(), &config);
    return b;
}

NetSockServerConfig test_Config(uint32_t maxPlayers, const char* name, const char* password) {
    NetSockServerConfig c{};
    c.size = kNetSockConfigSize;
    // The password flag is not set here even when a password is given; sampleConfig in the wire
    // test adds it itself.
    c.flags = 7;
    c.maxPlayers = maxPlayers;
    std::strncpy(c.name, name, sizeof c.name - 1);
    std::strncpy(c.password, password, sizeof c.password - 1);
    std::memcpy(c.appGuid, kTestGuid, 16);
    return c;
}

// Members are built before this body, so the test clock is already in place when the resets run.
NetSockHarness::NetSockHarness() {
    net_Reset();
    netsock_Reset();
    folder = std::make_unique<ScratchFolder>("netsock");
}

NetSockHarness::~NetSockHarness() {
    netsock_Reset();
    net_Reset();
    // The folder goes only after NetSock is reset, and the real clock returns later still, when
    // the members are destroyed.
    folder.reset();
}

void NetSockHarness::write(const char* name, const std::string& text) { std::ofstream(name) << text; }

void NetSockHarness::open() {
    // Driven means that the test runs the passes itself, through serve() and clientPass().
    netsock_SetDriven(1);
    ASSERT_EQ(netsock_Init(), kNetSockOk);
    ASSERT_EQ(netsock_SetPorts(0, 0), kNetSockOk);
    ASSERT_EQ(netsock_SetSocketMode(1), kNetSockOk);
    ASSERT_EQ(netsock_Open("127.0.0.1"), kNetSockOk);
}

uint16_t NetSockHarness::port() const { return netsock_State.localPort; }

void NetSockHarness::host(uint32_t max, const char* password) {
    open();
    const NetSockServerConfig c = test_Config(max, "session", password);
    ASSERT_EQ(netsock_Host(&c), kNetSockOk);
}

void NetSockHarness::serve(int ms) {
    // The result is ignored on purpose: the pass also runs when nothing arrived, so a test can
    // move the clock and see what time alone brings about.
    test_Readable(socket_State.socket, ms);
    netsock_ServerPass(&netsock_State, TestClock::now);
}

void NetSockHarness::clientPass(int ms) {
    test_Readable(socket_State.socket, ms);
    netsock_ClientPass(&netsock_State, TestClock::now);
}

std::vector<std::pair<uint32_t, Bytes>> NetSockHarness::receiveAll() {
    std::vector<std::pair<uint32_t, Bytes>> out;
    Bytes buffer(kNetSockBufferSize);
    for (;;) {
        // The length goes in as the room and comes out as the message's size, so it is set afresh
        // for each message. Otherwise a short one would shrink the room for the next.
        uint32_t length = static_cast<uint32_t>(buffer.size()), from = 0;
        if (netsock_Receive(buffer.data(), &length, &from) != kNetSockOk) return out;
        out.emplace_back(from, Bytes(buffer.begin(), buffer.begin() + length));
    }
}

uint32_t NetSockHarness::join(const UdpPeer& peer, const char* name, const char* password) {
    peer.send(packet_Connect(password), port());
    serve();
    const Taken reply = peer.takeType(kNetSockConnectReply);
    // The function returns a value, and GoogleTest's ASSERT macros work only in functions
    // returning void, so the checks here are EXPECTs. The connect result is the low half of the
    // word at 4; the id is the word at 8.
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.word(4) & 0xFFFF, kNetSockAccepted);
    peer.send(packet_AddPlayer(name), port());
    serve();
    const Taken added = peer.takeType(kNetSockAddPlayerReply);
    EXPECT_EQ(added.word(4), 0u);
    return added.word(8);
}

void NetSockHarness::joinHost(const UdpPeer& host, uint32_t hostPlayer) {
    netsock_SetDriven(1);
    ASSERT_EQ(netsock_Init(), kNetSockOk);
    // The scripted host's port is given as the game port, so the search query goes to that peer.
    ASSERT_EQ(netsock_SetPorts(0, host.port), kNetSockOk);
    ASSERT_EQ(netsock_SetSocketMode(1), kNetSockOk);
    ASSERT_EQ(netsock_Open("127.0.0.1"), kNetSockOk);
    NetSockServerConfig request = test_Config(0);
    ASSERT_EQ(netsock_StartSearch(&request, 0, [](const NetSockServerConfig*, uintptr_t) {}, 0, 0), kNetSockOk);
    // The query arrives without a pass being run, so starting the search has already sent it.
    const Taken query = host.takeType(kNetSockQuery);
    ASSERT_TRUE(query.ok);
    host.send(packet_Answer(test_Config(4)), port());
    test_Readable(socket_State.socket, 3000);
    netsock_SearchPass(&netsock_State, TestClock::now);
    NetSockServerConfig join = test_Config(0);
    // The key from the answer tells the join which session is meant, so the search pass must have
    // stored that answer first.
    std::memcpy(join.key, netsock_State.found[0].config.key, 16);
    ASSERT_EQ(netsock_Join(&join), kNetSockJoining);
    netsock_ConnectPass(&netsock_State, TestClock::now);
    ASSERT_TRUE(host.takeType(kNetSockConnect).ok);
    Bytes reply(kNetSockConnectReplySize);
    netsock_BuildConnectReply(reply.data(), kNetSockAccepted, 0, hostPlayer);
    host.send(reply, port());
    test_Readable(socket_State.socket, 3000);
    // One pass brings the connect to the peer, and this second one takes its reply. Only then does
    // asking netsock_Join again give Ok instead of Joining.
    netsock_ConnectPass(&netsock_State, TestClock::now);
    ASSERT_EQ(netsock_Join(&join), kNetSockOk);
    ASSERT_EQ(netsock_State.role, kNetSockRoleClient);
}

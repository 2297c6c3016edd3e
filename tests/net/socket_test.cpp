// The socket layer over real sockets on 127.0.0.1: sends seen on the wire
// by a plain socket, hostile datagrams from it, compression, the port
// rules, the ban table and the names.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/net.h"
#include "net/net_socket.h"
#include "platform/net/plat_net.h"
#include "runtime/le32.h"
#include "runtime/sys_clock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Addresses go to the socket calls in network byte order, hence htonl. The ban ranges further down
// are in host order.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);
constexpr uint32_t kCapacity = 65536;

// Waits up to five seconds for a datagram, so that a lost one fails the test instead of blocking
// it.
bool readable(int32_t socket) {
    pollfd p{socket, POLLIN, 0};
    return poll(&p, 1, 5000) == 1;
}

Bytes counting(uint32_t n, uint8_t from = 0) {
    Bytes b(n);
    for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(from + i);
    return b;
}

// A plain socket on an ephemeral port of its own.
struct Peer {
    // The socket is closed by the destructor, so a Peer must not be copied: both copies would
    // close the same descriptor.
    int32_t socket = kPlatNoSocket;
    uint16_t port = 0;
    // Binding to port 0 lets the system pick a free port, which is then read back as the address
    // for replies. EXPECT is used because ASSERT cannot return from a constructor.
    Peer() {
        EXPECT_EQ(plat_UdpCreate(&socket), 0);
        EXPECT_EQ(plat_UdpBind(socket, 0), 0);
        EXPECT_EQ(plat_UdpLocalPort(socket, &port), 0);
    }
    ~Peer() { plat_UdpClose(socket); }
    // Returns the next datagram as it was on the wire, header included. 70000 bytes is more than a
    // UDP datagram can carry, so nothing is cut off.
    Bytes take() {
        Bytes b(70000);
        uint32_t n = 0, from = 0;
        uint16_t fromPort = 0;
        EXPECT_TRUE(readable(socket));
        EXPECT_EQ(
            plat_UdpReceiveFrom(socket, b.data(), static_cast<uint32_t>(b.size()), &n, &from, &fromPort), 0);
        b.resize(n);
        return b;
    }
    // The bytes go out without any framing, which lets a test send malformed datagrams. A failed
    // ASSERT leaves this method, not the calling test.
    void send(const Bytes& datagram, uint16_t to) {
        ASSERT_EQ(
            plat_UdpSendTo(socket, datagram.data(), static_cast<uint32_t>(datagram.size()), kLoopback, to),
            0);
    }
};

// The front object's receive counters, to compare before and after.
struct Counters {
    // Tests fill these by position, as in {1, 0, 0, 0, 0, 0, 0} for one error, so a change of
    // order must be made in now(), minus() and those lists too.
    uint32_t errors, datagrams, banned, tooBig, badCheck, noCompression, ok;
    static Counters now() {
        const NetFront& f = net_Front;
        return {f.recvErrors,   f.recvDatagrams,     f.recvBanned, f.recvTooBig,
                f.recvBadCheck, f.recvNoCompression, f.recvOk};
    }
    Counters minus(const Counters& o) const {
        return {errors - o.errors,     datagrams - o.datagrams,         banned - o.banned, tooBig - o.tooBig,
                badCheck - o.badCheck, noCompression - o.noCompression, ok - o.ok};
    }
    bool operator==(const Counters&) const = default;
};
// Lets the test framework print the counters by name when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Counters& c) {
    return o << "errors " << c.errors << " datagrams " << c.datagrams << " banned " << c.banned << " tooBig "
             << c.tooBig << " badCheck " << c.badCheck << " noCompression " << c.noCompression << " ok "
             << c.ok;
}

struct Received {
    int32_t result;
    Bytes payload;
    uint32_t address;
    uint16_t port;
    uint32_t length;
};

class SocketTest : public ::testing::Test {
protected:
    // The peer is a member and so already has its port when this runs; that port becomes the
    // destination of socket_Send. Our own port is 0 on the way in and holds the system's choice
    // afterwards.
    void SetUp() override {
        net_Reset();
        uint16_t port = 0;
        ASSERT_EQ(socket_Open(kSocketModeHost, &port, peer.port), 0);
        ours = port;
    }
    void TearDown() override { net_Reset(); }

    // The next datagram waiting on our socket, taken by socket_Receive.
    Received receive(uint32_t capacity = kCapacity) {
        // Waiting first matters, because socket_Receive returns 0 with length 0 when nothing has
        // come. The payload is cut to the reported length, so a failed receive leaves it empty.
        EXPECT_TRUE(readable(socket_State.socket));
        Received r{};
        r.payload.resize(capacity);
        r.result = socket_Receive(r.payload.data(), capacity, &r.address, &r.port, &r.length);
        r.payload.resize(r.length);
        return r;
    }
    // A datagram from the peer, taken by socket_Receive, with what it
    // added to the counters.
    Received fromPeer(const Bytes& datagram, Counters* added, uint32_t capacity = kCapacity) {
        // The snapshot is taken before the send and compared after the receive, so the difference
        // belongs to this one datagram whatever earlier steps counted.
        const Counters before = Counters::now();
        peer.send(datagram, ours);
        Received r = receive(capacity);
        *added = Counters::now().minus(before);
        return r;
    }
    // Asserts that the next datagram the peer takes is the marker, so
    // nothing was sent before it.
    void expectNothingBeforeMarker() {
        // The marker goes to the same peer port as an unwanted datagram would, so such a datagram
        // would be taken first. Four payload bytes and the 4-byte header make 8.
        const Bytes marker = {'m', 'a', 'r', 'k'};
        ASSERT_EQ(socket_Send(marker.data(), 4, kLoopback), 0);
        Bytes got = peer.take();
        ASSERT_EQ(got.size(), 8u);
        EXPECT_EQ(Bytes(got.begin() + 4, got.end()), marker);
    }

    Peer peer;
    uint16_t ours = 0;
};

// One datagram arrived and no outcome is counted yet. The tests add the outcome with with(), so a
// good datagram is {0, 1, 0, 0, 0, 0, 1}: each is counted once as arrived and once by its result.
constexpr Counters kDropped{0, 1, 0, 0, 0, 0, 0};
// c is a copy, so the constant passed in stays as it is; field picks the counter to raise.
Counters with(Counters c, uint32_t Counters::*field) {
    ++(c.*field);
    return c;
}

TEST_F(SocketTest, TheLocalBufferIsCappedAtTheAskedSize) {
    // 65548 is 65536 plus the 12 bytes of the long header.
    EXPECT_EQ(socket_State.localBufferSize, 65548u);
    EXPECT_EQ(socket_State.portStep, 4096u);
    EXPECT_EQ(socket_State.destPort, peer.port);
}

TEST_F(SocketTest, PayloadsGoOutFramedAndComeBack) {
    // The first sizes lie around 32, where the CRC moves into the payload. 65503 plus 4 header
    // bytes is 65507, the most one IPv4 datagram carries.
    for (uint32_t n : {1u, 31u, 32u, 33u, 40u, 65503u}) {
        SCOPED_TRACE(n);
        const Bytes payload = counting(n);
        ASSERT_EQ(socket_Send(payload.data(), n, kLoopback), 0);
        const Bytes wire = peer.take();
        ASSERT_EQ(wire.size(), n + 4);
        if (n == 31) {
            EXPECT_EQ(le32_Read(wire.data()), 0x6E6BF499u);
        }
        if (n == 32) {
            EXPECT_EQ(le32_Read(wire.data()), 0xAAAAAAAAu);
            EXPECT_EQ(Bytes(wire.begin() + 4, wire.begin() + 12), (Bytes{0, 0, 2, 2, 5, 4, 7, 6}));
        }
        Counters added{};
        // The peer returns the bytes it took unchanged, so our receiver decodes what our sender
        // framed.
        const Received r = fromPeer(wire, &added);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.payload, payload);
        EXPECT_EQ(r.address, kLoopback);
        EXPECT_EQ(r.port, peer.port);
        EXPECT_EQ(added, with(kDropped, &Counters::ok));
    }
}

// Each thread builds its datagrams in a buffer of its own: two senders at
// once never mix their bytes (the system may drop some when the peer's
// buffer fills; what arrives is whole).
TEST_F(SocketTest, SendersOnTwoThreadsNeverMix) {
    constexpr int kEach = 100;
    // Byte 0 numbers the datagram and the other 199 bytes carry the thread's mark, so one foreign
    // byte among them shows that two datagrams were mixed.
    const auto sender = [](uint8_t mark) {
        Bytes payload(200, mark);
        for (int i = 0; i < kEach; ++i) {
            payload[0] = static_cast<uint8_t>(i);
            EXPECT_EQ(socket_Send(payload.data(), 200, kLoopback), 0);
        }
    };
    std::thread a(sender, 0xA5), b(sender, 0x3C);
    a.join();
    b.join();
    int from[2] = {};
    Bytes decoded(200);
    // Both senders have finished by now, so 200 ms without a datagram means the peer's queue is
    // empty.
    for (;;) {
        pollfd p{peer.socket, POLLIN, 0};
        if (poll(&p, 1, 200) != 1) break;
        const Bytes wire = peer.take();
        SocketDecoded out{};
        ASSERT_EQ(socket_Decode(wire.data(), static_cast<uint32_t>(wire.size()), decoded.data(), 200, &out),
                  0);
        ASSERT_EQ(out.length, 200u);
        // Byte 1 is the first that holds the mark, since byte 0 is the running number.
        const uint8_t mark = decoded[1];
        ASSERT_TRUE(mark == 0xA5 || mark == 0x3C);
        EXPECT_TRUE(std::all_of(decoded.begin() + 1, decoded.end(), [&](uint8_t v) { return v == mark; }));
        ++from[mark == 0xA5 ? 0 : 1];
    }
    // Datagrams may be dropped when the queue fills, so the test asks for at least one from each
    // thread and not for 100.
    EXPECT_GT(from[0], 0);
    EXPECT_GT(from[1], 0);
}

TEST_F(SocketTest, TheSizesAroundTheLargest) {
    const Bytes payload = counting(65545);
    // An empty payload reports success, and the marker at the end shows that nothing was sent for
    // it.
    EXPECT_EQ(socket_Send(payload.data(), 0, kLoopback), 0);
    // One IPv4 datagram carries 65,507 bytes: more passes the buffer's
    // check and the system refuses it.
    EXPECT_EQ(socket_Send(payload.data(), 65504, kLoopback), kSockMessageSize);
    // 65544 + 4 = 65548 fills the local buffer exactly, so the refusal still comes from the
    // system.
    EXPECT_EQ(socket_Send(payload.data(), 65544, kLoopback), kSockMessageSize);
    // One byte more makes 65549 and fails the buffer's own check before the system is asked. With
    // the 12-byte header the same total is reached at 65537.
    EXPECT_EQ(socket_Send(payload.data(), 65545, kLoopback), kSocketTooBig);
    EXPECT_EQ(socket_SendLong(payload.data(), 65537, kLoopback, 0), kSocketTooBig);
    EXPECT_EQ(socket_SendLong(payload.data(), 0, kLoopback, 0), 0);
    expectNothingBeforeMarker();
}

// The port given here serves for this one send. destPort stays at the fixture's peer, where the
// marker must then be the first datagram to arrive.
TEST_F(SocketTest, SendToGoesToItsPortOnce) {
    Peer other;
    const Bytes payload = counting(5);
    ASSERT_EQ(socket_SendTo(payload.data(), 5, kLoopback, other.port), 0);
    EXPECT_EQ(other.take().size(), 9u);
    EXPECT_EQ(socket_State.destPort, peer.port);
    expectNothingBeforeMarker();
}

TEST_F(SocketTest, BothReadingsOfAZeroFirstWord) {
    struct Case {
        uint8_t byte5;
        int32_t result;
        uint32_t Counters::*counter;
    };
    // Byte 5 of an all-even payload lands on the long form's header length. With 0x00 the datagram
    // is refused and counted as a bad check; with 0x10 and 0xF0 the short reading still succeeds.
    for (const Case& c : {Case{0x00, kSocketBadCheck, &Counters::badCheck}, Case{0x10, 0, &Counters::ok},
                          Case{0xF0, 0, &Counters::ok}}) {
        SCOPED_TRACE(c.byte5);
        Bytes payload(40, 0);
        payload[5] = c.byte5;
        // Our socket sends to its own port, so the framing and the receive path are both the real
        // ones.
        ASSERT_EQ(socket_SendTo(payload.data(), 40, kLoopback, ours), 0);
        const Counters before = Counters::now();
        const Received r = receive();
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(Counters::now().minus(before), with(kDropped, c.counter));
        if (c.result == 0) {
            EXPECT_EQ(r.payload, payload);
        }
    }
}

TEST_F(SocketTest, HostileDatagramsAreDroppedAndCounted) {
    // Despite its name this holds the 1000 plain zero bytes; their compressed form goes into
    // stream.
    Bytes compressed(1000, 0);
    Bytes stream(kSocketScratchSize);
    const uint32_t bits = plat_CompressBuffer(compressed.data(), 1000, stream.data(), kSocketScratchSize);
    ASSERT_NE(bits, kPlatCompressFailed);
    // The compressor reports its size in bits, so it is divided by 8 to get bytes.
    stream.resize(bits / 8);
    Bytes truncated = {0x09, 'a', 'b', 'c'};
    // The CRC is made for whatever payload is given, so these cases pass the check and fail at the
    // later step they are meant for.
    const auto framedLong = [](const Bytes& payload, uint8_t flags) {
        Bytes out(payload.size() + kSocketLongHeader);
        socket_FrameLong(payload.data(), static_cast<uint32_t>(payload.size()), flags, out.data());
        return out;
    };
    // The zero word selects the long reading. Byte 9 is set when the datagram has at least 10
    // bytes; shorter ones end before the header length.
    const auto zeroWord = [](uint32_t n, uint8_t header) {
        Bytes b(n, 0x5A);
        std::memset(b.data(), 0, 4);
        if (n > 9) b[9] = header;
        return b;
    };
    // component says whether a compressor is loaded for the case, and counter is the one outcome
    // that must rise.
    struct Case {
        std::string name;
        Bytes datagram;
        bool component;
        uint32_t capacity;
        int32_t result;
        uint32_t Counters::*counter;
    };
    std::vector<Case> cases;
    for (uint32_t n = 0; n < 4; ++n)
        cases.push_back({std::to_string(n) + " bytes", Bytes(n, 0x11), true, kCapacity, kSocketBadCheck,
                         &Counters::badCheck});
    for (uint32_t n = 4; n < 10; ++n)
        cases.push_back({"first word 0 in " + std::to_string(n), zeroWord(n, 12), true, kCapacity,
                         kSocketBadCheck, &Counters::badCheck});
    for (uint8_t header : {0, 3, 11, 255})
        cases.push_back({"header " + std::to_string(header), zeroWord(44, header), true, kCapacity,
                         kSocketBadCheck, &Counters::badCheck});
    cases.push_back({"compressed without a component", framedLong(stream, 1), false, kCapacity,
                     kSocketNoCompression, &Counters::noCompression});
    cases.push_back({"a truncated compressed stream", framedLong(truncated, 1), true, kCapacity,
                     kSocketNoCompression, &Counters::noCompression});
    // The stream expands to 1000 bytes, one more than the 999 allowed. This counts as a
    // compression failure, while a plain payload without room counts as too big.
    cases.push_back({"an expansion past the capacity", framedLong(stream, 1), true, 999, kSocketNoCompression,
                     &Counters::noCompression});
    cases.push_back({"a payload past the capacity", framedLong(counting(40), 0), true, 39, kSocketTooBig,
                     &Counters::tooBig});
    // A loaded component stays loaded from one case to the next, so each case sets the state it
    // needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.component)
            ASSERT_EQ(socket_LoadCompression(nullptr), 0);
        else
            socket_UnloadCompression();
        Counters added{};
        const Received r = fromPeer(c.datagram, &added, c.capacity);
        EXPECT_EQ(r.result, c.result);
        // A dropped datagram also reports no sender: address and port are cleared together with
        // the length.
        EXPECT_EQ(r.address, 0u);
        EXPECT_EQ(r.port, 0u);
        EXPECT_EQ(r.length, 0u);
        EXPECT_EQ(added, with(kDropped, c.counter));
    }
    // And the same stream whole, into room enough, expands.
    ASSERT_EQ(socket_LoadCompression(nullptr), 0);
    Counters added{};
    const Received r = fromPeer(framedLong(stream, 1), &added, 1000);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.payload, compressed);
}

TEST_F(SocketTest, NothingWaiting) {
    const Counters before = Counters::now();
    Bytes buffer(16);
    // The outputs start at 1, so the zeros expected below prove that the call wrote them.
    uint32_t address = 1, length = 1;
    uint16_t port = 1;
    EXPECT_EQ(socket_Pending(), 0u);
    EXPECT_EQ(socket_Receive(buffer.data(), 16, &address, &port, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(port, 0u);
    // An empty queue is a success with length 0: ok rises by one, datagrams does not. Callers must
    // therefore look at the length and not at the result alone.
    EXPECT_EQ(Counters::now().minus(before), (Counters{0, 0, 0, 0, 0, 0, 1}));
    peer.send(Bytes(21, 1), ours);
    ASSERT_TRUE(readable(socket_State.socket));
    // The 21 bytes are the size on the wire. Nothing has checked the framing yet, and these bytes
    // are not validly framed.
    EXPECT_EQ(socket_Pending(), 21u);
}

// A receive on a closed socket counts as an error and not as a datagram, and it still clears its
// outputs. A second close reports a failure.
TEST_F(SocketTest, AClosedSocketFailsItsReceives) {
    ASSERT_EQ(socket_Close(), 0);
    Bytes buffer(16);
    uint32_t address = 1, length = 1;
    uint16_t port = 1;
    const Counters before = Counters::now();
    EXPECT_EQ(socket_Receive(buffer.data(), 16, &address, &port, &length), kSockBadHandle);
    EXPECT_EQ(length + address + port, 0u);
    EXPECT_EQ(Counters::now().minus(before), (Counters{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(socket_Send(buffer.data(), 4, kLoopback), kSockBadHandle);
    EXPECT_NE(socket_Close(), 0);
}

// A component of the test: its compressed size is the length less a saving
// the test chooses, and it expands by copying.
uint32_t g_saving = 8;
// Counts the calls of the component's first function, to show that loading runs it once.
int g_inits = 0;
// The entries are set up, compress and expand, in that order. Compress returns its size in bits,
// like the real component, and needs n to be at least g_saving, or the unsigned subtraction wraps.
const PlatCompressor kChoosing = {
    [] { return ++g_inits; },
    [](const uint8_t* in, uint32_t n, uint8_t* out, uint32_t) {
        std::memcpy(out, in, n - g_saving);
        return (n - g_saving) * 8;
    },
    [](const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity) {
        if (n > capacity) return kPlatExpandFailed;
        std::memcpy(out, in, n);
        return static_cast<int32_t>(n);
    },
};

// The long header is 8 bytes longer than the short one. Saving 8 of 100 bytes gives 92 + 12 = 104,
// the same as 100 + 4, so the payload goes out plain. Saving 9 gives 91 + 12 = 103, and the
// compressed form is sent.
TEST_F(SocketTest, CompressionIsUsedWhenItSavesMoreThanEightBytes) {
    // The component must be set before the load, which takes it from here. net_Reset in TearDown
    // puts the usual one back.
    socket_Component = &kChoosing;
    ASSERT_EQ(socket_LoadCompression(nullptr), 0);
    EXPECT_EQ(g_inits, 1);
    const Bytes payload = counting(100, 1);
    g_saving = 8;
    ASSERT_EQ(socket_SendCompressed(payload.data(), 100, kLoopback), 0);
    Bytes wire = peer.take();
    EXPECT_EQ(wire.size(), 104u);
    EXPECT_NE(le32_Read(wire.data()), 0u);
    g_saving = 9;
    ASSERT_EQ(socket_SendCompressedTo(payload.data(), 100, kLoopback, peer.port), 0);
    wire = peer.take();
    ASSERT_EQ(wire.size(), 103u);
    EXPECT_EQ(le32_Read(wire.data()), 0u);
    EXPECT_EQ(wire[8], 1);
    EXPECT_EQ(wire[9], 12);
}

TEST_F(SocketTest, OurComponentSqueezesRunsAndLeavesNoise) {
    ASSERT_EQ(socket_LoadCompression(nullptr), 0);
    const Bytes zeros(1000, 0);
    // Sent to our own port first, to see the receiver expand it without being asked; the second
    // send goes to the peer, to see the size and the flag on the wire.
    ASSERT_EQ(socket_SendCompressedTo(zeros.data(), 1000, kLoopback, ours), 0);
    Counters added{};
    Received r = receive();
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.payload, zeros);
    ASSERT_EQ(socket_SendCompressed(zeros.data(), 1000, kLoopback), 0);
    Bytes wire = peer.take();
    EXPECT_LT(wire.size(), 100u);
    EXPECT_EQ(le32_Read(wire.data()), 0u);
    EXPECT_EQ(wire[8], 1);
    std::mt19937 random(1234);
    Bytes noise(200);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    ASSERT_EQ(socket_SendCompressed(noise.data(), 200, kLoopback), 0);
    wire = peer.take();
    // 204 is 200 plus the short header: noise does not shrink enough to pay for the long one, so
    // it goes out uncompressed.
    ASSERT_EQ(wire.size(), 204u);
    EXPECT_NE(le32_Read(wire.data()), 0u);
    r = fromPeer(wire, &added);
    EXPECT_EQ(r.payload, noise);
}

// Without a component the call fails and does not fall back to a plain send; the caller has to
// choose that itself.
TEST_F(SocketTest, WithoutAComponentNothingCompressedIsSent) {
    const Bytes zeros(1000, 0);
    EXPECT_EQ(socket_SendCompressed(zeros.data(), 1000, kLoopback), kSocketNoCompression);
    EXPECT_EQ(socket_SendCompressedTo(zeros.data(), 1000, kLoopback, peer.port), kSocketNoCompression);
    expectNothingBeforeMarker();
    // Closing unloads it.
    ASSERT_EQ(socket_LoadCompression(nullptr), 0);
    ASSERT_EQ(socket_Close(), 0);
    EXPECT_EQ(socket_State.compressor, nullptr);
}

// A null setting, a component without an expand function and a named file each fail with a code of
// their own. The first case leaves a component loaded, so the next one also shows that a failed
// load clears it.
TEST(SocketCompressionTest, TheComponentIsChosenNeverLoaded) {
    net_Reset();
    const PlatCompressor noExpand = {plat_CompressInit, plat_CompressBuffer, nullptr};
    struct Case {
        const PlatCompressor* setting;
        const char* name;
        int32_t result;
    };
    for (const Case& c : {Case{&plat_Compressor, nullptr, 0}, Case{nullptr, nullptr, kSocketNoComponentFile},
                          Case{&noExpand, nullptr, kSocketComponentNoEntry},
                          Case{&plat_Compressor, "CMPRSS01.DLL", kSocketComponentWontLoad}}) {
        socket_Component = c.setting;
        EXPECT_EQ(socket_LoadCompression(c.name), c.result);
        EXPECT_EQ(socket_State.compressor, c.result == 0 ? c.setting : nullptr);
    }
    net_Reset();
    EXPECT_EQ(socket_Component, &plat_Compressor);
}

TEST_F(SocketTest, ABannedSenderIsDropped) {
    // Ranges are in host order, and a length of 0 covers the start address alone: here 127.0.0.1.
    const SocketBanRange ranges[] = {{0x7F000001, 0}};
    ASSERT_EQ(socket_SetBanRanges(ranges, 1), 0);
    Counters added{};
    // These bytes are not validly framed either, yet they count as banned and not as a bad check,
    // so the sender is looked up before the framing is read.
    const Received r = fromPeer({1, 2, 3, 4, 5}, &added);
    EXPECT_EQ(r.result, kSocketBanned);
    EXPECT_EQ(r.address + r.port + r.length, 0u);
    EXPECT_EQ(added, with(kDropped, &Counters::banned));
}

// A rebind makes a new binding but must keep what others rely on: the port that peers already know
// and the permission to broadcast.
TEST_F(SocketTest, ARebindKeepsThePortAndBroadcasting) {
    ASSERT_EQ(socket_Rebind(), 0);
    EXPECT_EQ(socket_State.localPort, ours);
    uint16_t bound = 0;
    ASSERT_EQ(plat_UdpLocalPort(socket_State.socket, &bound), 0);
    EXPECT_EQ(bound, ours);
    // The loopback network's broadcast address takes a datagram only from a
    // socket allowed to broadcast.
    const uint32_t loopbackBroadcast = htonl(0x7FFFFFFF);
    const Bytes payload = counting(8);
    EXPECT_EQ(socket_SendTo(payload.data(), 8, loopbackBroadcast, peer.port), 0);
    int32_t plain = kPlatNoSocket;
    ASSERT_EQ(plat_UdpCreate(&plain), 0);
    // The control case: a new socket without the permission is refused the same address, so the
    // success above does come from our socket's setting.
    EXPECT_EQ(plat_UdpSendTo(plain, payload.data(), 8, loopbackBroadcast, peer.port), kSockAccess);
    plat_UdpClose(plain);
}

uint32_t toNet(uint32_t hostOrder) { return htonl(hostOrder); }

TEST(SocketBanTest, RangesIncludeBothEnds) {
    net_Reset();
    // An empty table bans nobody.
    EXPECT_EQ(socket_IsBanned(toNet(0x0A000001)), 0);
    // Given out of order; the last runs past 255.255.255.255.
    const SocketBanRange ranges[] = {{0xC0A80000, 0x100}, {0x0A000000, 0xFF}, {0xFFFFFF00, 0x200}};
    ASSERT_EQ(socket_SetBanRanges(ranges, 3), 0);
    for (const SocketBanRange& r : ranges) {
        SCOPED_TRACE(r.start);
        EXPECT_EQ(socket_IsBanned(toNet(r.start)), 1);
        EXPECT_EQ(socket_IsBanned(toNet(r.start - 1)), 0);
        // Added in 64 bits because 0xFFFFFF00 + 0x200 is 0x100000100. In 32 bits that would wrap
        // to 0x100 and the check would look at the wrong address.
        const uint64_t end = uint64_t{r.start} + r.length;
        if (end <= 0xFFFFFFFFu) {
            EXPECT_EQ(socket_IsBanned(toNet(static_cast<uint32_t>(end))), 1);
            EXPECT_EQ(socket_IsBanned(toNet(static_cast<uint32_t>(end + 1))), 0);
        }
    }
    EXPECT_EQ(socket_IsBanned(toNet(0xFFFFFFFF)), 1);
    EXPECT_EQ(socket_IsBanned(toNet(0xFFFFFFF0)), 1);
    EXPECT_EQ(socket_IsBanned(toNet(0x7F000001)), 0);
    // Address 0 would be hit if the last range wrapped round, so the range has to stop at
    // 255.255.255.255.
    EXPECT_EQ(socket_IsBanned(toNet(0)), 0);
}

TEST(SocketBanTest, ARangeInsideAnotherHidesNothing) {
    net_Reset();
    const SocketBanRange ranges[] = {{0x0A000000, 0xFFFFFF}, {0x0A000010, 0x10}};
    ASSERT_EQ(socket_SetBanRanges(ranges, 2), 0);
    EXPECT_EQ(socket_IsBanned(toNet(0x0A000100)), 1);
    EXPECT_EQ(socket_IsBanned(toNet(0x0B000000)), 0);
    // One range over the maximum is refused as a whole: the call returns 1 and the two earlier
    // ranges stay in force.
    std::vector<SocketBanRange> many(kSocketBanMax + 1, SocketBanRange{1, 1});
    EXPECT_EQ(socket_SetBanRanges(many.data(), kSocketBanMax + 1), 1);
    EXPECT_EQ(socket_State.banCount, 2u);
}

TEST(SocketNamesTest, ResolveAndText) {
    // The broadcast address must come back as a real value although all its bits are set; failure
    // is 0. The second argument permits a name lookup, so "localhost" fails with 0 there while
    // dotted text works either way.
    EXPECT_EQ(socket_Resolve("255.255.255.255", 0), 0xFFFFFFFFu);
    EXPECT_EQ(socket_Resolve("127.0.0.1", 0), kLoopback);
    EXPECT_EQ(socket_Resolve("10.1.2.3", 1), htonl(0x0A010203));
    EXPECT_EQ(socket_Resolve("localhost", 1), kLoopback);
    EXPECT_EQ(socket_Resolve("localhost", 0), 0u);
    EXPECT_EQ(socket_Resolve(nullptr, 1), 0u);
    EXPECT_EQ(socket_Resolve("", 1), 0u);
    char text[32] = "x";
    EXPECT_EQ(socket_AddressText(kLoopback, text, 0, 0), nullptr);
    EXPECT_EQ(socket_AddressText(kLoopback, nullptr, 32, 0), nullptr);
    // The size counts the terminating zero: 1 leaves room for an empty string, and 4 cuts the text
    // to "127". No room or no buffer gives null.
    EXPECT_EQ(socket_AddressText(kLoopback, text, 1, 0), text);
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(socket_AddressText(kLoopback, text, sizeof text, 0), "127.0.0.1");
    EXPECT_STREQ(socket_AddressText(kLoopback, text, 4, 0), "127");
    EXPECT_STREQ(socket_AddressText(kLoopback, text, sizeof text, 1), "localhost");
}

// A clock standing at one time, so every random port comes out the same.
uint32_t g_tick = 0;
// The first function reads the time and returns g_tick; the second does nothing, so a wait takes
// no time.
const SysClock kStill = {[] { return g_tick; }, [](uint32_t) {}};

// The port is always in 32768..65535. For t = 300, t * t + t is 90300, its low 15 bits are 24764,
// and the port is 57532. It has to match the first port that join mode derives from the clock, or
// the test below would clear the wrong ports.
uint16_t randomPort(uint32_t t) { return static_cast<uint16_t>(((t * t + t) & 0x7FFF) + 32768); }

// The probe socket is closed again, so the answer holds for that moment; another program could
// take the port afterwards.
bool bindable(uint16_t port) {
    int32_t s = kPlatNoSocket;
    if (plat_UdpCreate(&s) != 0) return false;
    const bool ok = plat_UdpBind(s, port) == 0;
    plat_UdpClose(s);
    return ok;
}

// Sockets the test holds open.
struct Held {
    std::vector<int32_t> sockets;
    // False means that the port was already in use; then no socket is kept.
    bool hold(uint16_t port) {
        int32_t s = kPlatNoSocket;
        if (plat_UdpCreate(&s) != 0) return false;
        if (plat_UdpBind(s, port) != 0) {
            plat_UdpClose(s);
            return false;
        }
        sockets.push_back(s);
        return true;
    }
    // Takes the socket socket_Bind made, so the next makes another.
    void take() {
        // Ownership moves here. Clearing the state keeps the socket layer from closing a socket
        // that must go on holding its port.
        sockets.push_back(socket_State.socket);
        socket_State.socket = kPlatNoSocket;
    }
    ~Held() {
        for (int32_t s : sockets) plat_UdpClose(s);
    }
};

class SocketBindTest : public ::testing::Test {
protected:
    // No socket is opened here, unlike in SocketTest, because each test makes its own bind under
    // its own conditions.
    void SetUp() override { net_Reset(); }
    void TearDown() override {
        // The standing clock must not outlast the test that set it.
        sys_SetClock(nullptr);
        net_Reset();
    }
};

TEST_F(SocketBindTest, HostModeStepsPastPortsInUse) {
    Held held;
    uint16_t base = 3874;
    // Looks for a base where the first two ports of the series can be held and the third is free.
    // From 3874 these are 3874, 7970 and 12066, and the host must end on the third.
    while (!(held.hold(base) && held.hold(base + 4096) && bindable(base + 8192))) {
        held = Held{};
        ++base;
        ASSERT_LT(base, 3874 + 200);
    }
    uint16_t port = base;
    ASSERT_EQ(socket_Open(kSocketModeHost, &port, 3874), 0);
    EXPECT_EQ(port, base + 8192);
    EXPECT_EQ(socket_State.localPort, base + 8192);
}

TEST_F(SocketBindTest, HostModeFailsWhenTheWholeSeriesIsHeld) {
    // A port some other program holds counts as held too.
    Held held;
    int series = 0;
    // p is 32 bits wide so that it can pass 65535 and end the loop. The series is 3874 + k * 4096;
    // k = 15 gives 65314 and the next would be 69410, so there are 16 ports.
    for (uint32_t p = 3874; p <= 65535; p += 4096, ++series) held.hold(static_cast<uint16_t>(p));
    EXPECT_EQ(series, 16);
    uint16_t port = 3874;
    // socket_Bind returns 1, leaves the cause in lastError and the last port tried in port.
    // socket_Open returns the cause itself and leaves the caller's port as it was.
    EXPECT_EQ(socket_Bind(kSocketModeHost, &port), 1);
    EXPECT_EQ(socket_State.lastError, kSockAddressInUse);
    EXPECT_EQ(port, 65314);
    EXPECT_EQ(socket_State.socket, kPlatNoSocket);
    port = 3874;
    EXPECT_EQ(socket_Open(kSocketModeHost, &port, 3874), kSockAddressInUse);
    EXPECT_EQ(port, 3874);
}

TEST_F(SocketBindTest, HostModeOnPortZeroReadsTheSystemsChoice) {
    uint16_t port = 0;
    ASSERT_EQ(socket_Open(kSocketModeHost, &port, 3874), 0);
    uint16_t bound = 0;
    ASSERT_EQ(plat_UdpLocalPort(socket_State.socket, &bound), 0);
    // The caller's 0 must be replaced by the real port, since a host has to tell others where to
    // reach it.
    EXPECT_NE(port, 0);
    EXPECT_EQ(port, bound);
}

// The peer already holds this port. Host mode would step on by 4096; join mode gives up after one
// try on a port it was given.
TEST_F(SocketBindTest, JoinModeTriesAGivenPortOnce) {
    Peer peer;
    uint16_t port = peer.port;
    EXPECT_EQ(socket_Bind(kSocketModeJoin, &port), 1);
    EXPECT_EQ(socket_State.lastError, kSockAddressInUse);
}

TEST_F(SocketBindTest, JoinModeSpreadsRandomPortsThatRepeat) {
    // A standing clock gives every socket the same first port; find one
    // whose 32 ports up are free.
    uint32_t t = 1;
    for (;; ++t) {
        ASSERT_LT(t, 2000u);
        bool free = true;
        for (int k = 0; k < kSocketRandomTries && free; ++k) {
            // Past 65535 the series goes on at 32768, so 65536 becomes 32768 and the ports stay in
            // the upper half.
            const uint32_t p = randomPort(t) + k;
            free = bindable(static_cast<uint16_t>(p > 65535 ? p - 32768 : p));
        }
        if (free) break;
    }
    // The tick is set before the clock is installed, so every bind from here on starts from the
    // port found above.
    g_tick = t;
    sys_SetClock(&kStill);
    Held held;
    std::vector<uint16_t> ports;
    // Each bind starts at the same port and steps over those already held: the first succeeds on
    // its first try, the last on its 32nd.
    for (int k = 0; k < kSocketRandomTries; ++k) {
        uint16_t port = 0;
        ASSERT_EQ(socket_Bind(kSocketModeJoin, &port), 0) << k;
        EXPECT_GE(port, 32768);
        uint16_t bound = 0;
        plat_UdpLocalPort(socket_State.socket, &bound);
        EXPECT_EQ(port, bound);
        ports.push_back(port);
        // The socket stays open in held; if it were closed, its port would be free again and the
        // next bind would not have to step.
        held.take();
    }
    // Sorting puts equal ports side by side, where adjacent_find sees them.
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(std::adjacent_find(ports.begin(), ports.end()), ports.end());
    // The 33rd would need a 33rd try.
    uint16_t port = 0;
    EXPECT_EQ(socket_Bind(kSocketModeJoin, &port), 1);
}

}  // namespace

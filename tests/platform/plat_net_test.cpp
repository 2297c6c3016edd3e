// The UDP layer's own promises: the transport's error numbers, a datagram
// too long for the receive buffer dropped as too big, nothing waiting, and
// the dotted and looked-up addresses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>

#include <cerrno>
#include <vector>

#include "platform/net/plat_net.h"

namespace {

// System error codes become the numbers Winsock uses, such as 10035 for an operation that would
// block. The last case, 0, names no error and gets kSockNetworkDown.
TEST(PlatNetTest, ErrorNumbers) {
    const struct {
        int error;
        int32_t number;
    } cases[] = {{EAGAIN, 10035},  {EWOULDBLOCK, 10035},   {EADDRINUSE, 10048},   {EMSGSIZE, 10040},
                 {EACCES, 10013},  {EBADF, 10009},         {EINVAL, 10022},       {ECONNREFUSED, 10061},
                 {ENOBUFS, 10055}, {EADDRNOTAVAIL, 10049}, {EHOSTUNREACH, 10065}, {0, kSockNetworkDown}};
    for (const auto& c : cases) EXPECT_EQ(plat_SocketError(c.error), c.number) << c.error;
}

TEST(PlatNetTest, ADatagramLongerThanTheBufferIsTooBig) {
    int32_t a = kPlatNoSocket, b = kPlatNoSocket;
    ASSERT_EQ(plat_UdpCreate(&a), 0);
    ASSERT_EQ(plat_UdpCreate(&b), 0);
    // Port 0 lets the system pick a free one, which is then asked for, so parallel runs do not
    // collide.
    ASSERT_EQ(plat_UdpBind(b, 0), 0);
    uint16_t port = 0;
    ASSERT_EQ(plat_UdpLocalPort(b, &port), 0);
    std::vector<uint8_t> buffer(16);
    // Starting at 1 makes it visible that a receive without a datagram clears all three results.
    uint32_t length = 1, address = 1;
    uint16_t from = 1;
    EXPECT_EQ(plat_UdpReceiveFrom(b, buffer.data(), 16, &length, &address, &from), kSockWouldBlock);
    EXPECT_EQ(length + address + from, 0u);
    const uint8_t bytes[17] = {1, 2, 3};
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(plat_UdpSendTo(a, bytes, 17, loopback, port), 0);
    // The datagram that fits is sent second: receiving it next shows that the oversized one was
    // removed from the queue, not left to block it.
    ASSERT_EQ(plat_UdpSendTo(a, bytes, 16, loopback, port), 0);
    pollfd p{b, POLLIN, 0};
    // Receiving does not wait, so poll gives each datagram up to five seconds to arrive.
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    EXPECT_EQ(plat_UdpReceiveFrom(b, buffer.data(), 16, &length, &address, &from), kSockMessageSize);
    EXPECT_EQ(length + address + from, 0u);
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    EXPECT_EQ(plat_UdpReceiveFrom(b, buffer.data(), 16, &length, &address, &from), 0);
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(address, loopback);
    // Socket a was never bound here; its first send gave it the port compared below.
    uint16_t aPort = 0;
    ASSERT_EQ(plat_UdpLocalPort(a, &aPort), 0);
    EXPECT_EQ(from, aPort);
    EXPECT_EQ(plat_UdpClose(a), 0);
    EXPECT_EQ(plat_UdpClose(b), 0);
    EXPECT_EQ(plat_UdpClose(b), kSockBadHandle);
}

TEST(PlatNetTest, Names) {
    uint32_t address = 0;
    // Parsing returns 1 on success, whereas the look-up further down returns 0. Addresses are in
    // network byte order, and all four parts are required.
    EXPECT_EQ(plat_ParseDotted("192.168.1.20", &address), 1);
    EXPECT_EQ(address, htonl(0xC0A80114));
    EXPECT_EQ(plat_ParseDotted("192.168.1", &address), 0);
    EXPECT_EQ(plat_ParseDotted("localhost", &address), 0);
    EXPECT_EQ(plat_ParseDotted(nullptr, &address), 0);
    EXPECT_EQ(plat_LookUpHost("localhost", &address), 0);
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(plat_LookUpHost("", &address), kSockHostNotFound);
    // A failed look-up clears the address, so the loopback result from before does not survive.
    EXPECT_EQ(address, 0u);
    char text[16];
    plat_DottedText(htonl(0xC0A80114), text, sizeof text);
    EXPECT_STREQ(text, "192.168.1.20");
    // Eight bytes hold seven characters and the terminator, so the text is cut after 192.168.
    plat_DottedText(htonl(0xC0A80114), text, 8);
    EXPECT_STREQ(text, "192.168");
}

}  // namespace

/*
 * Wraps the POSIX datagram calls so that callers see one convention: 0 for success, otherwise a
 * kSock number. A failing call leaves its cause in errno, which lastError passes through the
 * kErrors table before anything else can overwrite it. Ports are swapped to network order on the
 * way in and back on the way out, while addresses pass through unswapped. No mutable state is kept
 * here; the descriptor from plat_UdpCreate carries everything from one call to the next.
 */
#include "platform/net/plat_net.h"

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct ErrorName {
    int error;
    int32_t number;
};

// Searched from the top, first match wins. Several errno values share a number (EACCES and EPERM
// both give kSockAccess), so the mapping can't be reversed. EWOULDBLOCK gets its own row only
// where it differs from EAGAIN.
constexpr ErrorName kErrors[] = {
    {EINTR, kSockInterrupted},
    {EBADF, kSockBadHandle},
    {EACCES, kSockAccess},
    {EPERM, kSockAccess},
    {EFAULT, kSockFault},
    {EINVAL, kSockInvalid},
    {EMFILE, kSockTooManyOpen},
    {ENFILE, kSockTooManyOpen},
    {EAGAIN, kSockWouldBlock},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, kSockWouldBlock},
#endif
    {EINPROGRESS, kSockInProgress},
    {ENOTSOCK, kSockNotSocket},
    {EDESTADDRREQ, kSockDestinationNeeded},
    {EMSGSIZE, kSockMessageSize},
    {ENOPROTOOPT, kSockNoProtocolOption},
    {EPROTONOSUPPORT, kSockNoProtocol},
    {EOPNOTSUPP, kSockNotSupported},
    {EAFNOSUPPORT, kSockNoFamily},
    {EADDRINUSE, kSockAddressInUse},
    {EADDRNOTAVAIL, kSockAddressNotAvailable},
    {ENETDOWN, kSockNetworkDown},
    {ENETUNREACH, kSockNetworkUnreachable},
    {ECONNRESET, kSockConnectionReset},
    {ENOBUFS, kSockNoBuffers},
    {ENOMEM, kSockNoBuffers},
    {ENOTCONN, kSockNotConnected},
    {ETIMEDOUT, kSockTimedOut},
    {ECONNREFUSED, kSockConnectionRefused},
    {ENAMETOOLONG, kSockNameTooLong},
    {EHOSTUNREACH, kSockHostUnreachable},
};

// Call it straight after the failing system call, since a later library call may change errno.
int32_t lastError() { return plat_SocketError(errno); }

// The address must already be in network order; only the port is converted.
sockaddr_in inetAddress(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
}

int optionOf(PlatUdpBuffer which) { return which == PlatUdpBuffer::Send ? SO_SNDBUF : SO_RCVBUF; }

}  // namespace

int32_t plat_SocketError(int error) {
    for (const ErrorName& e : kErrors)
        if (e.error == error) return e.number;
    return kSockNetworkDown;
}

int32_t plat_UdpCreate(int32_t* socketOut) {
    // The flags are set in the same call as the creation, so no other thread can fork and exec
    // while the descriptor is still inheritable.
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    *socketOut = s < 0 ? kPlatNoSocket : s;
    return s < 0 ? lastError() : 0;
}

// Don't retry on kSockInterrupted: Linux has released the number by then, and another thread may
// already have been given it.
int32_t plat_UdpClose(int32_t socket) { return ::close(socket) == 0 ? 0 : lastError(); }

int32_t plat_UdpBind(int32_t socket, uint16_t port) {
    const sockaddr_in a = inetAddress(htonl(INADDR_ANY), port);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : lastError();
}

// After a bind to port 0 this is how to learn which port the system chose. A socket not yet bound
// gives 0 with success.
int32_t plat_UdpLocalPort(int32_t socket, uint16_t* port) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    *port = 0;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &size) != 0) return lastError();
    *port = ntohs(a.sin_port);
    return 0;
}

// Linux silently limits the request to its system maximum and still succeeds, so read the size
// back with plat_UdpGetBuffer.
int32_t plat_UdpSetBuffer(int32_t socket, PlatUdpBuffer which, int32_t size) {
    const int value = size;
    return ::setsockopt(socket, SOL_SOCKET, optionOf(which), &value, sizeof value) == 0 ? 0 : lastError();
}

int32_t plat_UdpGetBuffer(int32_t socket, PlatUdpBuffer which, int32_t* size) {
    int value = 0;
    socklen_t length = sizeof value;
    *size = 0;
    if (::getsockopt(socket, SOL_SOCKET, optionOf(which), &value, &length) != 0) return lastError();
    *size = value;
    return 0;
}

int32_t plat_UdpSetBroadcast(int32_t socket, int32_t on) {
    const int value = on ? 1 : 0;
    return ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0 ? 0 : lastError();
}

int32_t plat_UdpSendTo(int32_t socket, const uint8_t* data, uint32_t length, uint32_t address,
                       uint16_t port) {
    const sockaddr_in a = inetAddress(address, port);
    // MSG_NOSIGNAL asks for an error return instead of SIGPIPE.
    const ssize_t sent =
        ::sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    if (sent < 0) return lastError();
    return static_cast<uint32_t>(sent) == length ? 0 : kSockMessageSize;
}

int32_t plat_UdpReceiveFrom(int32_t socket, uint8_t* buffer, uint32_t capacity, uint32_t* length,
                            uint32_t* address, uint16_t* port) {
    *length = 0;
    *address = 0;
    *port = 0;
    sockaddr_in a{};
    socklen_t size = sizeof a;
    // MSG_TRUNC answers the datagram's whole length, so a cut one is seen.
    const ssize_t got =
        ::recvfrom(socket, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &size);
    if (got < 0) return lastError();
    // With capacity 512 and a 600-byte datagram, got is 600: the first 512 bytes are in buffer,
    // the rest is gone, and the out words stay 0. An empty datagram succeeds with length 0 and a
    // sender.
    if (static_cast<size_t>(got) > capacity) return kSockMessageSize;
    *length = static_cast<uint32_t>(got);
    *address = a.sin_addr.s_addr;
    *port = ntohs(a.sin_port);
    return 0;
}

int32_t plat_UdpPending(int32_t socket, uint32_t* bytes) {
    int value = 0;
    *bytes = 0;
    if (::ioctl(socket, FIONREAD, &value) != 0) return lastError();
    *bytes = value > 0 ? static_cast<uint32_t>(value) : 0;
    return 0;
}

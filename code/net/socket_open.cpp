// The socket's opening with its port rules, its settings, the threads'
// buffers, and its closing.
#include <algorithm>
#include <atomic>
#include <new>

#include "net/net_socket.h"
#include "net/socket_local.h"
#include "platform/net/plat_net.h"
#include "runtime/sys_clock.h"

SocketState socket_State = {kPlatNoSocket, 0, 0, 0, 0, 0, {}, {}, 0, nullptr, 0};

namespace {

// A thread's buffers, given back when the thread ends. At process exit the
// main thread's go before the exit handlers run, and a socket closed by one
// of those must not give them back again.
struct ThreadBuffers {
    uint8_t* block = nullptr;
    ~ThreadBuffers() {
        delete[] block;
        block = nullptr;
    }
};
thread_local ThreadBuffers t_buffers;

constexpr uint32_t kPortTop = 65535;

int32_t bind_Stepping(int32_t s, uint16_t* port) {
    const uint32_t step = socket_State.portStep ? socket_State.portStep : kSocketPortStep;
    for (uint32_t p = *port;; p += step) {
        *port = static_cast<uint16_t>(p);
        const int32_t error = plat_UdpBind(s, *port);
        if (error != kSockAddressInUse || p + step > kPortTop) return error;
    }
}

// The clock's three readings often fall in one millisecond and pick the
// same port again: a port tried already gives way to the next one up.
int32_t bind_Random(int32_t s, uint16_t* port) {
    if (*port != 0) return plat_UdpBind(s, *port);
    uint16_t tried[kSocketRandomTries];
    int32_t error = kSockAddressInUse;
    for (int32_t n = 0; n < kSocketRandomTries; ++n) {
        const uint32_t t1 = sys_GetTickCount();
        const uint32_t t2 = sys_GetTickCount();
        const uint32_t t3 = sys_GetTickCount();
        uint32_t p = ((t1 * t2 + t3) & 0x7FFF) + kSocketRandomBase;
        while (std::find(tried, tried + n, p) != tried + n) p = p == kPortTop ? kSocketRandomBase : p + 1;
        tried[n] = static_cast<uint16_t>(p);
        *port = tried[n];
        error = plat_UdpBind(s, *port);
        if (error == 0) return 0;
    }
    return error;
}

int32_t capped(int32_t size) { return std::clamp(size, 0, kSocketBufferSize); }

}  // namespace

uint8_t* socket_ThreadBuffers() {
    if (!t_buffers.block) t_buffers.block = new (std::nothrow) uint8_t[kSocketLocalMax + kSocketScratchSize];
    return t_buffers.block;
}

void socket_FreeThreadBuffers() {
    delete[] t_buffers.block;
    t_buffers.block = nullptr;
}

void socket_Count(uint32_t NetFront::*counter) {
    std::atomic_ref<uint32_t>(net_Front.*counter).fetch_add(1, std::memory_order_relaxed);
}

int32_t socket_Configure(int32_t socket, int32_t* sendSize, int32_t* receiveSize, bool receive) {
    *sendSize = *receiveSize = 0;
    int32_t error = plat_UdpSetBuffer(socket, PlatUdpBuffer::Send, kSocketBufferSize);
    if (error == 0) error = plat_UdpSetBroadcast(socket, 1);
    if (error != 0) return error;
    plat_UdpGetBuffer(socket, PlatUdpBuffer::Send, sendSize);
    *sendSize = capped(*sendSize);
    if (!receive) return 0;
    error = plat_UdpSetBuffer(socket, PlatUdpBuffer::Receive, kSocketBufferSize);
    if (error != 0) return error;
    plat_UdpGetBuffer(socket, PlatUdpBuffer::Receive, receiveSize);
    *receiveSize = capped(*receiveSize);
    return 0;
}

int32_t socket_Bind(int32_t mode, uint16_t* port) {
    int32_t s = kPlatNoSocket;
    int32_t error = plat_UdpCreate(&s);
    if (error == 0) error = mode == kSocketModeHost ? bind_Stepping(s, port) : bind_Random(s, port);
    if (error != 0) {
        if (s != kPlatNoSocket) plat_UdpClose(s);
        socket_State.socket = kPlatNoSocket;
        socket_State.lastError = error;
        return 1;
    }
    // Port 0 lets the system choose: the port it chose is the one bound.
    uint16_t bound = 0;
    if (plat_UdpLocalPort(s, &bound) == 0) *port = bound;
    socket_State.socket = s;
    return 0;
}

int32_t socket_CommonInit() {
    int32_t sendSize = 0;
    int32_t receiveSize = 0;
    const int32_t error =
        socket_Configure(socket_State.socket, &sendSize, &receiveSize, socket_State.localPort != 0);
    if (error != 0) return error;
    socket_State.localBufferSize = kSocketLongHeader + static_cast<uint32_t>(std::max(sendSize, receiveSize));
    if (!socket_ThreadBuffers()) return kSocketBadCheck;
    socket_State.banCount = 0;
    return 0;
}

int32_t socket_Open(int32_t mode, uint16_t* localPort, uint16_t destPort) {
    if (socket_State.socket != kPlatNoSocket) socket_Close();
    socket_State.portStep = kSocketPortStep;
    uint16_t port = localPort ? *localPort : 0;
    if (socket_Bind(mode, &port) != 0) return socket_State.lastError;
    if (localPort) *localPort = port;
    socket_State.socketMode = mode;
    socket_State.localPort = port;
    socket_State.destPort = destPort;
    const int32_t error = socket_CommonInit();
    if (error != 0) socket_Close();
    return error;
}

int32_t socket_Close() {
    const int32_t error = plat_UdpClose(socket_State.socket);
    if (error != 0) return error;
    socket_State.socket = kPlatNoSocket;
    socket_FreeThreadBuffers();
    socket_UnloadCompression();
    return 0;
}

int32_t socket_Rebind() {
    if (socket_State.localPort == 0) return 0;
    const int32_t closed = plat_UdpClose(socket_State.socket);
    if (closed != 0) return closed;
    socket_State.socket = kPlatNoSocket;
    uint16_t port = socket_State.localPort;
    if (socket_Bind(socket_State.socketMode, &port) != 0) return socket_State.lastError;
    socket_State.localPort = port;
    // The new socket broadcasts like the old one, so a search after a join
    // still reaches the whole network.
    int32_t sendSize = 0;
    int32_t receiveSize = 0;
    return socket_Configure(socket_State.socket, &sendSize, &receiveSize, true);
}

void socket_Reset() {
    if (socket_State.socket != kPlatNoSocket) plat_UdpClose(socket_State.socket);
    socket_FreeThreadBuffers();
    socket_State = SocketState{};
    socket_State.socket = kPlatNoSocket;
    socket_Component = &plat_Compressor;
}

// The socket layer's datagram: 10^5 payloads of 200 bytes framed by
// socket_Send and taken back by socket_Receive on 127.0.0.1, one after the
// other in one thread, against plain sendto and recvfrom of the 204 bytes
// that go on the wire (target at most 1.25, median of 5, wall-clock time:
// the system's side of each call is most of the work). A counting
// allocator shows that no datagram allocates.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_alloc.h"
#include "net/net.h"
#include "net/net_socket.h"
#include "ratio_report.h"

namespace {

constexpr int kDatagrams = 100000;
constexpr uint32_t kPayload = 200;
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// Process lifetime: our socket, sending to itself, and a plain one.
struct Sockets {
    uint8_t payload[kPayload + 4];
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kSocketLocalMax);
    int plain = -1;
    sockaddr_in plainAddress{};

    Sockets() {
        for (uint32_t i = 0; i < sizeof payload; ++i) payload[i] = static_cast<uint8_t>(i * 7);
        uint16_t port = 0;
        if (socket_Open(kSocketModeHost, &port, 0) != 0) std::abort();
        socket_State.destPort = port;
        plain = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        plainAddress.sin_family = AF_INET;
        plainAddress.sin_addr.s_addr = kLoopback;
        socklen_t size = sizeof plainAddress;
        const int bufferSize = 65536;
        if (plain < 0 ||
            ::bind(plain, reinterpret_cast<sockaddr*>(&plainAddress), sizeof plainAddress) != 0 ||
            ::getsockname(plain, reinterpret_cast<sockaddr*>(&plainAddress), &size) != 0 ||
            ::setsockopt(plain, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize) != 0 ||
            ::setsockopt(plain, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize) != 0)
            std::abort();
    }

    void Ours() {
        if (socket_Send(payload, kPayload, kLoopback) != 0) std::abort();
        uint32_t address = 0, length = 0;
        uint16_t port = 0;
        do {
            if (socket_Receive(buffer.data(), kSocketScratchSize, &address, &port, &length) != 0)
                std::abort();
        } while (length == 0);
    }

    void Plain() {
        if (::sendto(plain, payload, kPayload + 4, 0, reinterpret_cast<const sockaddr*>(&plainAddress),
                     sizeof plainAddress) != kPayload + 4)
            std::abort();
        sockaddr_in from{};
        socklen_t size = sizeof from;
        while (::recvfrom(plain, buffer.data(), kSocketLocalMax, 0, reinterpret_cast<sockaddr*>(&from),
                          &size) < 0)
            size = sizeof from;
    }
};

Sockets& sockets() {
    static Sockets s;
    return s;
}

void SocketSendReceive(benchmark::State& state) {
    Sockets& s = sockets();
    for (auto _ : state)
        for (int i = 0; i < kDatagrams; ++i) s.Ours();
    benchmark::DoNotOptimize(s.buffer.data());
}
BENCHMARK(SocketSendReceive)->Iterations(1)->Repetitions(5)->UseRealTime();

void PlainSendReceive(benchmark::State& state) {
    Sockets& s = sockets();
    for (auto _ : state)
        for (int i = 0; i < kDatagrams; ++i) s.Plain();
    benchmark::DoNotOptimize(s.buffer.data());
}
BENCHMARK(PlainSendReceive)->Iterations(1)->Repetitions(5)->UseRealTime();

const BenchRatio kRatio{
    "10^5 datagrams of 200 bytes through socket_Send and socket_Receive / plain sendto and recvfrom of 204",
    "SocketSendReceive/iterations:1/repeats:5/real_time", "PlainSendReceive/iterations:1/repeats:5/real_time",
    1.25, BENCH_REAL_TIME};

// Allocations of 10,000 datagrams once the socket is warm.
void PrintAllocations() {
    Sockets& s = sockets();
    s.Ours();
    const uint64_t news = bench_Allocations();
    for (int i = 0; i < 10000; ++i) s.Ours();
    std::printf("allocations per datagram: %.4f (C++ heap), over 10000 datagrams\n",
                static_cast<double>(bench_Allocations() - news) / 10000.0);
}
const int kReport = (bench_AddReport(PrintAllocations), 0);

}  // namespace

// NetSock's data path and its rings.
//
// 10^5 data packets of 200-byte payloads from a client's netsock_SendToHost
// through the data packet's build, the outgoing ring, the client pass's
// flush onto the socket, its receive and dispatch on 127.0.0.1, the
// incoming ring and netsock_Receive, all as pass calls in one thread with
// no sleeps (the client's host is its own socket), against the socket
// layer's socket_SendTo and socket_Receive of the same payloads (target at
// most 1.6, median of 5, wall-clock time).
//
// 10^5 messages of 200 bytes pushed onto a ring and popped, 64 at a time,
// against a mutex-guarded std::deque of copies (target at most 1.5).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "net/net.h"
#include "net/net_socket.h"
#include "net/netsock.h"
#include "ratio_report.h"

namespace {

constexpr int kMessages = 100000;
constexpr uint32_t kPayload = 200;
constexpr int kBatch = 64;
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// Process lifetime: NetSock driven as a client whose host is its own socket.
struct Client {
    uint8_t payload[kPayload];
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kNetSockBufferSize);
    uint16_t port = 0;

    Client() {
        for (uint32_t i = 0; i < kPayload; ++i) payload[i] = static_cast<uint8_t>(i * 7);
        netsock_SetDriven(1);
        if (netsock_Init() != kNetSockOk || netsock_SetPorts(0, 0) != kNetSockOk ||
            netsock_SetSocketMode(1) != kNetSockOk || netsock_Open("127.0.0.1") != kNetSockOk)
            std::abort();
        port = netsock_State.localPort;
        netsock_SetPorts(port, port);
        netsock_BecomeClient(&netsock_State, kLoopback, port);
    }

    // One message in: the pass takes the one before it off the socket and
    // puts this one on it.
    void Message() {
        if (netsock_SendToHost(payload, kPayload) != kNetSockOk) std::abort();
        netsock_ClientPass(&netsock_State, 0);
        uint32_t length = static_cast<uint32_t>(buffer.size()), from = 0;
        netsock_Receive(buffer.data(), &length, &from);
    }

    void Core() {
        if (socket_SendTo(payload, kPayload, kLoopback, port) != 0) std::abort();
        uint32_t address = 0, length = 0;
        uint16_t from = 0;
        do {
            if (socket_Receive(buffer.data(), kSocketScratchSize, &address, &from, &length) != 0) std::abort();
        } while (length == 0);
    }
};

Client& client() {
    static Client c;
    return c;
}

void NetSockDataPath(benchmark::State& state) {
    Client& c = client();
    for (auto _ : state)
        for (int i = 0; i < kMessages; ++i) c.Message();
    benchmark::DoNotOptimize(c.buffer.data());
}
BENCHMARK(NetSockDataPath)->Iterations(1)->Repetitions(5)->UseRealTime();

void SocketCore(benchmark::State& state) {
    Client& c = client();
    for (auto _ : state)
        for (int i = 0; i < kMessages; ++i) c.Core();
    benchmark::DoNotOptimize(c.buffer.data());
}
BENCHMARK(SocketCore)->Iterations(1)->Repetitions(5)->UseRealTime();

const BenchRatio kDataRatio{
    "10^5 data packets of 200 bytes, netsock_SendToHost to netsock_Receive through the passes / socket_SendTo and "
    "socket_Receive",
    "NetSockDataPath/iterations:1/repeats:5/real_time", "SocketCore/iterations:1/repeats:5/real_time", 1.6,
    BENCH_REAL_TIME};

struct Copies {
    std::mutex lock;
    std::deque<std::vector<uint8_t>> messages;
    void push(const uint8_t* data, uint32_t size) {
        std::lock_guard<std::mutex> hold(lock);
        messages.emplace_back(data, data + size);
    }
    bool pop(uint8_t* out) {
        std::lock_guard<std::mutex> hold(lock);
        if (messages.empty()) return false;
        std::copy(messages.front().begin(), messages.front().end(), out);
        messages.pop_front();
        return true;
    }
};

void RingPushPop(benchmark::State& state) {
    static NetSockQueue q;
    netsock_QueueInit(&q);
    uint8_t message[kPayload] = {1, 2, 3}, out[kPayload];
    for (auto _ : state)
        for (int i = 0; i < kMessages; i += kBatch) {
            for (int j = 0; j < kBatch; ++j) netsock_QueuePush(message, kPayload, &q, 1, 0, 0);
            uint32_t size, from, to;
            for (int j = 0; j < kBatch; ++j) netsock_QueuePop(out, sizeof out, &size, &q, &from, &to);
        }
    benchmark::DoNotOptimize(out);
    netsock_QueueClear(&q);
}
BENCHMARK(RingPushPop)->Iterations(1)->Repetitions(5)->UseRealTime();

void DequePushPop(benchmark::State& state) {
    static Copies q;
    uint8_t message[kPayload] = {1, 2, 3}, out[kPayload];
    for (auto _ : state)
        for (int i = 0; i < kMessages; i += kBatch) {
            for (int j = 0; j < kBatch; ++j) q.push(message, kPayload);
            for (int j = 0; j < kBatch; ++j) q.pop(out);
        }
    benchmark::DoNotOptimize(out);
}
BENCHMARK(DequePushPop)->Iterations(1)->Repetitions(5)->UseRealTime();

const BenchRatio kRingRatio{"10^5 messages of 200 bytes pushed and popped, 64 at a time: ring / mutex-guarded deque",
                            "RingPushPop/iterations:1/repeats:5/real_time",
                            "DequePushPop/iterations:1/repeats:5/real_time", 1.5, BENCH_REAL_TIME};

// NetSock's blocks over 10,000 data packets once the path is warm: each
// message's copies are given back as it goes. Then NetSock shuts down.
void PrintBlocks() {
    Client& c = client();
    c.Message();
    const NetSockAllocStats before = netsock_AllocStats();
    for (int i = 0; i < 10000; ++i) c.Message();
    const NetSockAllocStats after = netsock_AllocStats();
    std::printf("NetSock blocks held over 10000 data packets: %u before, %u after\n", before.count, after.count);
    netsock_Shutdown();
}
const int kReport = (bench_AddReport(PrintBlocks), 0);

}  // namespace

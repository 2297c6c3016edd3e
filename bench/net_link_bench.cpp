// The message link's frame in single play: 32 messages of 200 bytes queued
// on the host's side, pumped into one datagram, looped back to its own
// client, received and dispatched, against a memcpy of the same 6,400
// bytes (target at most 8); the 16-bit value packing with its unpacking
// against a plain 16-bit store and load. A counting allocator shows that
// the frame allocates nothing per message, from the C++ heap or the game's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_alloc.h"
#include "net/net.h"
#include "net/net_link.h"
#include "ratio_report.h"
#include "runtime/mem.h"
#include "session/session.h"

namespace {

constexpr int kMessages = 32;
constexpr uint32_t kPayload = 200;

uint64_t g_sum = 0;
void sumFirst(uintptr_t, const uint8_t* payload, uint32_t length) { g_sum += length ? payload[0] : 0; }
const MessageTableRecord kTable[] = {{1, 1, sumFirst, 0}, {0, 0, nullptr, 0}};

// Process lifetime: the heaps, the host's link to its own client, as the
// host makes it for its own client record, and the client's link, made once.
struct Link {
    ConnectionRecord host{};
    ReorderList early{};
    uint8_t payload[kPayload];
    NetLink side{};

    Link() {
        if (mem_InitGlobalHeaps(0x400000, 0x10000, 0x40000) != 0) std::abort();
        mp_IsMultiplayer = 0;
        mp_IsHost = 1;
        que_InitConnection(&host, 0);
        que_ReorderListInit(&early);
        client_OpenLink(kLinkToOwnHost, kTable);
        side = server_ClientLink(&host, &early, nullptr, 0, server_FindClientRecord(transportHostPlayerId));
        for (uint32_t i = 0; i < kPayload; ++i) payload[i] = static_cast<uint8_t>(i);
    }

    void Frame() {
        for (int i = 0; i < kMessages; ++i) que_QueueMessage(&host, 1, kQueOrdered, 5, payload, kPayload);
        link_SendPump(&side);
        client_ReceivePump();
        // What the client's next datagram would acknowledge.
        que_AckUpTo(&host, client_Link.lastInOrder);
    }
};

Link& link() {
    static Link l;
    return l;
}

void LinkFrame(benchmark::State& state) {
    Link& l = link();
    for (auto _ : state) l.Frame();
    benchmark::DoNotOptimize(g_sum);
}
BENCHMARK(LinkFrame);

void MemcpyFrame(benchmark::State& state) {
    static uint8_t from[kMessages * kPayload], to[kMessages * kPayload];
    for (auto _ : state) {
        std::memcpy(to, from, sizeof to);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemcpyFrame);

std::vector<int32_t> values() {
    std::vector<int32_t> v(4096);
    uint32_t x = 12345;
    for (int32_t& e : v) {
        x = x * 1664525u + 1013904223u;
        e = static_cast<int32_t>(x) >> (x % 31);
    }
    return v;
}

void PackUnpack(benchmark::State& state) {
    const std::vector<int32_t> in = values();
    std::vector<uint16_t> wire(in.size());
    std::vector<int32_t> out(in.size());
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); ++i) wire[i] = net_PackValue16(in[i]);
        benchmark::ClobberMemory();
        for (size_t i = 0; i < in.size(); ++i) out[i] = net_UnpackValue16(wire[i]);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PackUnpack);

void PlainStoreLoad(benchmark::State& state) {
    const std::vector<int32_t> in = values();
    std::vector<uint16_t> wire(in.size());
    std::vector<int32_t> out(in.size());
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); ++i) wire[i] = static_cast<uint16_t>(in[i]);
        benchmark::ClobberMemory();
        for (size_t i = 0; i < in.size(); ++i) out[i] = static_cast<int16_t>(wire[i]);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PlainStoreLoad);

const BenchRatio kRatios[] = {
    {"32 messages of 200 bytes a frame, queued, pumped, looped back and dispatched / memcpy of the bytes",
     "LinkFrame", "MemcpyFrame", 8.0},
    {"16-bit value packing and unpacking / a plain 16-bit store and load", "PackUnpack", "PlainStoreLoad"},
};

// Allocations of 1,000 frames once the link is warm.
void PrintAllocations() {
    Link& l = link();
    l.Frame();
    uint32_t blocks = 0, total = 0, gaps = 0;
    mem_GetStats(&blocks, &total, &gaps);
    const uint64_t news = bench_Allocations();
    for (int i = 0; i < 1000; ++i) l.Frame();
    uint32_t blocksAfter = 0;
    mem_GetStats(&blocksAfter, &total, &gaps);
    std::printf("allocations per message: %.3f (C++ heap), %.3f (game heap blocks grown), over %d messages\n",
                static_cast<double>(bench_Allocations() - news) / (1000.0 * kMessages),
                static_cast<double>(blocksAfter - blocks) / (1000.0 * kMessages), 1000 * kMessages);
}
const int kReport = (bench_AddReport(PrintAllocations), 0);

}  // namespace

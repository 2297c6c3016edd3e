// The mission events' evaluation: four quarter calls over 512 events of 8
// group triggers each (every event stepped once, every trigger read, none
// firing), against a plain loop that reads the same live counts through
// the same trigger records and combines them the same way (target at most
// 3). A counting allocator
// shows that the quarter calls and the dialog queue's step with 16 dialogs
// queued allocate nothing, from the C++ heap or the game's.
#include <benchmark/benchmark.h>
// The counting allocator below replaces new and delete over malloc and free;
// g++ takes the inlined pair for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "mission/dlg.h"
#include "mission/events.h"
#include "mkdbf/dbf_write.h"
#include "ratio_report.h"
#include "runtime/mem.h"
#include "world/bms.h"
#include "world/bms_stream.h"

namespace {

std::atomic<uint64_t> g_news{0};

constexpr uint32_t kEvents = 512;
constexpr uint32_t kTriggersPerEvent = 8;
constexpr uint32_t kDialogs = 16;

void put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Trigger k of an event: group (k * 7) % 63 + 1, by turns "has a live
// member", "has at least 1 live member" and "has no live member"; the
// live counts make the first seven hold and the last fail.
struct Test {
    uint32_t code, group;
};
Test triggerOf(uint32_t event, uint32_t k) {
    const uint32_t group = (event * 5 + k * 7) % 63 + 1;
    return {k == kTriggersPerEvent - 1 ? 4u : k % 2 == 0 ? 5u : 12u, group};
}

// Process lifetime: the heaps, the events (loaded as a mission file's part
// through a stream over memory), the groups' live counts and a dialog file
// of 16 one-line dialogs in a folder of its own.
struct Mission {
    std::vector<uint8_t> part;
    std::filesystem::path folder;
    Mission() {
        if (mem_InitGlobalHeaps(0x1000000, 0x10000, 0x40000) != 0) std::abort();
        for (int32_t g = 0; g < kMissionGroups; ++g) mission_World.groups[g].liveCount = 1 + g % 3;
        put32(&part, kEvents);
        put32(&part, kEvents * kTriggersPerEvent);
        put32(&part, kEvents);
        for (uint32_t e = 0; e < kEvents; ++e) {
            const size_t at = part.size();
            part.resize(at + kEventBytes);
            for (int i = 0; i < 4; ++i) {
                part[at + 4 + i] = static_cast<uint8_t>((e * kTriggersPerEvent) >> (8 * i));
                part[at + 8 + i] = static_cast<uint8_t>(e >> (8 * i));
            }
            part[at + 21] = kTriggersPerEvent;
            part[at + 22] = 1;
        }
        for (uint32_t e = 0; e < kEvents; ++e)
            for (uint32_t k = 0; k < kTriggersPerEvent; ++k) {
                const Test t = triggerOf(e, k);
                for (uint32_t w : {0u, 1u, t.code, t.group, 1u, 0u, 0u, 0u}) put32(&part, w);
            }
        for (uint32_t e = 0; e < kEvents; ++e)
            for (uint32_t w : {0u, 5u, 0u, 1u, 1u, 0u, 0u, 0u}) put32(&part, w);
        BmsStream s{nullptr, static_cast<int64_t>(part.size()), 0, 1, part.data()};
        mission_LoadEvents(&s);
        if (mission_EventTables.eventCount != kEvents) std::abort();
        folder = std::filesystem::temp_directory_path() / ("kestrel_mission_events_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        DbfFile file;
        for (uint32_t i = 0; i < kDialogs; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "dlg%03u", i + 1);
            file.dialogs.push_back(DbfDialog{name, {DbfLine{"VO_MISSING", "-", 5, 0, {0, 0, 0}}}});
        }
        const std::vector<uint8_t> bytes = dbfwrite_Write(file);
        std::FILE* f = std::fopen("m.dbf", "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
        std::fclose(f);
        if (dlg_LoadDefs("m.dbf") != 1) std::abort();
        dlg_SetVolumeHook([](DlgLineParams*) { return 0; });
    }
    ~Mission() { std::filesystem::remove_all(folder); }
};

Mission& mission() {
    static Mission m;
    return m;
}

void QuarterCalls(benchmark::State& state) {
    mission();
    for (auto _ : state) {
        for (int q = 0; q < 4; ++q) mission_RunEventsQuarter();
        benchmark::ClobberMemory();
    }
    if (mission_SwitchBits != 0) std::abort();  // no event fired
}
BENCHMARK(QuarterCalls);

// The same live counts read through the same trigger records, each event's
// by its first trigger and count, and combined the same way, by a loop
// that knows the three codes and nothing else.
void PlainLoop(benchmark::State& state) {
    mission();
    const MissionEventTables& t = mission_EventTables;
    int32_t held = 0;
    for (auto _ : state) {
        for (uint32_t e = 0; e < t.eventCount; ++e) {
            const MissionTrigger* g = &t.triggers[t.events[e].firstTrigger];
            int32_t r = 1;
            for (int32_t k = 0; k < t.events[e].triggerCount; ++k) {
                const int32_t live = mission_World.groups[g[k].p1].liveCount;
                r &= g[k].code == 4 ? live == 0 : g[k].code == 5 ? live > 0 : live >= int32_t(g[k].p2);
            }
            held += r;
        }
        benchmark::DoNotOptimize(held);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainLoop);

const BenchRatio kRatios[] = {
    {"four quarter calls, 512 events of 8 group triggers / a plain loop reading the same live counts",
     "QuarterCalls", "PlainLoop", 3.0},
};

// Allocations of 1,000 rounds of four quarter calls, and of 1,000 dialog
// steps with 16 dialogs queued and requeued as they finish.
void PrintAllocations() {
    mission();
    uint32_t blocks = 0, total = 0, gaps = 0;
    mem_GetStats(&blocks, &total, &gaps);
    uint64_t news = g_news.load();
    for (int i = 0; i < 4000; ++i) mission_RunEventsQuarter();
    uint32_t blocksAfter = 0;
    mem_GetStats(&blocksAfter, &total, &gaps);
    std::printf("quarter calls: %llu allocations (C++ heap), %d game heap blocks grown, over 4,000 calls\n",
                static_cast<unsigned long long>(g_news.load() - news), static_cast<int>(blocksAfter - blocks));
    news = g_news.load();
    uint32_t queued = 0;
    for (int i = 0; i < 1000; ++i) {
        for (uint32_t d = 1; d <= kDialogs && dlg_Manager.queueCount < kDlgQueueSize; ++d) {
            char name[16];
            std::snprintf(name, sizeof name, "dlg%03u", d);
            queued += static_cast<uint32_t>(dlg_QueueDialog(name));
        }
        dlg_Update(1);
    }
    mem_GetStats(&blocksAfter, &total, &gaps);
    std::printf("dialog steps: %llu allocations (C++ heap), %d game heap blocks grown, over 1,000 steps "
                "(%u dialogs queued)\n",
                static_cast<unsigned long long>(g_news.load() - news), static_cast<int>(blocksAfter - blocks),
                queued);
}
const int kReport = (bench_AddReport(PrintAllocations), 0);

}  // namespace

// The counting allocator: every C++ allocation of the program is counted.
void* operator new(size_t size) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

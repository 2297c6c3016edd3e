// The memory manager's placement against the C runtime's allocator: the same
// sequence of allocations and releases, thousands of blocks live at a time,
// in the pattern of a mission's model load.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ratio_report.h"
#include "runtime/mem.h"

namespace {

constexpr uint32_t kHeapSize = 0x3C00000;
constexpr uint32_t kModels = 600;

struct Step {
    bool release;
    uint32_t sizeOrSlot;  // a release: the index of the block among those allocated
};

// A mission's load: per model a file-sized buffer, the model's records read
// out of it into blocks of their own, the buffer released; the gaps the
// buffers leave are filled by the next models' smaller blocks. Then the
// unload releases everything in load order.
const std::vector<Step>& steps() {
    static const std::vector<Step> s = [] {
        std::vector<Step> out;
        uint64_t state = 0x9E3779B97F4A7C15ull;
        auto next = [&state](uint32_t bound) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return static_cast<uint32_t>(state % bound);
        };
        uint32_t made = 0;
        std::vector<uint32_t> kept;
        for (uint32_t m = 0; m < kModels; ++m) {
            const uint32_t buffer = made++;
            out.push_back({false, 20000 + next(60000)});
            for (int r = 0; r < 8; ++r) {
                kept.push_back(made++);
                out.push_back({false, next(4) == 0 ? 2048 + next(30000) : 16 + next(300)});
            }
            out.push_back({true, buffer});
        }
        for (uint32_t k : kept) out.push_back({true, k});
        return out;
    }();
    return s;
}

template <typename Alloc, typename Free>
void run(benchmark::State& state, Alloc alloc, Free release) {
    std::vector<void*> blocks;
    blocks.reserve(steps().size());
    for (auto _ : state) {
        blocks.clear();
        for (const Step& s : steps()) {
            if (s.release) {
                release(blocks[s.sizeOrSlot]);
            } else {
                void* p = alloc(s.sizeOrSlot);
                if (!p) state.SkipWithError("an allocation failed");
                blocks.push_back(p);
            }
        }
    }
}

void HeapBlocks(benchmark::State& state) {
    static MemHeap heap{};
    if (!heap.first && mem_InitHeap(&heap, kMemFirstAutoId, kHeapSize, "bench") != 0) {
        state.SkipWithError("no heap");
        return;
    }
    run(
        state, [](uint32_t size) { return mem_GetMemHeap(&heap, size, 16, 0, "block"); },
        [](void* p) { mem_FreeMemHeap(&heap, p); });
}
BENCHMARK(HeapBlocks)->Unit(benchmark::kMillisecond);

void RuntimeBlocks(benchmark::State& state) {
    run(
        state, [](uint32_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}
BENCHMARK(RuntimeBlocks)->Unit(benchmark::kMillisecond);

const BenchRatio ratios[] = {
    {"heap blocks placed and released / the same through malloc and free", "HeapBlocks", "RuntimeBlocks",
     4.0},
};

}  // namespace

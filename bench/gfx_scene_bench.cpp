// The render layer's per-frame bookkeeping: a frame of 1,000 render-state
// push and pop pairs and 5,000 animated colour and value evaluations
// (constants, control registers and waveforms), against a bare loop doing
// the same record copies and table reads. A run of frames must make no heap
// allocation (counted through the global operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gfx/anim.h"
#include "gfx/gsys.h"
#include "gfx/model_draw.h"
#include "ratio_report.h"
#include "render/render.h"
#include "runtime/game/game.h"
#include "world/world.h"

namespace {

std::atomic<uint64_t> s_allocations{0};

constexpr int kPushes = 1000;
constexpr int kEvaluations = 5000;

// A model's worth of animated records: every third a constant, a register
// or a waveform.
struct Records {
    AnimColor colours[64];
    AnimValue values[64];
};

Records MakeRecords() {
    Records r{};
    for (int i = 0; i < 64; ++i) {
        const uint8_t kind = i % 3 == 0 ? kAnimConstant : i % 3 == 1 ? kAnimRegister : static_cast<uint8_t>(0x22 + i % 9);
        r.colours[i] = AnimColor{kind, static_cast<uint8_t>(i), static_cast<uint16_t>(1 + i), 0x102030u * i, 0xFFEEDDu};
        r.values[i] = AnimValue{kind, static_cast<uint8_t>(i), static_cast<uint16_t>(2 + i), static_cast<int16_t>(-i),
                                static_cast<int16_t>(i * 7)};
    }
    return r;
}

const Records kRecords = MakeRecords();
const float kPlane[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void Frame() {
    gsys_BeginFrame();
    for (int i = 0; i < kPushes; ++i) {
        switch (i & 3) {
            case 0: gsys_PushStateFlagged(); break;
            case 1: gsys_PushStateGeometryOnly(); break;
            case 2: gsys_PushStateShader(static_cast<uint32_t>(i)); break;
            default: gsys_PushMatrix(kPlane); break;
        }
        benchmark::DoNotOptimize(gsys_Stack.top->excludeFlags);
        gsys_PopState();
    }
    float sum = 0.0f;
    for (int i = 0; i < kEvaluations; i += 2) {
        float rgb[3];
        anim_EvalColor(&kRecords.colours[i & 63], rgb);
        sum += rgb[0] + rgb[1] + rgb[2] + anim_EvalValue(&kRecords.values[(i + 1) & 63]);
    }
    benchmark::DoNotOptimize(sum);
}

void BM_SceneFrame(benchmark::State& state) {
    // The evaluators read the game's registers and waves as start-up hands
    // them to the layer.
    game_InstallGfxGame();
    gsys_ResetScene(1024);
    for (int i = 0; i < kCtrlRegCount; ++i) ctrlreg_Values[i] = i * 1000;
    model_Words.drawTime = 123456;
    for (auto _ : state) Frame();
}
BENCHMARK(BM_SceneFrame);

// The same copies of the record, and for each evaluation the same reads:
// the record, its register and a waveform entry, with nothing else.
void BM_BareFrame(benchmark::State& state) {
    static RenderStateRecord stack[2];
    for (auto _ : state) {
        for (int i = 0; i < kPushes; ++i) {
            stack[1] = stack[0];
            benchmark::DoNotOptimize(stack[1].excludeFlags);
            benchmark::ClobberMemory();
        }
        uint32_t sum = 0;
        for (int i = 0; i < kEvaluations; i += 2) {
            const AnimColor& c = kRecords.colours[i & 63];
            const AnimValue& v = kRecords.values[(i + 1) & 63];
            sum += c.a + c.b + static_cast<uint32_t>(ctrlreg_Values[c.parameter % kCtrlRegCount]) +
                   wave_Shared.sine[c.rate & 255];
            sum += static_cast<uint32_t>(v.a + v.b + ctrlreg_Values[v.parameter % kCtrlRegCount]) +
                   wave_Shared.sine[v.rate & 255];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareFrame);

const BenchRatio kRatio("A frame of render-state pushes and animated values / the bare copies and reads",
                        "BM_SceneFrame", "BM_BareFrame", 2.0);

uint64_t s_frameAllocations = ~0ull;

void CountFrameAllocations() {
    gsys_ResetScene(1024);
    const uint64_t before = s_allocations.load();
    for (int i = 0; i < 100; ++i) Frame();
    s_frameAllocations = s_allocations.load() - before;
}

void PrintReport() {
    CountFrameAllocations();
    std::printf("heap allocations in 100 frames: %llu (target 0): %s\n",
                static_cast<unsigned long long>(s_frameAllocations), s_frameAllocations == 0 ? "met" : "MISSED");
}
const int kReport = (bench_AddReport(PrintReport), 0);

}  // namespace

void* operator new(std::size_t size) {
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// The counting operator new takes its blocks from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// The looping emitters' update over 200 live records against the least an
// update must do: each record's distance to the listener in floating point
// and a std::sort of them, the six nearest kept. Then the counting hooks:
// allocations in 1,000 plays and 1,000 emitter updates once the bank's
// samples are loaded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "combat/combat.h"
#include "mklwf/lwf_write.h"
#include "ratio_report.h"
#include "runtime/mem.h"
#include "runtime/sys.h"
#include "session/session.h"
#include "sound/mixer.h"
#include "sound/sndtrig_game.h"
#include "sound/sound_emit.h"
#include "world/world.h"

namespace {

std::atomic<uint64_t> s_news{0};

constexpr int kRecords = 200;

// The game bank: one looping entry a record's owner emits, one entry played
// at points; the listener at the origin, 200 owners within range.
struct Scene {
    std::vector<uint8_t> bytes;
    FixVec pos[kRecords];
    Scene() {
        mem_InitGlobalHeaps(0x400000, kSysSysHeapSize, kSysTempHeapSize);
        sound_Reset();
        audio_SetMixFormat(4);
        mp_LocalOutput = 1;
        LwfBank b;
        for (int i = 0; i < 2; ++i) {
            LwfData d;
            d.name = "tone" + std::to_string(i);
            d.image = lwfwrite_Tone(220.0 * (i + 1), 2000);
            b.data.push_back(d);
        }
        LwfEntry engine;
        engine.name = "engine";
        engine.range = 500;
        LwfLayer loop;
        loop.range = 500;
        loop.flags = 0x47;
        loop.members.push_back(LwfMember{});
        engine.layers.push_back(loop);
        LwfEntry shot = engine;
        shot.name = "shot";
        shot.layers[0].members[0].index = 1;
        b.entries = {engine, shot};
        bytes = lwfwrite_Write(b);
        sndtrig_LoadBankBytes(bytes.data(), bytes.size(), "bench.lwf", &sound_GameBank);
        dcb_AllocArrays();
        uint32_t seed = 99;
        for (int i = 0; i < kRecords; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const int32_t x = static_cast<int32_t>(seed >> 8) % (300 << 16);
            seed = seed * 1664525u + 1013904223u;
            const int32_t y = static_cast<int32_t>(seed >> 8) % (300 << 16);
            pos[i] = FixVec{x, y, (i % 7) << 16};
            dcb_Items[i].def = &itemdef_Table[0];
        }
    }
    void refresh() {
        const SoundEntry* e = sndtrig_FindEntry("engine", &sound_GameBank);
        for (int i = 0; i < kRecords; ++i)
            sound_StartEmitter(&dcb_Items[i], e, &pos[i], 0, 10, 0x10000 + i * 64, -1, nullptr);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void EmitterUpdate(benchmark::State& state) {
    Scene& s = scene();
    s.refresh();
    uint32_t frame = 1;
    for (auto _ : state) {
        // Every record stays refreshed: the update weighs all of them.
        for (int i = 0; i < kRecords; ++i) sound_Emitters[i].flags |= kEmitterRefreshed;
        sound_UpdateEmitters(frame++);
        benchmark::DoNotOptimize(sound_EmitterVoices);
    }
    sound_ClearEmitters();
}
BENCHMARK(EmitterUpdate);

void FloatDistancesAndSort(benchmark::State& state) {
    Scene& s = scene();
    struct Near {
        float distance;
        int index;
    };
    std::vector<Near> near(kRecords);
    int kept[6];
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            const float dx = s.pos[i].x / 65536.0f, dy = s.pos[i].y / 65536.0f, dz = s.pos[i].z / 65536.0f;
            near[i] = Near{std::sqrt(dx * dx + dy * dy + dz * dz), i};
        }
        std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
        for (int k = 0; k < 6; ++k) kept[k] = near[k].index;
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(FloatDistancesAndSort);

const BenchRatio kRatio("200 live emitters: the update / their float distances and a std::sort for the top 6",
                        "EmitterUpdate", "FloatDistancesAndSort", 1.5);

// Allocations of 1,000 plays and 1,000 emitter updates after the samples loaded.
void PrintAllocations() {
    Scene& s = scene();
    const SoundEntry* shot = sndtrig_FindEntry("shot", &sound_GameBank);
    const FixVec at{40 << 16, 30 << 16, 0};
    sound_PlayAt(shot, &at);
    s.refresh();
    sound_UpdateEmitters(1);
    uint32_t blocks = 0, total = 0, gaps = 0;
    mem_GetStats(&blocks, &total, &gaps);
    const uint64_t news = s_news.load();
    for (uint32_t i = 0; i < 1000; ++i) {
        sound_PlayAt(shot, &at);
        sound_Play2D(shot);
        s.refresh();
        sound_UpdateEmitters(i + 2);
    }
    uint32_t blocksAfter = 0;
    mem_GetStats(&blocksAfter, &total, &gaps);
    const uint64_t cxx = s_news.load() - news;
    const int64_t game = static_cast<int64_t>(blocksAfter) - blocks;
    std::printf("allocations in 1,000 plays and emitter updates after loading: %llu (C++ heap), %lld (game heap "
                "blocks) (target 0): %s\n",
                static_cast<unsigned long long>(cxx), static_cast<long long>(game),
                cxx == 0 && game == 0 ? "met" : "MISSED");
    sound_ClearEmitters();
    audio_StopAll();
}
const int kReport = (bench_AddReport(PrintAllocations), 0);

}  // namespace

// The counting allocator: every C++ allocation of the program is counted.
void* operator new(size_t size) {
    s_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The counting operator new takes its blocks from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

// The per-object light choice of a frame: 300 objects among 500 live
// lights, each object's lights selected (the nearest four enabled on the
// device) and disabled after its draw, against a bare loop that reads the
// same 500 light boxes once per object and tests them against its box.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_layer.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "ratio_report.h"
#include "runtime/game/game.h"

namespace {

constexpr int32_t kUnit = 65536;
constexpr int kLights = 500;
constexpr int kObjects = 300;

struct Box {
    FixVec min, max;
};
Box g_objects[kObjects];

// Lights on a 25 x 20 grid 8 units apart, reaching 6 units; objects of 2
// units scattered over it, so each touches a few lights.
bool Setup() {
    static BenchLayer layer;
    static bool opened = false;
    if (!opened) {
        std::string error;
        if (!layer.Open("gfx_lights", 64, 64, 0, &error)) {
            std::fprintf(stderr, "gfx_lights: %s\n", error.c_str());
            return false;
        }
        opened = true;
        game_InstallGfxGame();
        gsys_ResetScene(1000);
        light_ResetAll();
        for (int i = 0; i < kLights; ++i) {
            const FixVec p{(i % 25) * 8 * kUnit, (i / 25) * 8 * kUnit, (i % 3) * kUnit};
            if (light_Create(&p, 6 * kUnit, 0xFFC080, 0, 0) == 0) {
                std::fprintf(stderr, "gfx_lights: light %d refused\n", i);
                return false;
            }
        }
        uint32_t seed = 12345;
        for (Box& b : g_objects) {
            seed = seed * 1103515245u + 12345u;
            const int32_t x = static_cast<int32_t>(seed >> 8) % (200 * kUnit);
            seed = seed * 1103515245u + 12345u;
            const int32_t y = static_cast<int32_t>(seed >> 8) % (160 * kUnit);
            b.min = FixVec{x - kUnit, y - kUnit, 0};
            b.max = FixVec{x + kUnit, y + kUnit, 2 * kUnit};
        }
    }
    return true;
}

void BM_SelectFrame(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        for (const Box& b : g_objects) {
            light_SelectForObject(&b.min, &b.max);
            benchmark::DoNotOptimize(light_Table.selectedLength);
            light_DisableGathered();
        }
    }
}
BENCHMARK(BM_SelectFrame);

void BM_BareFrame(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        for (const Box& b : g_objects) {
            int32_t touching = 0;
            for (int i = 0; i < kLights; ++i) {
                const LightSlot& l = light_Table.slots[i];
                touching += (l.boxMin.x <= b.max.x) & (l.boxMin.y <= b.max.y) & (l.boxMin.z <= b.max.z) &
                            (l.boxMax.x >= b.min.x) & (l.boxMax.y >= b.min.y) & (l.boxMax.z >= b.min.z);
            }
            benchmark::DoNotOptimize(touching);
        }
    }
}
BENCHMARK(BM_BareFrame);

const BenchRatio kRatio("A frame of 300 light selections among 500 lights / the bare box reads", "BM_SelectFrame",
                        "BM_BareFrame", 3.0);

void PrintTouching() {
    if (!Setup()) return;
    int32_t total = 0;
    for (const Box& b : g_objects) {
        light_SelectForObject(&b.min, &b.max);
        total += light_Table.listLength;
        light_DisableGathered();
    }
    std::printf("lights touching an object: %.2f on average\n", static_cast<double>(total) / kObjects);
}
const int kReport = (bench_AddReport(PrintTouching), 0);

}  // namespace

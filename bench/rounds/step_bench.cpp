// A game step of 512 rounds in flight over the sample terrain and 1,200
// decorations that they all miss: round_StepAll as rounds stepped a second.
// The rounds are launched again outside the timing before they could leave
// the terrain.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "combat/round.h"
#include "rounds_world.h"
#include "terrain/polytrn_maps.h"
#include "../terrain_sample.h"
#include "world/dcb.h"

namespace {

AMMODEFS g_ammo[rounds_world::kAmmos];
DCB* g_shooter = nullptr;

void launchAll() {
    round_ResetAll();
    for (int32_t i = 0; i < kRoundPool; ++i) rounds_world::Shoot(g_shooter, rounds_world::kFlyingAmmo, i);
}

int32_t liveRounds() {
    int32_t n = 0;
    for (uint8_t a : round_Pool.active) n += a;
    return n;
}

void StepAll(benchmark::State& state) {
    static const bool built = [] {
        const std::string folder = bench_LoadSampleHeights("rounds_step");
        if (polytrn_BuildBounds() != 0) std::abort();
        std::filesystem::remove_all(folder);
        dcb_AllocArrays();
        g_shooter = rounds_world::Build();
        rounds_world::FillAmmo(g_ammo);
        return true;
    }();
    (void)built;
    launchAll();
    int32_t steps = 0;
    for (auto _ : state) {
        if (steps == rounds_world::kCrossingSteps) {
            state.PauseTiming();
            launchAll();
            steps = 0;
            state.ResumeTiming();
        }
        round_StepAll();
        ++steps;
    }
    // Every round still flies: nothing was hit on the way.
    if (liveRounds() != kRoundPool) state.SkipWithError("a round stopped");
    state.counters["rounds/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRoundPool, benchmark::Counter::kIsRate);
}
BENCHMARK(StepAll)->Unit(benchmark::kMicrosecond);

}  // namespace

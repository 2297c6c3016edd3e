// The simulation pass over worlds of 300, 1,000 and 3,000 objects (people,
// items, decorations and markers in the proportions 256 : 1,200 : 1,200 :
// 344) whose handlers do nothing, against a plain loop that makes the same
// calls over the same words. Each timed iteration is 64 passes (every
// decoration visited 8 times, every marker once); the smaller worlds run
// that many times over, so each iteration visits about as many objects as
// one of the largest world, and their ratios are per visited object.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "combat/combat.h"
#include "ratio_report.h"
#include "runtime/game/gameloop.h"
#include "world/obj_motion.h"
#include "world/world.h"

namespace {

constexpr int32_t kPasses = 64;
constexpr int32_t kIdle = 1 << 30;

void idleUpdate(DCB*) { benchmark::ClobberMemory(); }
void idleThink(DCB* d, int32_t, int32_t) { d->thinkCountdown = kIdle; }

struct World {
    int32_t people, items, decorations, markers;
};
constexpr World kWorlds[] = {{26, 120, 120, 34}, {85, 400, 400, 115}, {256, 1200, 1200, 344}};

void fill(DCB* array, int32_t count, ItemDef* def) {
    for (int32_t i = 0; i < count; ++i) {
        DCB* d = &array[i];
        d->def = def;
        d->defIndex = static_cast<uint32_t>(def - itemdef_Table);
        d->controlUpdate = idleUpdate;
        d->classThink = idleThink;
        d->thinkCountdown = kIdle;
    }
}

void makeWorld(const World& w) {
    static bool once = [] {
        itemdef_Table[1].kind = ITEMDEF_KIND_OBJECT;
        itemdef_Table[2].kind = ITEMDEF_KIND_PERSON;
        itemdef_Count = 3;
        return true;
    }();
    (void)once;
    dcb_AllocArrays();
    fill(dcb_People, w.people, &itemdef_Table[2]);
    fill(dcb_Items, w.items, &itemdef_Table[1]);
    fill(dcb_Decorations, w.decorations, &itemdef_Table[1]);
    fill(dcb_Markers, w.markers, &itemdef_Table[1]);
    dcb_PeopleCount = w.people;
    dcb_ItemCount = w.items;
    dcb_DecorationCount = w.decorations;
    dcb_MarkerCount = w.markers;
    player_LocalObject = dcb_People;
    game_Paused = game_Held = 0;
}

int64_t visited(const World& w) {
    return int64_t{w.people + w.items} * kPasses + w.decorations * 8 + w.markers;
}

// 64 passes with no rebuild of the near lists.
void passes(int32_t repeat) {
    for (int32_t r = 0; r < repeat; ++r)
        for (uint32_t step = 0; step < kPasses; ++step) {
            objpass_Counter = 0;
            obj_SimulationPass(step);
        }
}

int32_t repeatFor(const World& w) {
    return static_cast<int32_t>((visited(kWorlds[2]) + visited(w) / 2) / visited(w));
}

void runPass(benchmark::State& state, const World& w) {
    makeWorld(w);
    const int32_t repeat = repeatFor(w);
    for (auto _ : state) passes(repeat);
    state.SetItemsProcessed(state.iterations() * visited(w) * repeat);
}
void WorldPass300(benchmark::State& state) { runPass(state, kWorlds[0]); }
void WorldPass1000(benchmark::State& state) { runPass(state, kWorlds[1]); }
void WorldPass3000(benchmark::State& state) { runPass(state, kWorlds[2]); }
BENCHMARK(WorldPass300);
BENCHMARK(WorldPass1000);
BENCHMARK(WorldPass3000);

// The same calls over the same words: lifetimes, countdowns, thinks,
// updates and the followers' words at the same rates, without the pass's
// checks after each handler or its hooks.
void PlainLoop3000(benchmark::State& state) {
    makeWorld(kWorlds[2]);
    for (auto _ : state) {
        for (uint32_t step = 0; step < kPasses; ++step) {
            for (int32_t i = 0; i < dcb_ItemCount; ++i) {
                DCB* d = &dcb_Items[i];
                if (d->defIndex == 0 || (d->lifetime != 0 && --d->lifetime == 0)) continue;
                if (d->thinkCountdown < 1 && d->classThink) d->classThink(d, 0, 0);
                if (d->controlUpdate) d->controlUpdate(d);
                benchmark::DoNotOptimize(d->particles);
                --d->thinkCountdown;
            }
            for (int32_t i = static_cast<int32_t>(step & 7); i < dcb_DecorationCount; i += 8) {
                DCB* d = &dcb_Decorations[i];
                if (d->defIndex == 0) continue;
                if (d->thinkCountdown < 1 && d->classThink) d->classThink(d, 0, 0);
                else d->thinkCountdown -= 8;
                if (d->controlUpdate) d->controlUpdate(d);
                benchmark::DoNotOptimize(d->particles);
            }
            for (int32_t i = static_cast<int32_t>(step & 63); i < dcb_MarkerCount; i += 64) {
                DCB* d = &dcb_Markers[i];
                if (d->defIndex == 0) continue;
                if (d->thinkCountdown < 1 && d->classThink) d->classThink(d, 0, 0);
                else d->thinkCountdown -= 64;
                if (d->controlUpdate) d->controlUpdate(d);
            }
            for (int32_t i = 0; i < dcb_PeopleCount; ++i) {
                DCB* d = &dcb_People[i];
                if (d->defIndex == 0 || d->controlSecond != nullptr || !d->controlUpdate) continue;
                d->controlUpdate(d);
                benchmark::DoNotOptimize(d->particles);
                benchmark::DoNotOptimize(d->face);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * visited(kWorlds[2]));
}
BENCHMARK(PlainLoop3000);

// Timed directly on one core: the median of seven runs of 16 x 64 passes
// for each world, as ns per visited object, and the 3,000-object pass.
double medianPassMs(const World& w) {
    makeWorld(w);
    std::vector<double> ms;
    for (int run = 0; run < 7; ++run) {
        const auto start = std::chrono::steady_clock::now();
        passes(16);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        ms.push_back(took.count() / (16.0 * kPasses));
    }
    std::sort(ms.begin(), ms.end());
    return ms[3];
}

void PrintPassTime() {
    double median = 0.0;
    for (const World& w : kWorlds) {
        median = medianPassMs(w);
        const int32_t objects = w.people + w.items + w.decorations + w.markers;
        std::printf("%d objects: %.2f ns per visited object\n", objects,
                    median * 1e6 * kPasses / static_cast<double>(visited(w)));
    }
    std::printf("a 3,000-object pass without rebuild: %.4f ms (target under 0.1: %s)\n", median,
                median < 0.1 ? "met" : "MISSED");
}
const int kReport = (bench_AddReport(PrintPassTime), 0);

const BenchRatio ratios[] = {
    {"3,000-object pass / plain loop over the same words", "WorldPass3000", "PlainLoop3000", 2.0},
    {"3,000 / 300 objects, per visited object", "WorldPass3000", "WorldPass300", 1.5},
    {"3,000 / 1,000 objects, per visited object", "WorldPass3000", "WorldPass1000", 1.5},
};

}  // namespace

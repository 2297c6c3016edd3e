// The rounds' object trace where every object's box misses the round's: the
// trace over 1,200 decorations against a plain loop of the six box compares
// over the same objects, which is all the trace may cost beyond its setup.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../ratio_report.h"
#include "combat/combat.h"
#include "combat/hull.h"
#include "combat_hulls.h"
#include "world/world.h"

namespace {

// One unit in 16.16 fixed point. Positions stay within 500 units of the origin, about 33 million,
// well inside an int32_t.
constexpr int32_t kUnit = 0x10000;
constexpr int32_t kQueries = 64;

uint32_t g_seed = 7;
// Dropping the low 8 bits leaves 24, so the casts to int32_t below cannot turn negative.
uint32_t next() {
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 8;
}

// One static model serves all decorations, so the record they point to lives until exit.
FaceModel& wall() {
    static FaceModel model({face_Square(2.0)});
    return model;
}

RoundQuery g_queries[kQueries];

// Decorations scattered over 1,000 units square at heights 0..3, and short
// rounds' segments 50 units up: every box misses.
void makeWorld() {
    // The check below calls this during static initialisation and both benchmarks call it again;
    // the static makes the later calls do nothing.
    static bool once = [] {
        math_InitSineTable();
        std::memcpy(itemdef_Table[1].render_function, "gnrc", 4);
        itemdef_Table[1].kind = ITEMDEF_KIND_OBJECT;
        itemdef_Count = 2;
        // The arrays must be allocated before dcb_Decorations is filled.
        dcb_AllocArrays();
        for (int32_t i = 0; i < kDcbDecorations; ++i) {
            DCB* d = &dcb_Decorations[i];
            d->def = &itemdef_Table[1];
            d->defIndex = 1;
            d->model = wall().record();
            // With heights of at most 3, a box reaches up to 6 at most, far below the queries at
            // 50. Height alone makes each pair miss, wherever x and y fall.
            d->radius = 3 * kUnit;
            d->pos = FixVec{static_cast<int32_t>(next() % 1000) * kUnit - 500 * kUnit,
                            static_cast<int32_t>(next() % 1000) * kUnit - 500 * kUnit,
                            static_cast<int32_t>(next() % 4) * kUnit};
        }
        dcb_DecorationCount = kDcbDecorations;
        for (RoundQuery& q : g_queries) {
            q = RoundQuery{};
            q.start = FixVec{static_cast<int32_t>(next() % 1000) * kUnit - 500 * kUnit,
                             static_cast<int32_t>(next() % 1000) * kUnit - 500 * kUnit, 50 * kUnit};
            q.end = FixVec{q.start.x + 14 * kUnit, q.start.y, q.start.z};
            q.direction = FixVec{kUnit, 0, 0};
            q.length = 14 * kUnit;
            // The box holds the minimum corner in 0 to 2 and the maximum in 3 to 5. The segment
            // runs along x only, so a start at x = -20 gives -20 and -6, while y and z have no
            // extent.
            q.box[0] = q.start.x;
            q.box[3] = q.end.x;
            q.box[1] = q.box[4] = q.start.y;
            q.box[2] = q.box[5] = q.start.z;
        }
        return true;
    }();
    (void)once;
}

int32_t plainBoxes(const RoundQuery& q) {
    int32_t met = 0;
    for (int32_t i = 0; i < dcb_DecorationCount; ++i) {
        const DCB* d = &dcb_Decorations[i];
        const int32_t r = d->radius;
        // The first separating side ends the test, so six compares is the upper bound. The
        // compares are strict: boxes that just touch count as met.
        met += !(d->pos.x + r < q.box[0] || d->pos.x - r > q.box[3] || d->pos.y + r < q.box[1] ||
                 d->pos.y - r > q.box[4] || d->pos.z + r < q.box[2] || d->pos.z - r > q.box[5]);
    }
    return met;
}

// Runs before main, whatever benchmarks are selected. If a box is met or the trace returns
// anything but 1, the program exits with status 1 before timing anything.
const bool checked = [] {
    makeWorld();
    for (RoundQuery& q : g_queries) {
        if (plainBoxes(q) != 0 || round_TraceObjects(dcb_Decorations, dcb_DecorationCount, &q, 1) != 1) {
            std::fprintf(stderr, "a box is met\n");
            std::exit(1);
        }
    }
    return true;
}();

// One iteration takes all 64 queries over all decorations, as in SixCompares, so the times per
// iteration divide directly.
void TraceObjects(benchmark::State& state) {
    makeWorld();
    for (auto _ : state)
        for (RoundQuery& q : g_queries)
            benchmark::DoNotOptimize(round_TraceObjects(dcb_Decorations, dcb_DecorationCount, &q, 1));
}
BENCHMARK(TraceObjects);

void SixCompares(benchmark::State& state) {
    makeWorld();
    for (auto _ : state)
        for (const RoundQuery& q : g_queries) benchmark::DoNotOptimize(plainBoxes(q));
}
BENCHMARK(SixCompares);

const BenchRatio ratios[] = {
    {"round trace of 1,200 decorations, boxes all missed / six compares a box", "TraceObjects", "SixCompares", 2.0},
};

}  // namespace

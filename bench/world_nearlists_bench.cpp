// A full rebuild of the near-object lists (1,456 listers: 256 people and
// 1,200 items; 2,400 candidates: 1,200 decorations and the items, spread
// over 4,096 units), against the plain double loop over the records that
// gives the same lists (each lister's own walk of the two arrays).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "combat/combat.h"
#include "ratio_report.h"
#include "world/obj_motion.h"
#include "world/world.h"

namespace {

// The fixed seed and the run-once static give both benchmarks the same world, whichever runs
// first, so their times compare.
void makeWorld() {
    static bool once = [] {
        itemdef_Table[1].kind = ITEMDEF_KIND_OBJECT;
        itemdef_Table[2].kind = ITEMDEF_KIND_PERSON;
        itemdef_Count = 3;
        dcb_AllocArrays();
        uint32_t seed = 7;
        auto next = [&seed] {
            // The product wraps modulo 2^32. The low eight bits of such a generator repeat after
            // short cycles, so the shift drops them.
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        const int32_t spread = 4096;
        auto place = [&](DCB* d, int32_t def) {
            d->def = &itemdef_Table[def];
            d->defIndex = static_cast<uint32_t>(def);
            // x and y are 16.16: whole units from -2048 to 2047 plus a random fraction. A draw of
            // 0 gives 0 - 2048, which wraps as unsigned and becomes -2048 through the cast. z
            // stays from 0 to just under 10 units.
            d->pos = FixVec{static_cast<int32_t>(next() % spread - spread / 2) * 0x10000 + static_cast<int32_t>(next() & 0xFFFF),
                            static_cast<int32_t>(next() % spread - spread / 2) * 0x10000 + static_cast<int32_t>(next() & 0xFFFF),
                            static_cast<int32_t>(next() % (10 * 0x10000))};
            // Radii run from 0.5 to just under 3.5 units.
            d->radius = 0x8000 + static_cast<int32_t>(next() % (3 * 0x10000));
        };
        for (int32_t i = 0; i < kDcbPeople; ++i) place(&dcb_People[i], 2);
        for (int32_t i = 0; i < kDcbItems; ++i) place(&dcb_Items[i], 1);
        for (int32_t i = 0; i < kDcbDecorations; ++i) place(&dcb_Decorations[i], 1);
        dcb_PeopleCount = kDcbPeople;
        dcb_ItemCount = kDcbItems;
        dcb_DecorationCount = kDcbDecorations;
        return true;
    }();
    (void)once;
}

void NearRebuild(benchmark::State& state) {
    makeWorld();
    for (auto _ : state) {
        objnear_RebuildAll();
        benchmark::DoNotOptimize(objnear_PoolFill);
    }
}
BENCHMARK(NearRebuild);

void NearPlainLoop(benchmark::State& state) {
    makeWorld();
    for (auto _ : state) {
        // Zeroed inside the timed loop, so each round starts from the same fill and not where the
        // last one ended.
        objnear_PoolFill = 0;
        for (int32_t i = 0; i < dcb_PeopleCount; ++i) obj_BuildNearList(&dcb_People[i]);
        for (int32_t i = 0; i < dcb_ItemCount; ++i) obj_BuildNearList(&dcb_Items[i]);
        benchmark::DoNotOptimize(objnear_PoolFill);
    }
}
BENCHMARK(NearPlainLoop);

// The second and third strings are the names BENCHMARK registers, so renaming either function
// means changing them here too.
const BenchRatio ratios[] = {
    {"near-list rebuild / plain double loop over the records", "NearRebuild", "NearPlainLoop", 0.15},
};

}  // namespace

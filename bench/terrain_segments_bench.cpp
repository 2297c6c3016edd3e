// The segment tests over the sample terrain (mkterrain's set, loaded through
// the terrain's own reader): polytrn_TestSegment, which steps 4 units over
// the bounds pyramid, against polytrn_TestSegmentExact, which steps one unit
// over the samples, on the same random segments in one run. Both walk the
// whole segment (every segment passes above the ground), so the ratio is
// that of their costs per 1,000 units. Beside it, the rate at which the
// level-4 cells of the sample poly data decode (vertices and eight strips).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ratio_report.h"
#include "terrain/polytrn_lod.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_surface.h"
#include "terrain_sample.h"

namespace {

constexpr int32_t kSegments = 512;
constexpr int32_t kUnit = 65536;

struct Scene {
    std::vector<FixVec> starts, ends;
    double units = 0;  // of all segments along their major axes
};

Scene& scene() {
    static Scene s = [] {
        Scene out;
        const std::string folder = bench_LoadSampleHeights("terrain_segments");
        polytrn_InitLevels(1024, 64, polytrn_Maps.heights, polytrn_Maps.config.polyDataName);
        if (polytrn_BuildBounds() != 0 || !polytrn_LevelExists(4)) std::abort();
        polytrn_SetDetailScale(polytrn_Maps.config.detailDensity);
        // 200 to 800 units across the four sectors, just over the highest
        // ground (127.5 units).
        uint32_t r = 777;
        auto next = [&r](int32_t range) {
            r = r * 1664525u + 1013904223u;
            return static_cast<int32_t>((r >> 8) % static_cast<uint32_t>(range));
        };
        while (static_cast<int32_t>(out.starts.size()) < kSegments) {
            const FixVec a{next(1024 * kUnit), -next(1024 * kUnit), 129 * kUnit + next(kUnit)};
            const FixVec b{next(1024 * kUnit), -next(1024 * kUnit), 129 * kUnit + next(kUnit)};
            const double major = std::max(std::abs(double(a.x) - b.x), std::abs(double(a.y) - b.y)) / kUnit;
            if (major < 200 || major > 800) continue;
            if (polytrn_TestSegmentExact(&a, &b, nullptr) != 1) std::abort();
            out.starts.push_back(a);
            out.ends.push_back(b);
            out.units += major;
        }
        std::filesystem::remove_all(folder);
        return out;
    }();
    return s;
}

template <int32_t (*Test)(const FixVec*, const FixVec*, FixVec*)>
void Walk(benchmark::State& state) {
    const Scene& s = scene();
    for (auto _ : state) {
        int32_t clear = 0;
        for (int32_t i = 0; i < kSegments; ++i) clear += Test(&s.starts[i], &s.ends[i], nullptr);
        benchmark::DoNotOptimize(clear);
    }
    state.counters["units"] = s.units;
}

void TestSegmentPyramid(benchmark::State& state) { Walk<polytrn_TestSegment>(state); }
void TestSegmentExactSamples(benchmark::State& state) { Walk<polytrn_TestSegmentExact>(state); }
BENCHMARK(TestSegmentPyramid);
BENCHMARK(TestSegmentExactSamples);

std::vector<double>& decodeRates() {
    static std::vector<double> rates;
    return rates;
}

void DecodeLevel4Cells(benchmark::State& state) {
    scene();
    const LodLevel* level = polytrn_GetLevel(4);
    std::vector<LodVertex> vertices(static_cast<size_t>(level->maxVertices));
    std::vector<uint16_t> indices(static_cast<size_t>(level->maxIndices));
    int64_t cells = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int32_t cell = 0; cell < level->cellCount; ++cell) {
            const uint32_t p = polytrn_PackCell((cell % 16) * 64, (cell / 16) * 64);
            polytrn_DecodeCellVertices(level, p, vertices.data());
            polytrn_BeginCellStrips(level, p);
            int32_t used = 0;
            for (int32_t strip = 0; strip < 8; ++strip) {
                int32_t count = 0, span = 0, primitive = 0;
                polytrn_DecodeStrip(indices.data() + used, &count, &span, &primitive);
                used += count;
            }
            benchmark::DoNotOptimize(indices.data());
        }
        cells += level->cellCount;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetItemsProcessed(cells);
    if (seconds > 0) decodeRates().push_back(static_cast<double>(cells) / seconds);
}
BENCHMARK(DecodeLevel4Cells);

void printDecodeRate() {
    std::vector<double> rates = decodeRates();
    if (rates.empty()) return;
    std::sort(rates.begin(), rates.end());
    std::printf("level-4 cells (81 vertices, 8 strips of 2620 indexes) decoded: %.0f a second (median of %zu runs)\n",
                rates[rates.size() / 2], rates.size());
}

const BenchRatio kRatio("random segments of 200 to 800 units, per unit: polytrn_TestSegment / polytrn_TestSegmentExact",
                        "TestSegmentPyramid", "TestSegmentExactSamples", 0.35);
const int kReport = (bench_AddReport(printDecodeRate), 0);

}  // namespace

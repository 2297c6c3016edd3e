// polytrn_GetHeight on random points of the sample terrain (mkterrain's set,
// loaded through the terrain's own reader) against a plain float bilinear
// lookup of the same points on a float copy of its height map.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ratio_report.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_maps.h"
#include "terrain_sample.h"

namespace {

// Each pass of either benchmark looks up this many points, so the two times compare directly
// without being divided by a count.
constexpr int32_t kPoints = 4096;

struct Terrain {
    std::vector<int32_t> xs, ys;
    std::vector<float> fx, fy;   // the same points in map units
    std::vector<float> heights;  // 1025 x 1025, the last line and column repeating the first
};

// The set is loaded on the first call and kept for the run. Both benchmarks call this before their
// timed loop, so the loading is not measured.
Terrain& terrain() {
    static Terrain t = [] {
        Terrain out;
        const std::string folder = bench_LoadSampleHeights("terrain_bench");
        out.heights.resize(1025 * 1025);
        for (int32_t l = 0; l <= 1024; ++l)
            for (int32_t c = 0; c <= 1024; ++c)
                out.heights[l * 1025 + c] = polytrn_Maps.heights[(l & 1023) * 1024 + (c & 1023)] * 256.0f;
        // A fixed seed gives the same points on every run.
        uint32_t r = 12345;
        for (int32_t i = 0; i < kPoints; ++i) {
            r = r * 1664525u + 1013904223u;
            const int32_t x = static_cast<int32_t>(r >> 6);  // 0 .. 1024 units
            r = r * 1664525u + 1013904223u;
            const int32_t s = static_cast<int32_t>(r >> 6);
            out.xs.push_back(x);
            // The map's lines run towards negative y, so the fixed-point y is -s while the float
            // copy keeps s itself, which then serves directly as a line index.
            out.ys.push_back(-s);
            out.fx.push_back(static_cast<float>(x) / 65536.0f);
            out.fy.push_back(static_cast<float>(s) / 65536.0f);
        }
        std::filesystem::remove_all(folder);
        return out;
    }();
    return t;
}

void TerrainGetHeight(benchmark::State& state) {
    const Terrain& t = terrain();
    for (auto _ : state) {
        // The sum needs 64 bits: 4,096 heights of 100 units are 4096 * 6,553,600, about 26.8
        // billion, far beyond an int32_t.
        int64_t sum = 0;
        for (int32_t i = 0; i < kPoints; ++i) sum += polytrn_GetHeight(t.xs[i], t.ys[i]);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(TerrainGetHeight);

void PlainFloatBilinear(benchmark::State& state) {
    const Terrain& t = terrain();
    for (auto _ : state) {
        float sum = 0;
        for (int32_t i = 0; i < kPoints; ++i) {
            const float x = t.fx[i], y = t.fy[i];
            const float cx = std::floor(x), cy = std::floor(y);
            const float ax = x - cx, ay = y - cy;
            // One pointer reaches all four corners, since row[1025] is the sample one line further
            // on. At x 2.25, y 3.5 it points at 3 * 1025 + 2 = 3077; corners 10, 14 and 20, 24
            // give top 11, bottom 21 and a height of 16.
            const float* row = &t.heights[static_cast<int32_t>(cy) * 1025 + static_cast<int32_t>(cx)];
            const float top = row[0] + (row[1] - row[0]) * ax;
            const float bottom = row[1025] + (row[1026] - row[1025]) * ax;
            sum += top + (bottom - top) * ay;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(PlainFloatBilinear);

// The two strings must match the names of the functions registered with BENCHMARK.
const BenchRatio kRatio("4096 random points: polytrn_GetHeight / a float bilinear lookup", "TerrainGetHeight",
                        "PlainFloatBilinear", 1.5);

}  // namespace

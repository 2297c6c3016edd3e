// The overhead map on the software rasteriser: the sample set's sector
// squares drawn rotated and clipped to a 512-pixel square of a 1024 x 768
// frame at three zooms (1, 4 and 16 world units a pixel), against the same
// squares, rotated the same, drawn unclipped with one Ghw::DrawPrimitive2D
// each in a plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bench_layer.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "ratio_report.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_map.h"
#include "terrain/polytrn_maps.h"
#include "terrain/terrain_coords.h"
#include "terrain_sample.h"

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;
// Left, top, right and bottom in pixels, as PlainFrame reads them; the middle is (512, 384).
constexpr float kRect[4] = {256, 128, 768, 640};
constexpr int64_t kSector = int64_t{1} << kTerrainSectorShift;
// The world's middle, a little off the sector corners, turned a sixteenth
// of a turn off north up so that the clipping cuts the squares.
constexpr FixVec kCentre{static_cast<int32_t>(kSector * 8 + kSector / 3), static_cast<int32_t>(-kSector * 8 - kSector / 5),
                         0};
constexpr uint32_t kRotation = 0x40000000u + 0x10000000u;
constexpr uint32_t kColour = 0xFF808080u;

struct Bench {
    BenchLayer layer;
    bool tried = false, ok = false;
    std::string error;
    int32_t squares = 0;  // the plain loop's last frame

    // Both benchmarks call this, but the work is done once. tried is set before the first step
    // that can fail, so a later call after a failure returns false at once with the error text
    // still in place.
    bool Open() {
        if (tried) return ok;
        tried = true;
        const std::string set = bench_LoadSampleHeights("terrain_overhead");
        if (!layer.Open("terrain_overhead", kWidth, kHeight, 0xFF203040, &error)) return false;
        const std::filesystem::path home = std::filesystem::current_path();
        // The textures are made while the set's folder is the working folder, and the folder is
        // deleted only after that.
        std::filesystem::current_path(set);
        polytrn_TakeConfig(&polytrn_Read.config);
        polytrn_ReadDeviceFlags();
        polytrn_CreateTextures();
        std::filesystem::current_path(home);
        std::filesystem::remove_all(set);
        // PlainFrame indexes this array by slot and falls back to entry 0, so one missing material
        // fails the whole setup here instead of being met in the middle of a frame.
        for (GMaterial* m : polytrn_Textures.overhead)
            if (m == nullptr) {
                error = "the sample set made no overhead materials";
                return false;
            }
        ok = true;
        return ok;
    }

    // scale is in world units a pixel, the same meaning as in PlainFrame, so equal arguments show
    // the same area.
    void MapFrame(float scale) {
        layer.BeginFrame();
        polytrn_DrawOverheadMap(kCentre, kRect, scale, kRotation, 0, kColour);
        layer.EndFrame();
    }

    // The squares the map walks (its sector range about the centre), each
    // rotated about the rectangle's middle and drawn whole.
    void PlainFrame(float scale) {
        layer.BeginFrame();
        const float cx = (kRect[0] + kRect[2]) * 0.5f, cy = (kRect[1] + kRect[3]) * 0.5f;
        // The rectangle's diagonal is about 724 pixels; 0.8 of it is 579, more than the 362 needed
        // to reach a corner from the middle, so the rectangle is covered at any rotation. At scale
        // 4 that is about 2,317 units, then turned into 16.16.
        const double radius = std::hypot(double{kRect[2]} - kRect[0], double{kRect[3]} - kRect[1]) * 0.8 * scale * 65536.0;
        const int64_t r = static_cast<int64_t>(radius);
        // Shifting down and up again rounds towards minus infinity, also for the negative y
        // coordinates, so the first square starts on a sector corner at or before the range's
        // edge. A division would round negative values towards zero and could lose a line of
        // squares.
        const int64_t x0 = (kCentre.x - r) >> kTerrainSectorShift << kTerrainSectorShift;
        const int64_t y0 = (kCentre.y - r) >> kTerrainSectorShift << kTerrainSectorShift;
        const int64_t x1 = kCentre.x + r, y1 = kCentre.y + r;
        // 0x10000000 >> 16 is 4096, and 4096 * 2 pi / 65536 is about 0.393 radians.
        const float angle = static_cast<float>((kRotation - 0x40000000u) >> 16) * 6.28318530718f / 65536.0f;
        const float s = std::sin(angle), c = std::cos(angle);
        // From 16.16 world units to pixels: at scale 4, one unit (65536) becomes 0.25.
        const float toScreen = 1.0f / scale / 65536.0f;
        squares = 0;
        for (int64_t sy = y0; sy < y1; sy += kSector) {
            const int64_t line = (-(sy + kSector / 2)) >> kTerrainSectorShift;
            // Screen y grows downwards and world y upwards, so first, the edge at the smaller
            // world y, lies lower on the screen than second.
            const float first = cy - static_cast<float>(sy - kCentre.y) * toScreen;
            const float second = cy - static_cast<float>(sy + kSector - kCentre.y) * toScreen;
            for (int64_t sx = x0; sx < x1; sx += kSector) {
                const int32_t slot = polytrn_Slot(sx >> kTerrainSectorShift, line);
                // A sector without a slot is still drawn, with material 0 and all its texture
                // coordinates at 0, so it costs a draw like the others.
                const float t = slot < 0 ? 0.0f : 1.0f;
                const float left = static_cast<float>(sx - kCentre.x) * toScreen + cx;
                const float right = static_cast<float>(sx + kSector - kCentre.x) * toScreen + cx;
                // The corners go round the square in order, as a triangle fan needs; swapping two
                // of them would fold it over itself.
                TLVertex v[4] = {{left, first, 0.99f, 1, kColour, 0xFF000000u, 0, t, 0, 0},
                                 {right, first, 0.99f, 1, kColour, 0xFF000000u, t, t, 0, 0},
                                 {right, second, 0.99f, 1, kColour, 0xFF000000u, t, 0, 0, 0},
                                 {left, second, 0.99f, 1, kColour, 0xFF000000u, 0, 0, 0, 0}};
                // Rotation about the rectangle's middle. With s about 0.383 and c about 0.924, a
                // corner 100 pixels to the right of it moves to 92.4 right and 38.3 down.
                for (TLVertex& p : v) {
                    const float dx = p.x - cx, dy = p.y - cy;
                    p.x = dx * c - dy * s + cx;
                    p.y = dx * s + dy * c + cy;
                }
                // A square whose material does not apply is neither drawn nor counted, so the
                // squares counter shows real draws.
                if (GMaterial::Apply(polytrn_Textures.overhead[slot < 0 ? 0 : slot], 0x600000u) != kGhwOk) continue;
                Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLEFAN, v, 4);
                ++squares;
            }
        }
        layer.EndFrame();
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_OverheadMap(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    // range(0) is the Arg value of the run: 1, 4 or 16 units a pixel.
    for (auto _ : state) b.MapFrame(static_cast<float>(state.range(0)));
}
BENCHMARK(BM_OverheadMap)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSquares(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) b.PlainFrame(static_cast<float>(state.range(0)));
    // The count is that of the last frame, which holds for the whole run because the centre,
    // rotation and scale do not change between its frames.
    state.counters["squares"] = b.squares;
}
BENCHMARK(BM_PlainSquares)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// Google Benchmark builds these names from the function, its Arg and the suffix that UseRealTime
// adds. Changing any of those at the registrations means changing the strings here too.
const BenchRatio ratios[] = {
    {"The overhead map at 1 unit a pixel / its squares drawn whole in a plain loop", "BM_OverheadMap/1/real_time",
     "BM_PlainSquares/1/real_time", 1.5, BENCH_REAL_TIME},
    {"The overhead map at 4 units a pixel / its squares drawn whole in a plain loop", "BM_OverheadMap/4/real_time",
     "BM_PlainSquares/4/real_time", 1.5, BENCH_REAL_TIME},
    {"The overhead map at 16 units a pixel / its squares drawn whole in a plain loop", "BM_OverheadMap/16/real_time",
     "BM_PlainSquares/16/real_time", 1.5, BENCH_REAL_TIME},
};

}  // namespace

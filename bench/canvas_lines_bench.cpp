// The canvas's lines on a software rasteriser: a 1024x768 frame of 2,000
// canvas_DrawLineAlpha calls, half of them crossing the clip rectangle's
// edge from far outside, drawn through the canvas and the graphics layer on
// the GL executor as the program runs it headless, against the same lines
// clipped beforehand and drawn one draw each with plain GL. Printed: frames
// per second through the canvas over frames per second with plain GL
// (target at least 0.5), whether the two pictures agree, and the clip's
// nanoseconds per line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_layer.h"
#include "gfx/glib2/ghw.h"
#include "hud/canvas.h"
#include "platform/gfx8/gl/gl_reference.h"
#include "ratio_report.h"

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr uint32_t kLines = 2000;
constexpr uint32_t kClear = 0xFF102030;
constexpr int kTolerance = 2;  // per channel, between the two pictures

struct Line {
    int32_t x0, y0, x1, y1;
    uint32_t colour, alpha;
};

// Even lines lie inside the canvas; odd ones start inside and end far
// beyond one of its four edges.
std::vector<Line> Frame() {
    std::vector<Line> lines(kLines);
    uint32_t seed = 4711;
    auto next = [&](uint32_t n) { return static_cast<int32_t>(((seed = seed * 1664525u + 1013904223u) >> 8) % n); };
    for (uint32_t i = 0; i < kLines; ++i) {
        Line& l = lines[i];
        l.x0 = next(kWidth);
        l.y0 = next(kHeight);
        if (i % 2 == 0) {
            l.x1 = next(kWidth);
            l.y1 = next(kHeight);
        } else {
            const int32_t far = 2000 + next(100000);
            const int32_t along = next(3 * kWidth) - static_cast<int32_t>(kWidth);
            switch (i / 2 % 4) {
                case 0: l.x1 = -far, l.y1 = along; break;
                case 1: l.x1 = static_cast<int32_t>(kWidth) + far, l.y1 = along; break;
                case 2: l.x1 = along, l.y1 = -far; break;
                default: l.x1 = along, l.y1 = static_cast<int32_t>(kHeight) + far; break;
            }
        }
        l.colour = 0xFF000000u | static_cast<uint32_t>(next(0x1000000));
        l.alpha = 64 + static_cast<uint32_t>(next(192));
    }
    return lines;
}

// Process lifetime: the layer's window and device, the canvas, the
// plain-GL yardstick on its own context and what the first frames showed;
// all given back at exit.
struct Bench {
    BenchLayer gfx;
    bool ready = false, failed = false;
    std::string error;
    Canvas canvas{static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight)};
    std::vector<Line> lines;
    std::unique_ptr<gfx8::gl::GlReferenceLines> raw;
    std::vector<gfx8::gl::ReferenceVertex> rawVertices;
    std::vector<uint32_t> shown, plain;
    uint32_t shownWidth = 0, shownHeight = 0;

    ~Bench() { raw.reset(); }

    bool Open() {
        if (ready) return true;
        if (failed) return false;
        if (!gfx.Open("canvas_lines bench", kWidth, kHeight, kClear, &error)) {
            failed = true;
            return false;
        }
        canvas_ResetClip(&canvas);
        lines = Frame();
        for (Line l : lines) {
            if (!canvas_ClipLine(&canvas, &l.x0, &l.y0, &l.x1, &l.y1)) continue;
            const uint32_t c = (l.colour & 0xFFFFFFu) | l.alpha << 24;
            rawVertices.push_back({static_cast<float>(l.x0), static_cast<float>(l.y0), 0.0f, c, 0.0f, 0.0f});
            rawVertices.push_back({static_cast<float>(l.x1), static_cast<float>(l.y1), 0.0f, c, 0.0f, 0.0f});
        }
        raw = gfx8::gl::GlReferenceLines::Create(kWidth, kHeight, &error);
        if (!raw) {
            failed = true;
            return false;
        }
        LayerFrame();
        LayerFrame();
        gfx.exec->ReadFront(Ghw::GetDevice(), &shown, &shownWidth, &shownHeight);
        RawFrame();
        raw->ReadFront(&plain);
        ready = true;
        return true;
    }

    void LayerFrame() {
        gfx.BeginFrame();
        for (const Line& l : lines) canvas_DrawLineAlpha(&canvas, l.x0, l.y0, l.x1, l.y1, l.colour, l.alpha);
        gfx.EndFrame();
    }

    void RawFrame() { raw->DrawFrame(rawVertices.data(), static_cast<uint32_t>(rawVertices.size() / 2), kClear); }

    // The frame's lines through the clip alone.
    int32_t ClipAll() const {
        int32_t kept = 0;
        for (Line l : lines) kept += canvas_ClipLine(&canvas, &l.x0, &l.y0, &l.x1, &l.y1);
        return kept;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_CanvasFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) b.LayerFrame();
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CanvasFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGlFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) b.RawFrame();
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_RawGlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

const BenchRatio kFps("canvas line frames per second / plain GL frames per second", "BM_RawGlFrame/real_time",
                      "BM_CanvasFrame/real_time", 0.5, BENCH_REAL_TIME | BENCH_AT_LEAST);

// The clip's cost a line: the median of seven timed runs of 200 frames.
void PrintReport() {
    Bench& b = bench();
    if (!b.ready) return;
    bench_PrintPictureVerdict(b.shown, b.shownWidth, b.shownHeight, b.plain, kWidth, kHeight, kTolerance);
    std::vector<double> ns;
    int32_t kept = 0;
    for (int run = 0; run < 7; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < 200; ++f) kept += b.ClipAll();
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        ns.push_back(took.count() / (200.0 * kLines));
    }
    std::nth_element(ns.begin(), ns.begin() + 3, ns.end());
    std::printf("the clip: %.1f ns a line (%u of %u lines left to draw)\n", ns[3],
                static_cast<uint32_t>(kept / (7 * 200)), kLines);
    std::printf("renderer: %s\n", b.gfx.exec->Renderer());
}
const int kReport = (bench_AddReport(PrintReport), 0);

}  // namespace

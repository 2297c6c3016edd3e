// The idle menu's frame on the software rasteriser, headless: the back
// buffer cleared (colour, depth and stencil), an empty scene and Present,
// as the menu draws it at the game's display mode. Measured in processor
// seconds of the whole process per 100 frames, the rasteriser's own
// threads included, against the same frames with the present skipped.
// Every frame waits for GL, so what it asked for is done and counted.
// Printed: that ratio with the identity gamma ramp (target at most 2) and
// with the ramp of the game's default gamma; and, for a frame with
// something on it (a rectangle cleared over the clear), the ratios of the
// copy under the identity ramp and of the pass through the game's ramp.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <string>

#include "bench_device.h"
#include "ratio_report.h"

using namespace gfx8;

namespace {

constexpr uint32_t kWidth = 800, kHeight = 600, kFrames = 100;
constexpr float kGameGamma = 0.8f;

enum class Ramp { Identity, Game };

// The ramp the graphics layer sets for a gamma: level i to (i / 255)^gamma.
GammaRamp RampFor(float gamma) {
    GammaRamp r{};
    for (int i = 0; i < 256; ++i) {
        const double e = std::pow(i / 255.0, static_cast<double>(gamma)) * 65535.0;
        r.red[i] = r.green[i] = r.blue[i] = static_cast<uint16_t>(e >= 65535.0 ? 65535 : e);
    }
    return r;
}

// Process lifetime: the device, made once.
struct Bench {
    BenchDevice gl;
    Device* dev = nullptr;
    std::string error;

    bool Open() {
        if (dev) return true;
        // As the graphics layer asks for the game's full-screen mode.
        PresentParameters pp{};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = FMT_A8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = SWAPEFFECT_DISCARD;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = FMT_D24S8;
        pp.FullScreen_PresentationInterval = PRESENT_INTERVAL_IMMEDIATE;
        if (!bench_OpenDevice(&gl, pp, &error)) return false;
        dev = gl.dev;
        return true;
    }

    void Frame(bool present, bool rect) {
        dev->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        if (rect) {
            const ClearRect r{300, 250, 500, 350};
            dev->Clear(1, &r, CLEAR_TARGET, 0xFF406080u, 1.0f, 0);
        }
        dev->BeginScene();
        dev->EndScene();
        if (present) dev->Present(nullptr, nullptr, nullptr, nullptr);
        gl.exec->Finish();
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void IdleFrames(benchmark::State& state, bool present, Ramp ramp, bool rect = false) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const GammaRamp r = RampFor(ramp == Ramp::Game ? kGameGamma : 1.0f);
    b.dev->SetGammaRamp(SGR_NO_CALIBRATION, &r);
    b.Frame(present, rect);  // the first frame makes the GL objects
    for (auto _ : state) {
        const double start = ProcessSeconds();
        for (uint32_t i = 0; i < kFrames; ++i) b.Frame(present, rect);
        state.SetIterationTime(ProcessSeconds() - start);
    }
}

void IdleFramesPresented(benchmark::State& state) { IdleFrames(state, true, Ramp::Identity); }
void IdleFramesGammaPresented(benchmark::State& state) { IdleFrames(state, true, Ramp::Game); }
void IdleFramesPresentSkipped(benchmark::State& state) { IdleFrames(state, false, Ramp::Identity); }
void RectFramesPresented(benchmark::State& state) { IdleFrames(state, true, Ramp::Identity, true); }
void RectFramesGammaPresented(benchmark::State& state) { IdleFrames(state, true, Ramp::Game, true); }
void RectFramesPresentSkipped(benchmark::State& state) { IdleFrames(state, false, Ramp::Identity, true); }
BENCHMARK(IdleFramesPresented)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IdleFramesGammaPresented)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IdleFramesPresentSkipped)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RectFramesPresented)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RectFramesGammaPresented)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RectFramesPresentSkipped)->UseManualTime()->Unit(benchmark::kMillisecond);

const BenchRatio ratios[] = {
    {"idle frames presented / present skipped (processor seconds)", "IdleFramesPresented/manual_time",
     "IdleFramesPresentSkipped/manual_time", 2.0, BENCH_REAL_TIME},
    {"idle frames presented through the game's gamma / present skipped (processor seconds)",
     "IdleFramesGammaPresented/manual_time", "IdleFramesPresentSkipped/manual_time", 0.0, BENCH_REAL_TIME},
    {"frames with a rectangle presented / present skipped (processor seconds)",
     "RectFramesPresented/manual_time", "RectFramesPresentSkipped/manual_time", 0.0, BENCH_REAL_TIME},
    {"frames with a rectangle presented through the game's gamma / present skipped (processor seconds)",
     "RectFramesGammaPresented/manual_time", "RectFramesPresentSkipped/manual_time", 0.0, BENCH_REAL_TIME},
};

}  // namespace

// The sample mission's game step (the Game Loop's 16 ms step: its frame and
// its four 4 ms ticks), and that step with the frame drawn at 800x600,
// against the step of an empty world (the game started, no mission loaded);
// and the sample step's share of the 16 ms it stands for.
//
// The sample is loaded as the game enters its "Game Loop" with
// "/P sample01.rcf" (the same load the load benchmark times), which finds
// the local player from the demo's start record; the playback is closed
// after the load, so the steps run on no recorded input.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../mission_load/mission_session.h"
#include "../ratio_report.h"
#include "combat/combat.h"
#include "mission/mission.h"
#include "platform/gfx8/gl/gl_executor.h"
#include "platform/gfx8/gl/gl_host.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/replay.h"
#include "runtime/game/state_runner.h"

namespace {

// Process lifetime: whether the sample is loaded.
bool g_loaded = false;

void leaveSample();

void loadSample() {
    if (g_loaded) return;
    bench_LoadSample();
    replay_ClosePlayback();
    mission_EndStatus = kEndStatusRuns;
    g_loaded = true;
    static const int kLeftAtExit = (std::atexit(leaveSample), 0);
    (void)kLeftAtExit;
}

void leaveSample() {
    if (!g_loaded) return;
    bench_LeaveMission();
    g_loaded = false;
}

bool started(benchmark::State& state) {
    std::string error;
    if (bench_StartGame(&error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

// The Game Loop kept running: no mission end asked for, no next state (a
// closed playback asks for both).
void stayInMission() {
    mission_EndStatus = kEndStatusRuns;
    state_Next = nullptr;
}

// One game step as the state runner makes it; a step that would leave the
// mission is told to stay.
void gameStep() {
    if (gameloop_OnFrame() != 0) stayInMission();
    for (int tick = 0; tick < 4; ++tick) gameloop_OnTick();
}

void drawFrame() {
    game_LoopOnDraw();
    if (bench_Executor() == BenchExecutor::Egl) {
        if (gfx8::gl::GlExecutor* exec = gfx8::gl::gl_HostExecutor()) exec->Finish();
    }
}

void EmptyWorldStep(benchmark::State& state) {
    if (!started(state)) return;
    leaveSample();
    stayInMission();
    for (auto _ : state) gameStep();
}

// The game started and the sample loaded with its player; false with the
// run skipped.
bool sampleReady(benchmark::State& state) {
    if (!started(state)) return false;
    loadSample();
    stayInMission();
    if (player_LocalObject != nullptr) return true;
    state.SkipWithError("the sample's load found no local player");
    return false;
}

void SampleStep(benchmark::State& state) {
    if (!sampleReady(state)) return;
    for (auto _ : state) gameStep();
}

void SampleStepAndDraw(benchmark::State& state) {
    if (!sampleReady(state)) return;
    for (auto _ : state) {
        gameStep();
        drawFrame();
    }
}

// A thousandth of the 16 ms of game time one step stands for, as the time
// the step's share is taken against (per mille: a share of 1/16 is 62.5).
void FrameThousandth(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(16e-6);
}

BENCHMARK(FrameThousandth)->UseManualTime()->Iterations(1);
BENCHMARK(EmptyWorldStep)->UseRealTime();
BENCHMARK(SampleStep)->UseRealTime();
BENCHMARK(SampleStepAndDraw)->UseRealTime();

const bool kEgl = bench_Executor() == BenchExecutor::Egl;
const BenchRatio kStep(kEgl ? "sample step (EGL) / empty world's step" : "sample step (null) / empty world's step",
                       "SampleStep/real_time", "EmptyWorldStep/real_time", 0.0, BENCH_REAL_TIME);
const BenchRatio kDraw(kEgl ? "sample step and 800x600 draw (EGL) / empty world's step"
                            : "sample step and 800x600 draw (null) / empty world's step",
                       "SampleStepAndDraw/real_time", "EmptyWorldStep/real_time", 0.0, BENCH_REAL_TIME);
const BenchRatio kShare(kEgl ? "sample step's share of the 16 ms frame, per mille (EGL)"
                             : "sample step's share of the 16 ms frame, per mille (null)",
                        "SampleStep/real_time", "FrameThousandth/iterations:1/manual_time", 1000.0 / 16,
                        BENCH_REAL_TIME);

void runWithEgl() { bench_RunWithEgl(); }
const int kEglRun = (bench_AddReport(runWithEgl), 0);

}  // namespace

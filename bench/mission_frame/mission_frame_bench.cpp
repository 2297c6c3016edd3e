// The sample mission's game step (the Game Loop's 16 ms step: its frame and
// its four 4 ms ticks), and that step with the frame drawn at 800x600,
// against the step of an empty world (the game started, no mission loaded);
// and the sample step's share of the 16 ms it stands for.
//
// The mission start the game runs still loads only the weapons, so the
// bench loads the rest the step and the draw work on itself, through the
// loaders the mission start will call: the mission file (mission_LoadBms)
// and the terrain (polytrn_ReadTerrainFile, polytrn_LoadLevel and the
// terrain's device resources), and, until the player's set-up builds the
// local player, it takes the player's soldier the demo names as the local
// player object.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../mission_load/mission_session.h"
#include "../ratio_report.h"
#include "combat/combat.h"
#include "mission/demo.h"
#include "mission/mission.h"
#include "platform/gfx8/gl/gl_executor.h"
#include "platform/gfx8/gl/gl_host.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/replay.h"
#include "runtime/game/state_runner.h"
#include "terrain/polytrn_config.h"
#include "terrain/polytrn_life.h"
#include "world/bms.h"
#include "world/dcb.h"

namespace {

constexpr const char* kSampleMission = "sample01.bms";
constexpr const char* kSampleTerrain = "sample";
constexpr const char* kSampleDemo = "sample01.rcf";

// Process lifetime: whether the sample is loaded, and whether its mission
// file was.
bool g_loaded = false;
bool g_missionFileLoaded = false;
bool g_playerTaken = false;

void leaveSample();

void loadSample() {
    if (g_loaded) return;
    bench_LoadSample();
    g_missionFileLoaded = mission_LoadBms(kSampleMission, 0) != 0;
    polytrn_ReadTerrainFile(kSampleTerrain, kSampleTerrain, "");
    polytrn_LoadLevel(0, 0);
    polytrn_CreateRenderTargets();
    polytrn_CreateDeviceBuffers();
    for (int32_t step = 0; step <= 4; ++step) polytrn_CreateResources(step);
    polytrn_StartLevelScene();
    if (player_LocalObject == nullptr) {
        DemoHeader header{};
        if (demo_ReadHeaderInto(kSampleDemo, &header) != 0) {
            player_LocalObject = dcb_FindById(header.playerWords[0]);
            g_playerTaken = player_LocalObject != nullptr;
        }
    }
    replay_ClosePlayback();
    mission_EndStatus = kEndStatusRuns;
    g_loaded = true;
    static const int kLeftAtExit = (std::atexit(leaveSample), 0);
    (void)kLeftAtExit;
}

void leaveSample() {
    if (!g_loaded) return;
    polytrn_FreeTextures();
    polytrn_ReleaseDeviceBuffers();
    polytrn_ReleaseRenderTargets();
    bench_LeaveMission();
    if (g_playerTaken) player_LocalObject = nullptr;
    g_playerTaken = false;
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
    if (g_missionFileLoaded && player_LocalObject != nullptr) return true;
    state.SkipWithError("the sample's mission file or its player did not load");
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

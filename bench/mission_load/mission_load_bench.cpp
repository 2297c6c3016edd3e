// The sample mission's full load, as the game enters its "Game Loop" with
// "/P sample01.rcf", against reading the files that load reads once each
// (file_LoadFileEx over the file manager's load log of one load). Every
// load is released through the Game Loop's leave outside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../ratio_report.h"
#include "mission_session.h"
#include "runtime/file.h"
#include "runtime/mem.h"

namespace {

bool started(benchmark::State& state) {
    std::string error;
    if (bench_StartGame(&error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

void MissionLoad(benchmark::State& state) {
    if (!started(state)) return;
    for (auto _ : state) {
        bench_LoadSample();
        state.PauseTiming();
        bench_LeaveMission();
        state.ResumeTiming();
    }
}

void ReadFilesOnce(benchmark::State& state) {
    if (!started(state)) return;
    const std::vector<std::string>& files = bench_SampleFiles();
    if (files.empty()) {
        state.SkipWithError("the load read no file");
        return;
    }
    for (auto _ : state) {
        for (const std::string& name : files) {
            void* block = file_LoadFileEx(name.c_str());
            benchmark::DoNotOptimize(block);
            if (block != nullptr) mem_FreeMem(block);
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}

BENCHMARK(MissionLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadFilesOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

const BenchRatio kLoad(bench_Executor() == BenchExecutor::Egl
                           ? "sample load (EGL) / reading its files once"
                           : "sample load (null executor) / reading its files once",
                       "MissionLoad/real_time", "ReadFilesOnce/real_time", 10.0, BENCH_REAL_TIME);

void printFiles() {
    const std::vector<std::string>& files = bench_SampleFiles();
    std::printf("the load read %zu files:", files.size());
    for (const std::string& f : files) std::printf(" %s", f.c_str());
    std::printf("\n");
    bench_RunWithEgl();
}
const int kFiles = (bench_AddReport(printFiles), 0);

}  // namespace

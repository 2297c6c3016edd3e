// The game as the program runs it, for the mission benchmarks: headless in a
// copy of the sample game folder the build made, start-up as the program's
// entry and the game's main run it, the graphics layer on the null executor
// or, with KESTREL_BENCH_EXECUTOR=egl, on GL over EGL surfaceless (Mesa's
// software rasteriser); the sample mission loaded through the mission start
// the "Game Loop" runs and released through its leave.
#pragma once

#include <string>
#include <vector>

enum class BenchExecutor { Null, Egl };

// From the environment, fixed for the run.
BenchExecutor bench_Executor();
const char* bench_ExecutorName();  // "null", "EGL"

// Starts the game once; false with the reason in *error (no EGL device, say).
// It shuts down at exit, and the folder copy goes.
bool bench_StartGame(std::string* error);

// The sample's demo opened for playback as "/P sample01.rcf" leaves it, then
// the mission start of a first entry (Zeziza_Duzid(0)).
void bench_LoadSample();
// The "Game Loop"'s leave (Vavova_Vavar): the mission torn down.
void bench_LeaveMission();

// The files one sample load reads, as the file manager's load log ("/FRISK")
// lists them, in order, each once.
const std::vector<std::string>& bench_SampleFiles();

// In the null run, this program once more with the EGL executor and the same
// arguments, its output following this one's (a line says why not).
void bench_RunWithEgl();

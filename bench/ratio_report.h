// Benchmark programs print their results as ratios between two measured
// cases, so a change shows up the same on any machine. Every benchmark runs
// repeatedly (7 times unless --benchmark_repetitions says otherwise), and a
// ratio is that of the two cases' medians.
#pragma once

// How a ratio is taken: from the runs' wall-clock times (for work that other
// threads finish, such as a software rasteriser's), and whether a limit is a
// floor rather than a ceiling.
enum : unsigned { BENCH_REAL_TIME = 1, BENCH_AT_LEAST = 2 };

// Registers "label: numerator / denominator" to print after the run; a
// positive limit marks the ratio as a target (printed with its verdict): the
// ratio must stay under it, or with BENCH_AT_LEAST reach it.
void bench_AddRatio(const char* label, const char* numerator, const char* denominator, double limit = 0.0,
                    unsigned flags = 0);

// A line of its own to print after the ratios (a benchmark's counters, say).
void bench_AddReport(void (*print)());

struct BenchRatio {
    BenchRatio(const char* label, const char* numerator, const char* denominator, double limit = 0.0,
               unsigned flags = 0) {
        bench_AddRatio(label, numerator, denominator, limit, flags);
    }
};

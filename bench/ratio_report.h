// Benchmark programs print their results as ratios between two measured
// cases, so a change shows up the same on any machine.
#pragma once

// Registers "label: numerator / denominator" to print after the run; a
// positive limit marks the ratio as a target (printed with its verdict).
void bench_AddRatio(const char* label, const char* numerator, const char* denominator, double limit = 0.0);

struct BenchRatio {
    BenchRatio(const char* label, const char* numerator, const char* denominator, double limit = 0.0) {
        bench_AddRatio(label, numerator, denominator, limit);
    }
};

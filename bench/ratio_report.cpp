// The main of every benchmark program: runs the registered benchmarks and
// prints the registered ratios of their per-iteration times.
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Ratio {
    std::string label, numerator, denominator;
    double limit;
    unsigned flags;
};

std::vector<Ratio>& ratios() {
    static std::vector<Ratio> r;
    return r;
}

std::vector<void (*)()>& reports() {
    static std::vector<void (*)()> r;
    return r;
}

struct Times {
    double cpu, real;
};

// Without colour, so the ratio lines that follow the table stay plain text.
class CapturingReporter : public benchmark::ConsoleReporter {
public:
    CapturingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred)
                times[r.benchmark_name()] = {r.GetAdjustedCPUTime(), r.GetAdjustedRealTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Times> times;
};

}  // namespace

void bench_AddRatio(const char* label, const char* numerator, const char* denominator, double limit,
                    unsigned flags) {
    ratios().push_back({label, numerator, denominator, limit, flags});
}

void bench_AddReport(void (*print)()) { reports().push_back(print); }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int status = 0;
    for (const Ratio& r : ratios()) {
        auto n = reporter.times.find(r.numerator), d = reporter.times.find(r.denominator);
        if (n == reporter.times.end() || d == reporter.times.end()) continue;
        const bool real = r.flags & BENCH_REAL_TIME;
        const double num = real ? n->second.real : n->second.cpu, den = real ? d->second.real : d->second.cpu;
        if (den <= 0) continue;
        const double value = num / den;
        if (r.limit > 0) {
            const bool atLeast = r.flags & BENCH_AT_LEAST;
            const bool ok = atLeast ? value >= r.limit : value < r.limit;
            std::printf("ratio %s: %.3f (target %s %.3g: %s)\n", r.label.c_str(), value,
                        atLeast ? "at least" : "under", r.limit, ok ? "met" : "MISSED");
            if (!ok) status = 1;
        } else {
            std::printf("ratio %s: %.3f\n", r.label.c_str(), value);
        }
    }
    for (void (*print)() : reports()) print();
    benchmark::Shutdown();
    return status;
}

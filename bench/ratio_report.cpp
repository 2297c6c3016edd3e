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
};

std::vector<Ratio>& ratios() {
    static std::vector<Ratio> r;
    return r;
}

class CapturingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

void bench_AddRatio(const char* label, const char* numerator, const char* denominator, double limit) {
    ratios().push_back({label, numerator, denominator, limit});
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int status = 0;
    for (const Ratio& r : ratios()) {
        auto n = reporter.times.find(r.numerator), d = reporter.times.find(r.denominator);
        if (n == reporter.times.end() || d == reporter.times.end() || d->second <= 0) continue;
        const double value = n->second / d->second;
        if (r.limit > 0) {
            const bool ok = value < r.limit;
            std::printf("ratio %s: %.3f (target under %.3g: %s)\n", r.label.c_str(), value, r.limit,
                        ok ? "met" : "MISSED");
            if (!ok) status = 1;
        } else {
            std::printf("ratio %s: %.3f\n", r.label.c_str(), value);
        }
    }
    benchmark::Shutdown();
    return status;
}

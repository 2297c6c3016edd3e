// The main of every benchmark program: runs the registered benchmarks and
// prints the registered ratios of their per-iteration times, each time the
// median of repeated runs so that one disturbed run does not move a ratio.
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

// The runs of each benchmark are repeated, in a shuffled order so that a
// slow spell of the machine falls on the cases of a ratio alike, and only
// their statistics are shown. Flags given on the command line win.
constexpr const char* kDefaultFlags[] = {"--benchmark_repetitions=7",
                                         "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_display_aggregates_only=true"};

// Without colour, so the ratio lines that follow the table stay plain text.
// Keeps the median of each benchmark's repetitions, or its one run when it
// ran once.
class CapturingReporter : public benchmark::ConsoleReporter {
public:
    CapturingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const Times t{r.GetAdjustedCPUTime(), r.GetAdjustedRealTime()};
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.str()] = t;
            else if (r.run_type == Run::RT_Iteration)
                single[r.run_name.str()] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const Times* Find(const std::string& name) const {
        if (auto m = medians.find(name); m != medians.end()) return &m->second;
        if (auto s = single.find(name); s != single.end()) return &s->second;
        return nullptr;
    }

private:
    std::map<std::string, Times> medians, single;
};

}  // namespace

void bench_AddRatio(const char* label, const char* numerator, const char* denominator, double limit,
                    unsigned flags) {
    ratios().push_back({label, numerator, denominator, limit, flags});
}

void bench_AddReport(void (*print)()) { reports().push_back(print); }

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    for (const char* flag : kDefaultFlags) args.insert(args.begin() + 1, const_cast<char*>(flag));
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int status = 0;
    for (const Ratio& r : ratios()) {
        const Times *n = reporter.Find(r.numerator), *d = reporter.Find(r.denominator);
        if (!n || !d) continue;
        const bool real = r.flags & BENCH_REAL_TIME;
        const double num = real ? n->real : n->cpu, den = real ? d->real : d->cpu;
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

// Pack lookups at 10,000 entries against 100 (a binary search keeps the
// ratio small), and loose opens through the case-insensitive path against
// exact names once the folder's listing is cached. Both packs are asked for
// 100 names spread over the table, in a random order, as a mission asks for
// its few hundred files; the ratio then shows what the size of the table
// costs rather than how far the caches reach.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pffpack/pff_write.h"
#include "ratio_report.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/pff.h"
#include "runtime/sys.h"

namespace {

struct Packs {
    PffArchive* small = nullptr;
    PffArchive* large = nullptr;
    std::vector<std::string> smallNames, largeNames;
};

std::string g_folder;

void removeFolder() {
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
}

PffArchive* writePack(const char* path, uint32_t count, std::vector<std::string>* names) {
    std::vector<PffWriteEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        char name[20];
        std::snprintf(name, sizeof name, "ENTRY%05u.DAT", i);
        entries.push_back({name, {static_cast<uint8_t>(i)}});
        std::snprintf(name, sizeof name, "entry%05u.dat",
                      (i * 7919u) % count);  // asked in another case and order
        names->push_back(name);
    }
    if (!pffwrite_Pack(path, entries).empty()) std::abort();
    return pff_Open(path);
}

// The game folder, its heaps, packs and loose files, made once.
Packs& setup() {
    static Packs packs = [] {
        char folder[] = "/tmp/kestrel_bench_packs_XXXXXX";
        if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
        g_folder = folder;
        std::atexit(removeFolder);
        if (mem_InitGlobalHeaps(kSysMainHeapSize, kSysSysHeapSize, kSysTempHeapSize) != 0) std::abort();
        file_ResetHandles();
        Packs p;
        p.small = writePack("small.pff", 100, &p.smallNames);
        p.large = writePack("large.pff", 10000, &p.largeNames);
        if (!p.small || !p.large) std::abort();
        std::filesystem::create_directory("Data");
        for (int i = 0; i < 200; ++i) {
            const std::string name = "Data/File" + std::to_string(i) + ".def";
            if (std::FILE* f = std::fopen(name.c_str(), "wb")) std::fclose(f);
        }
        return p;
    }();
    return packs;
}

void lookups(benchmark::State& state, PffArchive* pack, const std::vector<std::string>& names) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pff_Exists(names[i].c_str(), pack));
        if (++i == names.size()) i = 0;
    }
}

void PackLookup100(benchmark::State& state) { lookups(state, setup().small, setup().smallNames); }
BENCHMARK(PackLookup100);

void PackLookup10000(benchmark::State& state) { lookups(state, setup().large, setup().largeNames); }
BENCHMARK(PackLookup10000);

void looseOpens(benchmark::State& state, const char* name) {
    setup();
    for (auto _ : state) {
        if (file_OpenEx(name) == -1) state.SkipWithError("not found");
        file_Close();
    }
}

void LooseOpenExact(benchmark::State& state) { looseOpens(state, "Data/File123.def"); }
BENCHMARK(LooseOpenExact);

void LooseOpenCaseless(benchmark::State& state) { looseOpens(state, "DATA\\FILE123.DEF"); }
BENCHMARK(LooseOpenCaseless);

const BenchRatio ratios[] = {
    {"pack lookup at 10,000 entries / at 100 entries", "PackLookup10000", "PackLookup100", 3.0},
    {"case-insensitive loose open / exact loose open", "LooseOpenCaseless", "LooseOpenExact", 2.0},
};

}  // namespace

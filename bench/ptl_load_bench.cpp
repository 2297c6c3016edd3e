// Particle definitions and texture pages. Loading 2,000 definitions (with
// their curve tables and effects) into a manager, against the section
// reader alone reading the same text: what turning sections into
// definitions, the duplicate test and the frame textures cost over the
// parse. Then the pages of 300 textures of sides 16 to 256 in three blend
// modes: how full the pages are, and the time per texture.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "mkimage/tga_write.h"
#include "mkptl/ptl_text.h"
#include "particles/ptl_load.h"
#include "particles/ptl_manager.h"
#include "ratio_report.h"
#include "runtime/defparse.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/sys.h"

namespace {

// DefinitionText must yield exactly this many sections: 4 tables, 1,800 particles and 196 effects.
// Both definition benchmarks compare their result with it.
constexpr int kDefinitions = 2000;
constexpr int kTextures = 300;

// 1,800 particle definitions over 50 textures and 4 curve tables, 196
// effects of up to 9 members each.
const std::string& DefinitionText() {
    // Built on the first call and kept. The benchmarks fetch it before their loops, so generating
    // the text is not timed.
    static const std::string text = [] {
        std::vector<PtlTextSection> s;
        for (int t = 0; t < 4; ++t) {
            PtlTextSection table{"tabledef", {}};
            table.Set("id", "curve" + std::to_string(t));
            for (int line = 1; line <= 32; ++line)
                table.Set("tl" + std::to_string(line), "1, 2, 3, 4, 5, 6, 7, 8");
            s.push_back(table);
        }
        // The remainders vary the cases: particle 7 gets texture7.tga, curve3 inverted for alpha,
        // curve0 for scale, a rate of 4 and NEVERAGE.
        for (int i = 0; i < 1800; ++i)
            s.push_back(ptltext_Particle("particle_" + std::to_string(i))
                            .Set("graphic1", "texture" + std::to_string(i % 50) + ".tga, additive")
                            .Set("alpha_func", "curve" + std::to_string(i % 4) + (i % 3 ? " invert" : ""))
                            .Set("scale_func", "curve" + std::to_string((i + 1) % 4))
                            .Set("emit_rate", 4.0 + i % 7)
                            .Set("age", 1.5)
                            .Set("speed", 12.0)
                            .Set("spread", 30.0)
                            .Set("flags", i % 5 ? "NEVERAGE" : "FOCALWIND")
                            .Color("color1", i & 255, 128, 64));
        // 1804 is the tables plus the particles. Effect 10 has 10 % 9 + 1 = 2 members, particle_90
        // and particle_91; the highest index reached is 195 * 9 + 6 = 1761, so each member names a
        // defined particle.
        for (int e = 0; e < kDefinitions - 1804; ++e) {
            std::string members;
            for (int m = 0; m <= e % 9; ++m)
                members += (m ? ", particle_" : "particle_") + std::to_string((e * 9 + m) % 1800);
            s.push_back(ptltext_Effect("Effect_" + std::to_string(e), members));
        }
        return ptltext_Write(s);
    }();
    return text;
}

void setup() {
    static const bool ready = [] {
        char folder[] = "/tmp/kestrel_bench_ptl_XXXXXX";
        if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
        // Static, because the exit handler captures nothing. It is constructed before the handler
        // is registered, so it is destroyed only after the handler has run.
        static std::string made = folder;
        std::atexit([] { std::filesystem::remove_all(made); });
        if (mem_InitGlobalHeaps(kSysMainHeapSize, kSysSysHeapSize, kSysTempHeapSize) != 0) std::abort();
        file_ResetHandles();
        std::filesystem::create_directory("tga");
        // Sides 16 ... 256 from a fixed seed; one blend mode in three.
        uint32_t seed = 12345;
        for (int i = 0; i < kTextures; ++i) {
            // Unsigned wrap-around makes the sequence the same on each run. The first step gives
            // 3554416254, whose shifted values leave remainders 1 and 3, so t0.tga is 32 by 128.
            seed = seed * 1103515245u + 12345u;
            const uint32_t w = 16u << ((seed >> 16) % 5), h = 16u << ((seed >> 8) % 5);
            if (!tga_WriteFile("tga/t" + std::to_string(i) + ".tga", w, h,
                               std::vector<uint32_t>(w * h, 0xFF808080u)))
                std::abort();
        }
        return true;
    }();
    (void)ready;
}

void DefinitionsIntoAManager(benchmark::State& state) {
    setup();
    const std::string& text = DefinitionText();
    for (auto _ : state) {
        // A fresh manager each time, since a second load into the same one would meet its own
        // names as duplicates. Its destruction is timed too.
        ParticleManager manager;
        particle_ManagerLoadBuffer(&manager, text.data(), text.size(), "bench.ptl");
        // A run marked with an error is passed over by CapturingReporter, so a load that loses
        // definitions gives no ratio.
        if (ptl_ListCount(&manager.particleDefs) + ptl_ListCount(&manager.effectDefs) +
                ptl_ListCount(&manager.tableDefs) !=
            kDefinitions)
            state.SkipWithError("not every definition kept");
        particle_ManagerDestroy(&manager);
    }
}
// The reporter reads times adjusted to this unit, so both sides of a ratio must use the same one.
BENCHMARK(DefinitionsIntoAManager)->Unit(benchmark::kMillisecond);

void SectionsReadAlone(benchmark::State& state) {
    setup();
    const std::string& text = DefinitionText();
    for (auto _ : state) {
        // The stream's copy of the text is part of the measured time.
        std::istringstream in(text);
        std::vector<DefSection> sections;
        defparse_ReadSections(sections, in);
        if (sections.size() != kDefinitions) state.SkipWithError("not every section read");
        benchmark::DoNotOptimize(sections.data());
    }
}
BENCHMARK(SectionsReadAlone)->Unit(benchmark::kMillisecond);

// Carried from PagesOf300Textures to PrintPages, which runs after all benchmarks; both stay zero
// if a filter leaves that benchmark out.
double g_fill = 0.0;
size_t g_pages = 0;

void PagesOf300Textures(benchmark::State& state) {
    setup();
    ParticleManager manager;
    // Set before the textures are acquired, because they are asked for by bare name. Each blend
    // mode gets 100 of them, and only the page building is timed.
    particle_ManagerSetTextureFolder(&manager, "tga/");
    for (int i = 0; i < kTextures; ++i)
        particle_ManagerAcquireTexture(&manager, ("t" + std::to_string(i) + ".tga").c_str(),
                                       static_cast<uint32_t>(i % 3));
    for (auto _ : state) particle_ManagerBuildPages(&manager);
    // Inverted, the rate becomes seconds per texture: a 3 ms build over 300 textures is 10
    // microseconds.
    state.counters["us_per_texture"] =
        benchmark::Counter(static_cast<double>(kTextures),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    double used = 0.0;
    // Only textures that got a page count as used area. This must be read before the manager is
    // destroyed.
    for (const ParticleTexture* t : ptl_ListValues<ParticleTexture>(&manager.textures))
        if (t->page) used += static_cast<double>(t->width) * t->height;
    g_pages = static_cast<size_t>(ptl_ListCount(&manager.pages));
    g_fill = g_pages ? used / (static_cast<double>(g_pages) * kPtlPageSide * kPtlPageSide) : 0.0;
    particle_ManagerDestroy(&manager);
}
BENCHMARK(PagesOf300Textures)->Unit(benchmark::kMillisecond);

// The verdict is only printed; unlike a missed ratio, it does not change the exit status.
void PrintPages() {
    std::printf("texture pages of %d textures: %zu pages, filled %.2f (target at least 0.7): %s\n", kTextures,
                g_pages, g_fill, g_fill >= 0.7 ? "met" : "MISSED");
}
const int kReport = (bench_AddReport(PrintPages), 0);

// The names must match the registered benchmarks exactly, or main drops the ratio without a
// message.
const BenchRatio ratios[] = {
    {"2,000 definitions into a manager / the section reader alone", "DefinitionsIntoAManager",
     "SectionsReadAlone", 3.0},
};

}  // namespace

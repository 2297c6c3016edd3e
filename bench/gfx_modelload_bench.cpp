// Model loading through the model manager on the device core's null
// executor: 200 .3DI models of 2,000 vertices each (written with mk3di's
// writer into a pack, each with a 64x64 TGA texture of its own) read,
// their texture records loaded and their buffers built, against reading
// the same files' bytes with file_LoadFileEx alone (target at most 3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_packed.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/model_manager.h"
#include "gfx/model_textures.h"
#include "mk3di/model_write.h"
#include "pffpack/pff_write.h"
#include "ratio_report.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/mem.h"

namespace {

constexpr uint32_t kModels = 200;
constexpr uint32_t kVertices = 2000;
constexpr uint32_t kSide = 64;

using Bytes = std::vector<uint8_t>;

Bytes tgaOf(uint32_t i) {
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSide, 0, kSide, 0, 32, 0};
    for (uint32_t p = 0; p < kSide * kSide; ++p)
        for (uint32_t shift = 0; shift < 32; shift += 8) b.push_back(static_cast<uint8_t>((p * 2654435761u + i) >> shift));
    return b;
}

// Two segments of two groups each, a material of its own texture, the
// collision model and attach points a prop has.
std::string descriptionOf(uint32_t i) {
    const std::string n = std::to_string(1000 + i).substr(1);
    return "kind M\nvertices " + std::to_string(kVertices) +
           " colour=0xFF808080\nattach TARGET\nattach LOOK\ntexture 1 m" + n +
           ".tga fallback=8,8\ncollision parts=2 volumes=4 planes=8\n"
           "rmodel\nmaterial textures=1,1,1 source=2,1\nmaterial source=1,1\n"
           "segment\ngroup material=0 count=1500\ngroup material=1 count=600 translucent\n"
           "segment\ngroup material=0 count=1200 first=1000\ngroup material=1 count=300 first=1000\n"
           "matrices 2\n";
}

// Process lifetime: the game folder, the heaps, the layer's window and
// device, and the files' names; all given back at exit.
struct Bench {
    BenchPacked env;
    std::vector<std::string> models, files;
    std::string error;

    ~Bench() { gpm_UnloadAll(); }

    bool Fail(const char* why) {
        error = why;
        return false;
    }

    bool Open() {
        if (!env.OpenFolder("modelload", &error)) return false;
        // The register names resolve against the game's registers.
        game_InstallGfxGame();
        std::vector<PffWriteEntry> entries;
        for (uint32_t i = 0; i < kModels; ++i) {
            const std::string n = std::to_string(1000 + i).substr(1);
            Bytes model;
            if (!modelwrite_Build(descriptionOf(i), &model).empty()) return Fail("a model cannot be written");
            entries.push_back({"m" + n + ".3DI", model});
            entries.push_back({"m" + n + ".tga", tgaOf(i)});
            models.push_back("m" + n);
            files.push_back("m" + n + ".3DI");
            files.push_back("m" + n + ".tga");
        }
        return env.OpenPack("models.pff", entries, &error) && env.OpenDevice("gfx_modelload bench", &error);
    }

    // A mission's model load: every model read, its texture records'
    // textures loaded as its materials ask for them, the buffers built.
    bool LoadAll() {
        gpm_Init(0);
        for (const std::string& name : models) {
            ModelHandle h = gpm_LoadModel(name.c_str(), nullptr);
            if (h == nullptr) return false;
            ModelRecord* r = gpm_RecordOf(h);
            for (int32_t t = 0; t < r->textureRecordCount; ++t)
                if (gpm_LoadTextureRecord(&r->textureRecords[t], 0, 0) == nullptr) return false;
        }
        gpm_ReloadTextures();
        return gpm_BuildVertexBuffers() == 0;
    }
};

Bench* bench() {
    static Bench* b = [] {
        Bench* made = new Bench;
        if (!made->Open()) std::fprintf(stderr, "gfx_modelload: %s\n", made->error.c_str());
        std::atexit([] { delete bench(); });
        return made;
    }();
    return b;
}

bool ready(benchmark::State& state) {
    if (bench()->error.empty()) return true;
    state.SkipWithError(bench()->error.c_str());
    return false;
}

void LoadModels(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        if (!bench()->LoadAll()) state.SkipWithError("a model did not load");
        state.PauseTiming();
        gpm_FreeTextures();
        gpm_UnloadAll();
        GTexture::DestroyAll();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadModels)->Unit(benchmark::kMillisecond);

void ReadFileBytes(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        for (const std::string& f : bench()->files) {
            void* bytes = file_LoadFileEx(f.c_str());
            if (bytes == nullptr) state.SkipWithError("a file did not read");
            benchmark::DoNotOptimize(bytes);
            mem_FreeMem(bytes);
        }
    }
}
BENCHMARK(ReadFileBytes)->Unit(benchmark::kMillisecond);

const BenchRatio ratios[] = {
    {"200 models loaded, textured and built / their files' bytes read alone", "LoadModels", "ReadFileBytes", 3.0},
};

}  // namespace

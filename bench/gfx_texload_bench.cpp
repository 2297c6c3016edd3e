// Texture loading by name from a pack, through the graphics layer on the
// device core's null executor (the core keeps every level in memory and
// does the conversions and mip filtering itself, so what is measured is the
// loaders' and the layer's own work, not a driver's). 200 textures of
// 256x256: TGAs, PCXs each with a PCX alpha file, DXT1 ".dds" files with
// their mip levels asked for by their TGA names, and one bump map. Printed:
// loading all of them against reading the same files' bytes with
// file_LoadFileEx alone (target at most 4), and 10,000 requests of textures
// already loaded against as many GTexture::FindByName of their keys (target
// at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_packed.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/texload.h"
#include "mkdds/dds_write.h"
#include "pffpack/pff_write.h"
#include "ratio_report.h"
#include "runtime/file.h"
#include "runtime/mem.h"

namespace {

constexpr uint32_t kSide = 256;
constexpr uint32_t kTextures = 200;
constexpr uint32_t kCachedRequests = 10000;

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A picture of its own for texture i, with the runs and gradients of
// painted textures.
uint32_t texelOf(uint32_t i, uint32_t x, uint32_t y) {
    const uint32_t r = (x / 4 + i * 7) & 0xFF, g = (y / 2 + i) & 0xFF, b = ((x ^ y) / 8 * 16) & 0xFF;
    const uint32_t a = 0xFF - ((x * y / 64) & 0x7F);
    return a << 24 | r << 16 | g << 8 | b;
}

// 32 bits, stored bottom row first.
Bytes tgaOf(uint32_t i) {
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, kSide);
    put16(b, kSide);
    b.push_back(32);
    b.push_back(0);
    for (uint32_t y = kSide; y-- > 0;)
        for (uint32_t x = 0; x < kSide; ++x)
            for (uint32_t shift = 0; shift < 32; shift += 8)
                b.push_back(static_cast<uint8_t>(texelOf(i, x, y) >> shift));
    return b;
}

// A 256-colour PCX of index(x, y), run-length coded as the format has it.
template <typename Index>
Bytes pcxOf(Index index) {
    Bytes b(128, 0);
    b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8;
    b[8] = static_cast<uint8_t>(kSide - 1), b[9] = static_cast<uint8_t>((kSide - 1) >> 8);
    b[10] = b[8], b[11] = b[9];
    b[65] = 1;
    b[66] = static_cast<uint8_t>(kSide), b[67] = static_cast<uint8_t>(kSide >> 8);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide;) {
            const uint8_t v = index(x, y);
            uint32_t run = 1;
            while (x + run < kSide && run < 63 && index(x + run, y) == v) ++run;
            if (run > 1 || (v & 0xC0) == 0xC0) b.push_back(static_cast<uint8_t>(0xC0 | run));
            b.push_back(v);
            x += run;
        }
    }
    b.push_back(12);
    for (uint32_t c = 0; c < 256; ++c) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(255 - c));
        b.push_back(static_cast<uint8_t>(c / 2));
    }
    return b;
}

Bytes ddsOf(uint32_t i) {
    DdsImage top{kSide, kSide, std::vector<uint32_t>(size_t{kSide} * kSide)};
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) top.texels[size_t{y} * kSide + x] = texelOf(i, x, y);
    Bytes file;
    if (!dds_Write(top, gfx8::FMT_DXT1, 0, &file).empty()) std::abort();
    return file;
}

// One texture of the set: how it is asked for, the files that load reads
// and its cache key.
enum class Kind { Tga, PcxWithAlpha, Dds, Bump };
struct Request {
    Kind kind;
    std::string name, alpha;
    std::vector<std::string> files;
    std::string key;
};

// Texture i of the set, its files added to the pack's entries.
Request requestOf(uint32_t i, std::vector<PffWriteEntry>* entries) {
    const std::string number = std::to_string(1000 + i).substr(1);
    const auto add = [entries](const std::string& name, Bytes bytes) {
        entries->push_back({name, std::move(bytes)});
        return name;
    };
    if (i + 1 == kTextures) {
        const std::string name = "tex\\bump.tga";
        return {Kind::Bump, name, "", {add(name, tgaOf(i))}, name + ":B:1"};
    }
    if (i % 3 == 0) {
        const std::string name = "tex\\rock" + number + ".tga";
        return {Kind::Tga, name, "", {add(name, tgaOf(i))}, name + ":1"};
    }
    if (i % 3 == 1) {
        const std::string name = "tex\\wall" + number + ".pcx", alpha = "tex\\wall" + number + "a.pcx";
        const Bytes colour =
            pcxOf([i](uint32_t x, uint32_t y) { return static_cast<uint8_t>(x / 4 + y + i); });
        const Bytes grey =
            pcxOf([](uint32_t x, uint32_t y) { return static_cast<uint8_t>(x < kSide / 2 ? 255 : y); });
        return {Kind::PcxWithAlpha,
                name,
                alpha,
                {add(name, colour), add(alpha, grey)},
                name + "/" + alpha + ":1"};
    }
    // Asked for by its TGA name; the pack holds only the ".dds".
    const std::string name = "tex\\metal" + number;
    return {Kind::Dds, name + ".tga", "", {add(name + ".dds", ddsOf(i))}, name + ".tga:1"};
}

GTexture* load(const Request& r) {
    switch (r.kind) {
        case Kind::Tga:
        case Kind::Dds:
            return tex_LoadByName(r.name.c_str(), 0, 0);
        case Kind::PcxWithAlpha:
            return tex_LoadColorAlpha(r.name.c_str(), r.alpha.c_str(), 0, 0);
        case Kind::Bump:
            return tex_LoadBumpMap(r.name.c_str(), 0, 0, 2.0f);
    }
    return nullptr;
}

// Process lifetime: the game folder with its pack, the heaps, the layer's
// window and device, and the requests; all given back at exit.
struct Bench {
    BenchPacked env;
    std::vector<Request> requests;
    std::string error;

    bool Open() {
        if (!env.OpenFolder("texload", &error)) return false;
        std::vector<PffWriteEntry> entries;
        for (uint32_t i = 0; i < kTextures; ++i) requests.push_back(requestOf(i, &entries));
        return env.OpenPack("textures.pff", entries, &error) && env.OpenDevice("gfx_texload bench", &error);
    }

    bool LoadAll() {
        for (const Request& r : requests)
            if (load(r) == nullptr) return false;
        return true;
    }
    // Every texture loaded, each found by the key the loader gave it.
    bool LoadAllByKey() {
        if (!LoadAll()) return false;
        for (const Request& r : requests)
            if (GTexture::FindByName(r.key.c_str()) != load(r)) return false;
        return true;
    }
};

Bench* bench() {
    static Bench* b = [] {
        Bench* made = new Bench;
        if (!made->Open()) std::fprintf(stderr, "gfx_texload: %s\n", made->error.c_str());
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

void LoadTextures(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        if (!bench()->LoadAll()) state.SkipWithError("a texture did not load");
        state.PauseTiming();
        GTexture::DestroyAll();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadTextures)->Unit(benchmark::kMillisecond);

void ReadFileBytes(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        for (const Request& r : bench()->requests) {
            for (const std::string& f : r.files) {
                void* bytes = file_LoadFileEx(f.c_str());
                if (bytes == nullptr) state.SkipWithError("a file did not read");
                benchmark::DoNotOptimize(bytes);
                mem_FreeMem(bytes);
            }
        }
    }
}
BENCHMARK(ReadFileBytes)->Unit(benchmark::kMillisecond);

// kCachedRequests asks of the loaded set, round the set.
template <typename Ask>
void askLoaded(benchmark::State& state, Ask ask) {
    if (!ready(state)) return;
    if (!bench()->LoadAllByKey()) state.SkipWithError("a texture did not load under its key");
    const std::vector<Request>& requests = bench()->requests;
    for (auto _ : state)
        for (uint32_t i = 0; i < kCachedRequests; ++i) benchmark::DoNotOptimize(ask(requests[i % kTextures]));
    GTexture::DestroyAll();
}

void CachedRequests(benchmark::State& state) {
    askLoaded(state, [](const Request& r) { return load(r); });
}
BENCHMARK(CachedRequests);

void FindByName(benchmark::State& state) {
    askLoaded(state, [](const Request& r) { return GTexture::FindByName(r.key.c_str()); });
}
BENCHMARK(FindByName);

const BenchRatio ratios[] = {
    {"200 textures loaded by name / their files' bytes read alone", "LoadTextures", "ReadFileBytes", 4.0},
    {"cached request by name / GTexture::FindByName of its key", "CachedRequests", "FindByName", 1.5},
};

}  // namespace

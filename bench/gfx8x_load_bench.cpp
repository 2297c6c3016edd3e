// Texture loads from image files in memory on the null executor, each
// against a copy of the same file's bytes; and a one-level DXT1 gaining its
// chain against the encoder alone, which does most of that work.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "mkdds/dds_write.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/core/profile.h"
#include "platform/gfx8/gfx8.h"
#include "platform/gfx8/x/gfx8x.h"
#include "ratio_report.h"

using namespace gfx8;

namespace {

constexpr uint32_t kSide = 512;

DdsImage image() {
    DdsImage p;
    p.width = p.height = kSide;
    p.texels.resize(size_t(kSide) * kSide);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            p.texels[size_t(y) * kSide + x] =
                0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF);
    return p;
}

std::vector<uint8_t> dds(Format f, uint32_t levels) {
    std::vector<uint8_t> out;
    dds_Write(image(), f, levels, &out);
    return out;
}

void put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Uncompressed, top row first, 32 bits.
std::vector<uint8_t> tga() {
    std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put(b, kSide, 2);
    put(b, kSide, 2);
    b.push_back(32);
    b.push_back(0x28);
    for (uint32_t t : image().texels) put(b, t, 4);
    return b;
}

// 24 bits, bottom row first (rows of 512 texels need no padding).
std::vector<uint8_t> bmp() {
    const uint32_t rows = kSide * kSide * 3;
    std::vector<uint8_t> b = {'B', 'M'};
    put(b, 54 + rows, 4);
    put(b, 0, 4);
    put(b, 54, 4);
    put(b, 40, 4);
    put(b, kSide, 4);
    put(b, kSide, 4);
    put(b, 1, 2);
    put(b, 24, 2);
    put(b, 0, 4);
    put(b, rows, 4);
    for (int i = 0; i < 4; ++i) put(b, 0, 4);
    const DdsImage p = image();
    for (uint32_t y = kSide; y-- > 0;)
        for (uint32_t x = 0; x < kSide; ++x) put(b, p.texels[size_t(y) * kSide + x], 3);
    return b;
}

// Process lifetime: the device every load makes its textures on.
struct LoadDevice {
    Root* root = nullptr;
    Device* dev = nullptr;
};
LoadDevice loadDevice;

Device* device() {
    if (!loadDevice.dev) {
        // As in bench/gfx8: without the allocator's trimming the large
        // buffers of each load do not cost page faults at every run.
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        // Released textures are freed, not kept to catch a later use: millions
        // of loads would otherwise hold their records.
        Profile profile = gfx8_DefaultProfile();
        profile.strict = false;
        gfx8_SetProfileRecord(profile);
        static int window;
        loadDevice.root = gfx8_Create(SDK_VERSION);
        PresentParameters pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 48;
        pp.BackBufferFormat = FMT_X8R8G8B8;
        pp.SwapEffect = SWAPEFFECT_COPY;
        pp.hDeviceWindow = &window;
        pp.Windowed = 1;
        if (loadDevice.root)
            loadDevice.root->CreateDevice(0, DEVTYPE_HAL, &window, CREATE_MIXED_VERTEXPROCESSING, &pp,
                                          &loadDevice.dev);
    }
    return loadDevice.dev;
}

void load(benchmark::State& state, const std::vector<uint8_t>& file) {
    Device* d = device();
    if (!d) {
        state.SkipWithError("no device on the null executor");
        return;
    }
    for (auto _ : state) {
        Texture* t = nullptr;
        if (gfx8x_CreateTextureFromFileInMemoryEx(d, file.data(), uint32_t(file.size()), X_DEFAULT, X_DEFAULT,
                                                  X_DEFAULT, 0, FMT_UNKNOWN, POOL_MANAGED, X_DEFAULT,
                                                  X_DEFAULT, 0, nullptr, nullptr, &t) != OK) {
            state.SkipWithError("the load failed");
            return;
        }
        t->Release();
    }
}

void copy(benchmark::State& state, const std::vector<uint8_t>& file) {
    std::vector<uint8_t> out(file.size());
    for (auto _ : state) {
        std::memcpy(out.data(), file.data(), file.size());
        benchmark::DoNotOptimize(out.data());
    }
}

const std::vector<uint8_t> kDxt1Chain = dds(FMT_DXT1, 0);
const std::vector<uint8_t> kDxt1Top = dds(FMT_DXT1, 1);
const std::vector<uint8_t> kArgbChain = dds(FMT_A8R8G8B8, 0);
const std::vector<uint8_t> kTga = tga();
const std::vector<uint8_t> kBmp = bmp();

void LoadDxt1Chain(benchmark::State& s) { load(s, kDxt1Chain); }
BENCHMARK(LoadDxt1Chain);
void CopyDxt1Chain(benchmark::State& s) { copy(s, kDxt1Chain); }
BENCHMARK(CopyDxt1Chain);
void LoadArgbChain(benchmark::State& s) { load(s, kArgbChain); }
BENCHMARK(LoadArgbChain);
void CopyArgbChain(benchmark::State& s) { copy(s, kArgbChain); }
BENCHMARK(CopyArgbChain);
void LoadTga32(benchmark::State& s) { load(s, kTga); }
BENCHMARK(LoadTga32);
void CopyTga32(benchmark::State& s) { copy(s, kTga); }
BENCHMARK(CopyTga32);
void LoadBmp24(benchmark::State& s) { load(s, kBmp); }
BENCHMARK(LoadBmp24);
void CopyBmp24(benchmark::State& s) { copy(s, kBmp); }
BENCHMARK(CopyBmp24);
void LoadDxt1GainingItsChain(benchmark::State& s) { load(s, kDxt1Top); }
BENCHMARK(LoadDxt1GainingItsChain);

// The encoder over the same top level, as bench/gfx8_dxt measures it.
void EncodeDxt1(benchmark::State& state) {
    const DdsImage p = image();
    std::vector<uint8_t> out(fmt_LevelSize(FMT_DXT1, kSide, kSide));
    for (auto _ : state) {
        fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(p.texels.data()), kSide * 4, FMT_DXT1,
                        out.data(), fmt_Pitch(FMT_DXT1, kSide), kSide, kSide);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(EncodeDxt1);

const BenchRatio ratios[] = {
    {"512x512 DXT1 DDS with its chain, kept as stored / copy of the file", "LoadDxt1Chain", "CopyDxt1Chain",
     5.0},
    {"512x512 A8R8G8B8 DDS with its chain, kept as stored / copy of the file", "LoadArgbChain",
     "CopyArgbChain", 5.0},
    {"512x512 32-bit TGA / copy of the file", "LoadTga32", "CopyTga32"},
    {"512x512 24-bit BMP / copy of the file", "LoadBmp24", "CopyBmp24"},
    {"512x512 one-level DXT1 gaining its chain / DXT1 encode of the top level", "LoadDxt1GainingItsChain",
     "EncodeDxt1"},
};

}  // namespace

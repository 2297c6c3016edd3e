// The DXT codec, which the GL executor runs at every upload of a DXT level
// and the texture loaders run to fill missing mip levels, against a plain
// copy of the decoded bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx8/core/format.h"
#include "ratio_report.h"

using namespace gfx8;

namespace {

// At 256 both coordinates fit in eight bits, so image() can shift y into green without spilling
// into red; a larger side would break that.
constexpr uint32_t kSide = 256;

// Red follows x, green y and blue their exclusive or, under full alpha: x = 3, y = 5 gives
// 0xFF030506.
std::vector<uint32_t> image() {
    std::vector<uint32_t> p(kSide * kSide);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            p[y * kSide + x] = 0xFF000000u | (x << 16) | (y << 8) | ((x ^ y) & 0xFF);
    return p;
}

// Runs the same converter the loops below time, but decode() calls it before its loop, so the
// encoding never counts as decode time.
std::vector<uint8_t> encoded(Format f) {
    const std::vector<uint32_t> src = image();
    std::vector<uint8_t> out(fmt_LevelSize(f, kSide, kSide));
    fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(src.data()), kSide * 4, f, out.data(),
                    fmt_Pitch(f, kSide), kSide, kSide);
    return out;
}

void decode(benchmark::State& state, Format f) {
    const std::vector<uint8_t> blocks = encoded(f);
    // One output buffer serves all iterations, which keeps its allocation out of the measurement.
    std::vector<uint32_t> out(kSide * kSide);
    for (auto _ : state) {
        fmt_ConvertRect(f, blocks.data(), fmt_Pitch(f, kSide), FMT_A8R8G8B8,
                        reinterpret_cast<uint8_t*>(out.data()), kSide * 4, kSide, kSide);
        benchmark::DoNotOptimize(out.data());
    }
}

void DecodeDxt1(benchmark::State& state) { decode(state, FMT_DXT1); }
BENCHMARK(DecodeDxt1);
void DecodeDxt5(benchmark::State& state) { decode(state, FMT_DXT5); }
BENCHMARK(DecodeDxt5);

void EncodeDxt5(benchmark::State& state) {
    const std::vector<uint32_t> src = image();
    std::vector<uint8_t> out(fmt_LevelSize(FMT_DXT5, kSide, kSide));
    for (auto _ : state) {
        fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(src.data()), kSide * 4, FMT_DXT5,
                        out.data(), fmt_Pitch(FMT_DXT5, kSide), kSide, kSide);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(EncodeDxt5);

void CopyDecoded(benchmark::State& state) {
    const std::vector<uint32_t> src = image();
    std::vector<uint32_t> out(src.size());
    for (auto _ : state) {
        // 256 * 256 * 4 = 262,144 bytes, as many as one decode writes, so the two times compare
        // directly.
        std::memcpy(out.data(), src.data(), src.size() * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(CopyDecoded);

// The strings must match the registered benchmark names. The first one's time is divided by the
// second's; the encoder is set against the decoder, not the copy.
const BenchRatio ratios[] = {
    {"DXT1 decode / copy of the decoded level", "DecodeDxt1", "CopyDecoded"},
    {"DXT5 decode / copy of the decoded level", "DecodeDxt5", "CopyDecoded"},
    {"DXT5 encode / DXT5 decode", "EncodeDxt5", "DecodeDxt5"},
};

}  // namespace

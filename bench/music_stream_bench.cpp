// The music stream's steps against a plain decode: a 20-block ADPCM segment
// streamed step by step (each block read from the bank file, decoded into
// the stream slots and queued on channels 1 and 2), against a plain scalar
// IMA ADPCM decode of the same blocks from memory, and against a memcpy of
// the decoded bytes. A counting allocator shows that 1,000 stream steps
// after loading allocate nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_alloc.h"
#include "mksbf/sbf_write.h"
#include "ratio_report.h"
#include "runtime/mem.h"
#include "runtime/sys.h"
#include "sound/audio.h"
#include "sound/ima_adpcm.h"
#include "sound/mixer.h"
#include "sound/music_local.h"

namespace {

constexpr uint32_t kBlocks = 20;

// The bank on disk, its bytes in memory, and the music open on it.
struct Setup {
    std::vector<uint8_t> bank;
    std::string folder;
    Setup() {
        mem_InitGlobalHeaps(0x400000, kSysSysHeapSize, kSysTempHeapSize);
        char path[] = "/tmp/bench_music_XXXXXX";
        if (mkdtemp(path) == nullptr || chdir(path) != 0) std::abort();
        folder = path;
        sbfwrite_Form("ramp", &bank, nullptr);
        std::ofstream("ramp.SBF", std::ios::binary)
            .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
        // A script of no routine: the benchmark picks the segment.
        const uint8_t script[28] = {'S', 'C', 'R', '0', 0, 0, 0, 0, 0, 0, 0, 0, 28, 0,
                                    0,   0,   0,   0,   0, 0, 28, 0, 0, 0, 28, 0, 0, 0};
        std::ofstream("idle.BIN", std::ios::binary).write(reinterpret_cast<const char*>(script), sizeof script);
        sound_Reset();
        audio_Init();
        if (!music_Open("ramp.SBF", "idle.BIN", "kuvmusic")) std::abort();
    }
    ~Setup() {
        sound_Reset();
        std::filesystem::remove_all(folder);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// The segment from its start, one block a step, the queue emptied after each.
void streamSegment() {
    music_PlaySegment(0);
    for (uint32_t b = 0; b < kBlocks; ++b) {
        music_StreamStep();
        audio_StopMusicChannels();
    }
}

void StreamSteps(benchmark::State& state) {
    setup();
    for (auto _ : state) streamSegment();
}
BENCHMARK(StreamSteps);

// The plain decoder: both channels of four 1024-byte stereo blocks a
// block, code by code through the sound code's own decoding step.
void plainBlock(const uint8_t* block, int16_t* out0, int16_t* out1) {
    for (uint32_t sub = 0; sub < 4; ++sub, block += 1024) {
        int16_t* out[2] = {out0 + sub * 1017, out1 + sub * 1017};
        for (uint32_t c = 0; c < 2; ++c) {
            const uint8_t* h = block + 4 * c;
            AdpcmState state{static_cast<int16_t>(h[0] | h[1] << 8), h[2] > 88 ? 88 : h[2]};
            int16_t* o = out[c];
            *o++ = static_cast<int16_t>(state.sample);
            for (uint32_t g = 0; g < 127; ++g) {
                const uint8_t* codes = block + 8 + 8 * g + 4 * c;
                for (uint32_t b = 0; b < 4; ++b) {
                    *o++ = adpcm_DecodeCode(&state, codes[b] & 15);
                    *o++ = adpcm_DecodeCode(&state, codes[b] >> 4);
                }
            }
        }
    }
}

void PlainDecode(benchmark::State& state) {
    const std::vector<uint8_t>& bank = setup().bank;
    std::vector<int16_t> left(4068), right(4068);
    for (auto _ : state) {
        for (uint32_t b = 0; b < kBlocks; ++b) {
            plainBlock(bank.data() + 24 + b * 4096, left.data(), right.data());
            benchmark::DoNotOptimize(left.data());
            benchmark::DoNotOptimize(right.data());
        }
    }
}
BENCHMARK(PlainDecode);

void MemcpyDecoded(benchmark::State& state) {
    std::vector<int16_t> from(2 * 4068), to(2 * 4068);
    for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<int16_t>(i * 7);
    for (auto _ : state) {
        for (uint32_t b = 0; b < kBlocks; ++b) {
            std::memcpy(to.data(), from.data(), from.size() * sizeof(int16_t));
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(MemcpyDecoded);

const BenchRatio kRatio("20 ADPCM blocks: stream steps / a plain scalar decode", "StreamSteps", "PlainDecode", 1.3);
const BenchRatio kCopy("20 ADPCM blocks: stream steps / memcpy of the decoded bytes", "StreamSteps",
                       "MemcpyDecoded");

void PrintAllocations() {
    setup();
    uint32_t blocks, total, gaps;
    mem_GetStats(&blocks, &total, &gaps);
    const uint64_t news = bench_Allocations();
    for (int round = 0; round < 50; ++round) streamSegment();  // 1,000 steps
    uint32_t blocksAfter, totalAfter;
    mem_GetStats(&blocksAfter, &totalAfter, &gaps);
    std::printf("allocations in 1000 stream steps: %llu (C++ heap), %d (game heap blocks)\n",
                static_cast<unsigned long long>(bench_Allocations() - news),
                static_cast<int>(blocksAfter) - static_cast<int>(blocks));
}
const int kReport = (bench_AddReport(PrintAllocations), 0);

}  // namespace

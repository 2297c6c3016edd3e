// The mixer's frames against the least a mixer must do: 24 voices (8- and
// 16-bit, at mixed rates) mixed for one second of output, against a plain
// loop that adds, frame by frame, one ready-made sample of each voice times
// one gain per output word, saturating.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ratio_report.h"
#include "sound/audio.h"
#include "sound/mixer.h"

namespace {

constexpr uint32_t kVoices = 24;
constexpr uint32_t kRate = 22050;
constexpr uint32_t kTickFrames = 728;  // a 33 ms top-up: 2912 bytes of stereo
constexpr uint32_t kSampleLength = 200000;

// Owns the sample images for the whole process, since mixer_Start hands out raw pointers into
// them.
struct Voices {
    std::vector<std::unique_ptr<uint8_t[]>> images;
    // Each voice's samples at the output rate, for the plain loop.
    std::vector<std::vector<int16_t>> plain;

    Voices() {
        static const uint32_t kRates[] = {11025, 22050, 32000, 44100};
        uint32_t seed = 12345;
        for (uint32_t v = 0; v < kVoices; ++v) {
            // Width and rate go together: even voices are 16-bit at 11025 or 32000, odd ones 8-bit
            // at 22050 or 44100, six voices to each rate.
            const bool sixteen = v % 2 == 0;
            const uint32_t size = sixteen ? 2 : 1;
            // Four samples beyond h.length are allocated and filled with noise like the rest.
            const size_t bytes = sizeof(Aud1Sample) + (kSampleLength + 4) * size;
            images.emplace_back(new uint8_t[bytes]());
            uint8_t* image = images.back().get();
            Aud1Sample h{};
            std::memcpy(h.magic, "AUD1", 4);
            h.length = kSampleLength;
            const uint32_t rate = kRates[v % 4];
            // Fixed point with 44100 as 1 << 29, so 22050 gives 1 << 28. The shift needs 64 bits:
            // 11025 << 29 does not fit in 32.
            h.rateFactor = static_cast<uint32_t>((uint64_t{rate} << 29) / 44100);
            h.is16Bit = sixteen ? 1 : 0;
            std::memcpy(image, &h, sizeof h);
            for (size_t i = 0; i < kSampleLength + 4; ++i) {
                seed = seed * 1664525u + 1013904223u;
                // The upper half is taken because the low bits of such a generator repeat after
                // short periods. The fixed seed makes the data the same in each run.
                const int16_t x = static_cast<int16_t>(seed >> 16);
                if (sixteen) {
                    std::memcpy(image + 16 + 2 * i, &x, 2);
                } else {
                    image[16 + i] = static_cast<uint8_t>(x >> 8);
                }
            }
            // One sample per output frame of the second, so the index done + f in PlainSecond
            // stays below 22050.
            plain.emplace_back(kRate);
            for (int16_t& x : plain.back()) {
                seed = seed * 1664525u + 1013904223u;
                x = static_cast<int16_t>(seed >> 16);
            }
        }
    }
};

Voices& voices() {
    static Voices v;
    return v;
}

// Clears the sound state before starting the 24 voices, so the benchmark and the tick report begin
// alike. c * 11 reaches 253 at most and fits its uint8_t.
void mixer_Start() {
    sound_Reset();
    mixer_ResetGlobals();
    audio_SetMixFormat(4);
    audio_Init();
    Voices& v = voices();
    for (uint32_t c = 0; c < kVoices; ++c) {
        audio_PlayLoop(reinterpret_cast<const Aud1Sample*>(v.images[c].get()), static_cast<uint8_t>(c * 11),
                       200, 60, 0x10000 + c * 0x400, c);
    }
}

void MixerSecond(benchmark::State& state) {
    // Called once, outside the timing; the voices run on from one iteration to the next.
    mixer_Start();
    std::vector<uint8_t> out(kTickFrames * 4);
    for (auto _ : state) {
        // 22050 frames make 30 full blocks of 728 and a last one of 210, or 840 bytes.
        for (uint32_t done = 0; done < kRate; done += kTickFrames) {
            audio_MixBlock(out.data(), std::min(kTickFrames, kRate - done) * 4);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(MixerSecond);

inline int16_t sat16(int32_t x) { return static_cast<int16_t>(std::clamp(x, -32768, 32767)); }

void PlainSecond(benchmark::State& state) {
    Voices& v = voices();
    int16_t gains[kVoices][2];
    for (uint32_t c = 0; c < kVoices; ++c) {
        gains[c][0] = static_cast<int16_t>(9000 + c * 300);
        // The sum wraps in uint32_t and the cast brings the sign back: voice 0 gets -9000, voice
        // 18 gets 0 and voice 23 gets 2500.
        gains[c][1] = static_cast<int16_t>(-9000 + c * 500);
    }
    std::vector<int16_t> out(kTickFrames * 2);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kRate; done += kTickFrames) {
            const uint32_t frames = std::min(kTickFrames, kRate - done);
            for (uint32_t f = 0; f < frames; ++f) {
                int16_t left = 0, right = 0;
                for (uint32_t c = 0; c < kVoices; ++c) {
                    const int32_t x = v.plain[c][done + f];
                    // A gain counts in 65536ths: 32767 at 9000 adds 4499. Clamping after each
                    // voice makes the order matter: 32000 + 2000 - 1000 ends at 31767, while one
                    // clamp at the end would give 32767.
                    left = sat16(left + ((x * gains[c][0]) >> 16));
                    right = sat16(right + ((x * gains[c][1]) >> 16));
                }
                out[2 * f] = left;
                out[2 * f + 1] = right;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(PlainSecond);

const BenchRatio kRatio("24 voices, a second of stereo: the mixer / a plain saturating sum", "MixerSecond",
                        "PlainSecond", 3.0);

// The fill of one timer tick against the tick itself.
void PrintTickShare() {
    mixer_Start();
    std::vector<uint8_t> out(kTickFrames * 4);
    std::vector<double> times;
    for (int i = 0; i < 101; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        audio_MixBlock(out.data(), kTickFrames * 4);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // With 101 timings, index 50 is the median, so a few disturbed fills do not move the figure.
    std::nth_element(times.begin(), times.begin() + 50, times.end());
    mixer_ResetGlobals();
    // The share is taken of 0.033 s: a fill of 1 ms prints as 3.03%.
    std::printf("a 24-voice fill of %u frames: %.3f ms, %.2f%% of a 33 ms tick\n", kTickFrames,
                times[50] * 1e3, times[50] / 0.033 * 100.0);
    sound_Reset();
}
// The comma expression registers the report while statics are initialised, before main runs.
const int kReport = (bench_AddReport(PrintTickShare), 0);

}  // namespace

// Samples made in code for the mixer's tests: a header, mono data and the
// guard of the first four samples, each image on its own 64-byte line so
// that no two share a handle's identity.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "sound/audio.h"
#include "sound/mixer.h"

struct SampleDeleter {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t{64}); }
};

class TestSample {
public:
    // values are 16-bit samples, or 8-bit ones when bits is 8.
    TestSample(const std::vector<int32_t>& values, uint32_t rateHz, uint32_t bits = 16,
               uint8_t gainShift = 0) {
        const uint32_t size = bits == 8 ? 1 : 2;
        const size_t bytes = sizeof(Aud1Sample) + (values.size() + 4) * size;
        image_.reset(new (std::align_val_t{64}) uint8_t[bytes]());
        Aud1Sample h{};
        std::memcpy(h.magic, "AUD1", 4);
        h.length = static_cast<uint32_t>(values.size());
        h.rateFactor = static_cast<uint32_t>((uint64_t{rateHz} * (1u << 29) + 22050) / 44100);
        h.gainShift = gainShift;
        h.is16Bit = bits == 8 ? 0 : 1;
        std::memcpy(image_.get(), &h, sizeof h);
        uint8_t* data = image_.get() + sizeof(Aud1Sample);
        for (size_t i = 0; i < values.size() + 4; ++i) {
            const int32_t v = i < values.size()
                                  ? values[i]
                                  : (values.empty() ? 0 : values[(i - values.size()) % values.size()]);
            if (size == 1) {
                data[i] = static_cast<uint8_t>(static_cast<int8_t>(v));
            } else {
                const int16_t w = static_cast<int16_t>(v);
                std::memcpy(data + 2 * i, &w, 2);
            }
        }
    }
    const Aud1Sample* get() const { return reinterpret_cast<const Aud1Sample*>(image_.get()); }
    Aud1Sample* header() { return reinterpret_cast<Aud1Sample*>(image_.get()); }

private:
    std::unique_ptr<uint8_t[], SampleDeleter> image_;
};

// n samples of one value.
inline std::vector<int32_t> sample_Constant(size_t n, int32_t value) {
    return std::vector<int32_t>(n, value);
}

// The sound words and the whole mixer as at program start.
inline void sound_ResetAll() { sound_Reset(); }

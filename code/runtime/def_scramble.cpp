// The scrambling of definition files: a keystream over the bytes, which are
// reversed as well.
#include <algorithm>
#include <cstdint>

#include "runtime/defread.h"
#include "runtime/keys.h"

namespace {

void applyKeystream(uint8_t* p, int32_t length, uint32_t seed) {
    uint32_t state = seed;
    for (int32_t i = 0; i < length; ++i) {
        state = keys_DefStreamStep(state);
        p[i] ^= static_cast<uint8_t>(state);
    }
}

}  // namespace

void data_Unscramble(void* buffer, int32_t length, uint32_t seed) {
    if (!buffer || length <= 0) return;
    auto* p = static_cast<uint8_t*>(buffer);
    std::reverse(p, p + length);
    applyKeystream(p, length, seed);
}

void data_Scramble(void* buffer, int32_t length, uint32_t seed) {
    if (!buffer || length <= 0) return;
    auto* p = static_cast<uint8_t*>(buffer);
    applyKeystream(p, length, seed);
    std::reverse(p, p + length);
}

// The bank module's words shared by every bank: the trigger flag word and
// the random state.
#include "sound/sndtrig_local.h"

namespace {

constexpr uint32_t kStartFlags = 6;
constexpr uint32_t kStartRandom = 0x2B0749C1;

uint32_t rotl(uint32_t x, int n) { return x << n | x >> (32 - n); }

// Process lifetime; sndtrig_Reset puts them back.
uint32_t randomState = kStartRandom;

}  // namespace

uint32_t sndtrig_TriggerFlags = kStartFlags;

void sndtrig_Reset() {
    sndtrig_TriggerFlags = kStartFlags;
    randomState = kStartRandom;
}

uint32_t sndtrig_Random() {
    randomState = rotl(rotl(randomState, 11) + randomState, 3);
    return randomState & 255;
}

uint32_t sndtrig_SetFlags(uint32_t word) {
    const uint32_t previous = sndtrig_TriggerFlags;
    sndtrig_TriggerFlags = word;
    return previous;
}

// The bank module's words shared by every bank: the trigger flag word and
// the random states (the banks' and the music script's).
#include "sound/sndtrig_game.h"
#include "sound/sndtrig_local.h"

namespace {

constexpr uint32_t kStartFlags = 6;
constexpr uint32_t kStartRandom = 0x2B0749C1;
constexpr uint32_t kStartScriptRandom = 0xBABEFACE;

uint32_t rotl(uint32_t x, int n) { return x << n | x >> (32 - n); }

// Process lifetime; sndtrig_Reset puts them back.
uint32_t randomState = kStartRandom;
uint32_t scriptRandomState = kStartScriptRandom;

}  // namespace

uint32_t sndtrig_TriggerFlags = kStartFlags;

void sndtrig_Reset() {
    sndtrig_TriggerFlags = kStartFlags;
    randomState = kStartRandom;
    scriptRandomState = kStartScriptRandom;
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

int32_t sndtrig_GGRnd(int32_t a, int32_t b) {
    scriptRandomState = rotl(rotl(scriptRandomState, 11) + scriptRandomState, 2);
    const uint32_t n = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1;
    if (n == 0) return a;
    return static_cast<int32_t>(static_cast<uint32_t>(a) + (scriptRandomState & 0xFFFF) % n);
}

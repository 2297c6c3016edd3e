// The sound words that the program and the timer thread read.
#include "sound/audio.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/sndtrig.h"

// Process lifetime.
std::atomic<int32_t> audio_On{0};
int32_t audio_OutputMode = 0;
void (*sound_ResetMixer)() = nullptr;

// Mission lifetime: the game sound set's entries the world plays.
uint32_t sound_PartBreakEntry = 0;

void sound_Reset() {
    sound_PartBreakEntry = 0;
    audio_On.store(0, std::memory_order_relaxed);
    audio_OutputMode = 0;
    audio_ResetOutput();
    sndtrig_Reset();
    if (sound_ResetMixer != nullptr) sound_ResetMixer();
}

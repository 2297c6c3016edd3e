// The sound words that the program and the timer thread read.
#include "sound/audio.h"
#include "sound/mixer.h"
#include "sound/music_local.h"
#include "sound/output.h"
#include "sound/sndtrig.h"
#include "sound/sndtrig_game.h"
#include "sound/sound_emit.h"
#include "sound/sound_radio.h"

// Process lifetime.
std::atomic<int32_t> audio_On{0};
int32_t audio_OutputMode = 0;
void (*sound_ResetMixer)() = nullptr;
void (*sound_ResetMusic)() = nullptr;

// Mission lifetime: the game sound set's entries the world plays.
const SoundEntry* sound_PartBreakEntry = nullptr;
const SoundEntry* sound_MapOpenEntry = nullptr;
const SoundEntry* sound_MapCloseEntry = nullptr;

void sound_Reset() {
    sound_PartBreakEntry = nullptr;
    sound_MapOpenEntry = nullptr;
    sound_MapCloseEntry = nullptr;
    audio_On.store(0, std::memory_order_relaxed);
    audio_OutputMode = 0;
    audio_ResetOutput();
    sndtrig_Reset();
    sound_ResetGameLayer();
    sound_ResetEmitterState();
    sound_ResetRadio();
    if (sound_ResetMusic != nullptr) sound_ResetMusic();
    if (sound_ResetMixer != nullptr) sound_ResetMixer();
}

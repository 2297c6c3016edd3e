// Silent sound and music until the mixer exists: the output is on between
// audio_Init and audio_Shutdown, and the mixer writes silence.
#include "sound/audio.h"
#include "sound/mixer.h"
#include "sound/output.h"

void audio_Init() { audio_On.store(1, std::memory_order_release); }
void audio_Shutdown() { audio_On.store(0, std::memory_order_release); }
void music_Update() {}
void audio_StopAll() {}
void music_Close() {}
void sound_ResetEmitterVolume() {}
void sound_ClearEmitters() {}
void sound_StopAndUnload() {}
void sound_StopAndUnloadOnExit() {}
void sound_UpdateEmitters(uint32_t) {}
void sound_TickDelayed() {}
void sound_Play2D(uint32_t) {}
void sound_StopAllClearVoices() {}

static std::atomic<uint32_t> s_mixFrameBytes{4};
void audio_MixerInit() { audio_SetOutputFormat(); }
void audio_SetMixFormat(uint32_t bytesPerFrame) { s_mixFrameBytes.store(bytesPerFrame); }
uint32_t audio_MixBlock(uint8_t* out, uint32_t bytes) {
    const uint32_t frameBytes = s_mixFrameBytes.load();
    const uint32_t written = bytes / frameBytes * frameBytes;
    for (uint32_t i = 0; i < written; ++i) out[i] = 0;
    return written;
}

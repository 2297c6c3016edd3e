// Silent sound and music until the mixer exists: the output is on between
// audio_Init and audio_Shutdown, and a fill has nothing to mix.
#include "sound/audio.h"

void audio_Init() { audio_On.store(1, std::memory_order_release); }
void audio_Shutdown() { audio_On.store(0, std::memory_order_release); }
void audio_DSoundTimerFill() {}
void audio_RestoreOutput() {}
void audio_SuspendOutput() {}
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

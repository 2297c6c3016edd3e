// Silent sound output and music until they exist: the output never opens,
// and a fill has nothing to mix.
#include "sound/audio.h"
#include "sound/output.h"

void audio_SetOutputFormat() {}
void audio_DSoundOpen() {}
void audio_DSoundClose() {}
void audio_DSoundTimerFill() {}
void audio_RestoreOutput() {}
void audio_SuspendOutput() {}
void music_Update() {}
void music_Close() {}
void sound_ResetEmitterVolume() {}
void sound_ClearEmitters() {}
void sound_StopAndUnload() {}
void sound_StopAndUnloadOnExit() {}
void sound_UpdateEmitters(uint32_t) {}
void sound_TickDelayed() {}
void sound_Play2D(uint32_t) {}
void sound_StopAllClearVoices() {}

// Silent game sound until it exists.
#include "sound/audio.h"

void sound_ResetEmitterVolume() {}
void sound_ClearEmitters() {}
void sound_StopAndUnload() {}
void sound_StopAndUnloadOnExit() {}
void sound_UpdateEmitters(uint32_t) {}
void sound_TickDelayed() {}
void sound_Play2D(uint32_t) {}
void sound_StopAllClearVoices() {}

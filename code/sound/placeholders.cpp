// Silent music and game sound until they exist.
#include "sound/audio.h"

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
void sound_PlayAtObject(uint32_t, const FixVec*, DCB*) {}

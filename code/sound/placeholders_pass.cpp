// Until the sound emitters exist no object sounds.
#include "sound/audio.h"

void sound_StartEmitter(DCB*, uint32_t, const FixVec*, int32_t, int32_t, int32_t, int32_t, const FixVec*) {}

// The emitters' words.
#include <cstring>

#include "sound/sound_emit.h"

// Mission lifetime.
SoundEmitter sound_Emitters[kSoundEmitters];
SoundEmitterVoice sound_EmitterVoices[kSoundEmitterVoices];
uint32_t sound_EmitterLastUpdate = 0;
// Process lifetime.
uint32_t sound_EmitterScale = 255;

// Zeroed bytes mean free records and voices. No channel is stopped here; sound_ClearEmitters does
// that, and needs the handles this wipes.
void sound_ResetEmitterState() {
    std::memset(sound_Emitters, 0, sizeof(sound_Emitters));
    std::memset(sound_EmitterVoices, 0, sizeof(sound_EmitterVoices));
    sound_EmitterLastUpdate = 0;
    sound_EmitterScale = 255;
}

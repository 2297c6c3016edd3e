// The steps of a bank play, for its tests: the voices an entry makes,
// worked out without starting them, and the shared random draw.
#pragma once

#include "sound/sndtrig.h"

struct SoundVoice {
    const Aud1Sample* sample;  // null: its record could not be loaded
    uint32_t rate;
    uint8_t volume;
    uint8_t effect;
    uint8_t azimuth;
};

// The voices of one play of entry in layer order (0..8); each pick moves
// its layer's cursor and rotation and draws from the random state.
uint32_t sndtrig_CollectVoices(SoundEntry* entry, const SoundParams* params, SoundBank* bank,
                               SoundVoice voices[kSoundMaxLayers]);
// The trigger flag word sndtrig_SetFlags sets.
extern uint32_t sndtrig_TriggerFlags;
// One step of the shared state; its low byte.
uint32_t sndtrig_Random();
// Loads a data record's sample once, tagged with the bank's memory id;
// it stays 0 when it cannot be loaded.
void sndtrig_LoadDataSample(SoundBank* bank, SoundData* data);

// Starting a bank entry's voices on the mixer's one-shot channels.
#include "sound/sndtrig_local.h"

// Plays the voices sndtrig_CollectVoices works out, in layer order, and returns how many were
// handed to the mixer. The first voice without a sample ends the loop, so later layers stay
// silent. sndtrig_PlayByName leaves a null entry to the check here.
int32_t sndtrig_PlayEntry(SoundEntry* entry, const SoundParams* params, SoundBank* bank) {
    if (!entry || !params || !bank) return 0;
    SoundVoice voices[kSoundMaxLayers];
    const uint32_t count = sndtrig_CollectVoices(entry, params, bank, voices);
    int32_t started = 0;
    for (uint32_t i = 0; i < count && voices[i].sample; ++i, ++started)
        audio_Play(voices[i].sample, voices[i].azimuth, voices[i].volume, voices[i].effect, voices[i].rate);
    return started;
}

int32_t sndtrig_PlayByName(const char* name, const SoundParams* params, SoundBank* bank) {
    if (!name || !bank || bank->entryCount == 0) return 0;
    return sndtrig_PlayEntry(sndtrig_FindEntry(name, bank), params, bank);
}

// The audio service: the program's face of the mixer, each operation one
// mixer operation with the handle test where a handle is given.
#include "sound/audio.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/reverb.h"

void audio_Init() {
    audio_MixerInit();
    audio_On.store(1, std::memory_order_release);
}

void audio_Shutdown() {
    audio_DSoundClose();
    audio_On.store(0, std::memory_order_release);
}

void audio_StopAll() { mixer_StopAll(); }

VoiceHandle audio_Play(const Aud1Sample* sample, uint8_t azimuth, uint8_t volume, uint8_t effect,
                       uint32_t rate) {
    return mixer_Play(sample, azimuth, volume, effect, rate);
}

VoiceHandle audio_PlayOnChannel(uint32_t channel, const Aud1Sample* sample, uint8_t azimuth, uint8_t volume,
                                uint8_t effect, uint32_t rate) {
    return mixer_PlayOnChannel(channel, sample, azimuth, volume, effect, rate);
}

VoiceHandle audio_PlayLoop(const Aud1Sample* sample, uint8_t azimuth, uint8_t volume, uint8_t effect,
                           uint32_t rate, uint32_t channel) {
    return mixer_PlayLoop(sample, azimuth, volume, effect, rate, channel);
}

VoiceHandle audio_UpdateChannel(VoiceHandle handle, uint8_t azimuth, uint8_t volume, uint8_t effect,
                                uint32_t rate) {
    return mixer_UpdateVoice(handle, azimuth, volume, effect, rate);
}

VoiceHandle audio_StopChannel(VoiceHandle handle) { return mixer_StopVoice(handle); }

VoiceHandle audio_CheckHandle(VoiceHandle handle) { return mixer_CheckHandle(handle); }

void audio_SetReverbPreset(uint32_t preset) {
    // Out of range would index past the presets: the preset stays.
    if (preset < kReverbPresets) audio_SetReverbPresetNumber(preset);
}

void audio_SetMusicVolume(uint32_t volume) {
    audio_SetStreamVolume(static_cast<uint8_t>(volume > 255 ? 255 : volume));
}

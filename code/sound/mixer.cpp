// The mixer's channels and every change the game thread makes to them.
#include "sound/mixer.h"

#include <cstring>

#include "runtime/core_hooks.h"
#include "sound/mixer_local.h"
#include "sound/output.h"

// Turns play, queue, update and stop requests into channel state that the mix can step through:
// gains, step, position and end pointer are worked out when a sample starts or a voice is updated,
// not per frame. Starts pass through mixer_StartSample, which the mix also calls when a sample
// ends. A channel whose sample is mixer_SilentSample is idle. A handle ties a channel to its
// sample, so a later stop or update does nothing once the channel plays something else. The mutex
// is not recursive, so the helpers here expect mixer.lock to be held and do not take it
// themselves.
MixerState mixer;

namespace {

// Ten zero 8-bit samples at 2756.25 Hz: a channel playing it is idle.
struct SilentImage {
    Aud1Sample header;
    // Six zeros more than the length of 10, because the mix's taps may read up to index 3 past the
    // end.
    int8_t samples[16];
};
const SilentImage kSilent = {{{'A', 'U', 'D', '1'}, 10, 1u << 25, 0, 0, 0, 0}, {}};

// Rate 0x100 times the silent sample's factor 1 << 25, shifted down by 32, is 2, and (2 + 4) >> 3
// makes the step 0. An idle channel therefore stays at its start and never reaches its end. Volume
// 0 also makes it a first choice for mixer_Play.
constexpr MixParams kStopParams = {0x100, 0, 0, 0, 0};
constexpr uint32_t kFirstOneShotChannel = 10;

// A handle keeps bits 6 to 31 of the sample's address beside the channel.
uint32_t mixer_Identity(const Aud1Sample* sample) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sample)) & ~uint32_t{63};
}

// The channel fits in the six cleared bits: a sample at 0x12345680 on channel 5 gives 0x12345685.
// Starting the same sample again on the same channel gives the same handle.
VoiceHandle mixer_Handle(uint32_t channel, const Aud1Sample* sample) {
    return mixer_Identity(sample) | channel;
}

// Squared level: 0..255 to 0..32766.
int32_t mixer_Squared(uint8_t level) {
    // Level 128 gives 16448 here and 8256 after squaring, about a quarter of the 32766 that 255
    // gives.
    const int32_t v = (level * 257) >> 1;
    return 2 * ((v * v) >> 16);
}

// Needs ch.sample, ch.params and mixer.pan already set. Gains 0 to 3 feed the direct words and 4
// to 7 the send words; the effect level reaches only the last two.
void mixer_SetGains(MixChannel& ch) {
    const int8_t* pan = mixer.pan[ch.params.azimuth];
    const int32_t direct = mixer_Squared(ch.params.volume);
    const int32_t copy = mixer_Squared(ch.params.volumeCopy);
    const int32_t send = mixer_Squared(ch.params.effect);
    const int32_t level[8] = {direct, direct, direct, copy, direct, direct, send, send};
    // A shift of 32 or more on an int is undefined, hence the cap.
    const uint32_t shift = ch.sample->gainShift < 31 ? ch.sample->gainShift : 31;
    for (int32_t c = 0; c < 8; ++c) {
        // The pan byte repeated in both halves of a signed word.
        const int16_t column =
            static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(pan[c]) * 257u));
        const int32_t gain = (level[c] * column) >> 16;
        ch.gains[c] = static_cast<int16_t>(mix_Sat(gain * 2) >> shift);
    }
}

// The step is rounded to the nearest 1/512 sample. Rate 0x10000 with factor 0x10000000 scales to
// 4096 and gives 512, one source sample per output frame.
void mixer_SetStep(MixChannel& ch) {
    const uint64_t scaled = (uint64_t{ch.params.rate} * ch.sample->rateFactor) >> 32;
    ch.step = static_cast<uint32_t>((scaled + 4) >> 3);
    ch.spacing = ch.step / 2 > 256 ? ch.step / 2 : 256;
}

void mixer_CheckStart(uint32_t channel, const Aud1Sample* sample) {
    if (channel >= kAudioChannels) core_ProgramError("AUDIOMGR: Bad Channel Register");
    if (std::memcmp(sample->magic, "AUD1", 4) != 0) core_ProgramError("AUDIOMGR: Invalid Sound Pointer");
}

// The follow-up is silence, so the channel goes idle, and its handle expires, when the sample
// ends.
void mixer_StartOneShot(MixChannel& ch, const Aud1Sample* sample, const MixParams& params) {
    mixer_StartSample(ch, sample, params);
    ch.followSample = mixer_SilentSample;
    ch.followParams = kStopParams;
    ch.queueRead = ch.queueWrite = 0;
}

void mixer_Stop(MixChannel& ch) { mixer_StartOneShot(ch, mixer_SilentSample, kStopParams); }

MixParams mixer_Params(uint8_t azimuth, uint8_t volume, uint8_t effect, uint32_t rate) {
    return MixParams{rate, azimuth, volume, volume, effect};
}

// The voice just started, or none when the start was a stop.
VoiceHandle mixer_Started(uint32_t channel) {
    const MixChannel& ch = mixer.channels[channel];
    return ch.sample == mixer_SilentSample ? 0 : mixer_Handle(channel, ch.sample);
}

// The handle holds only while the channel's current sample has the same address bits; a loop keeps
// its handle through every round.
bool mixer_Valid(VoiceHandle handle) {
    const uint32_t channel = handle & 63;
    return handle != 0 && channel < kAudioChannels &&
           mixer_Identity(mixer.channels[channel].sample) == (handle & ~uint32_t{63});
}

void mixer_ClearRunning() {
    mixer.voiceLevel.store(0, std::memory_order_relaxed);
    mixer.voiceCounter = 0;
    mixer.frameCounter.store(0, std::memory_order_relaxed);
    // The sum and its ring are cleared together: the mix subtracts each ring entry as it leaves
    // the window, so clearing only one would leave a lasting offset in the bass.
    std::memset(mixer.bassSum, 0, sizeof mixer.bassSum);
    std::memset(mixer.bassRing, 0, sizeof mixer.bassRing);
    std::memset(mixer.directDelay, 0, sizeof mixer.directDelay);
    std::memset(mixer.sendDelay, 0, sizeof mixer.sendDelay);
}

void mixer_StopAllLocked() {
    for (uint32_t c = kAudioChannels; c-- > 0;) mixer_Stop(mixer.channels[c]);
}

}  // namespace

const Aud1Sample* const mixer_SilentSample = &kSilent.header;

void mixer_StartSample(MixChannel& ch, const Aud1Sample* sample, const MixParams& params) {
    if (sample->length == 0) {
        // Its end would come before its first frame, forever.
        sample = mixer_SilentSample;
        ch.followSample = mixer_SilentSample;
        ch.followParams = kStopParams;
        ch.queueRead = ch.queueWrite = 0;
        ch.params = kStopParams;
    } else {
        ch.params = params;
    }
    ch.sample = sample;
    mixer_SetGains(ch);
    mixer_SetStep(ch);
    // The mix adds the step before it reads, so starting one step early puts the first frame
    // exactly on the first sample. The 64-bit product keeps lengths of 2^23 and more from
    // overflowing.
    ch.position = -static_cast<int64_t>(uint64_t{sample->length} * 512) - ch.step;
    ch.is16Bit = sample->is16Bit;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(sample) + sizeof(Aud1Sample);
    ch.dataEnd = data + uint64_t{sample->length} * (sample->is16Bit ? 2 : 1);
}

// The follow-up is left alone, so a sample queued behind a loop plays once and the loop then
// returns. A queued length-0 sample stops the channel when its turn comes and drops what waits
// behind it.
int32_t mixer_QueueLocked(MixChannel& ch, const Aud1Sample* sample, const MixParams& params) {
    if (ch.sample == mixer_SilentSample) {
        mixer_StartOneShot(ch, sample, params);
        return 1;
    }
    // One slot stays free, since a full ring would have equal indices and look empty.
    if (((ch.queueWrite - ch.queueRead) & (kMixQueueSlots - 1)) >= kMixQueueSlots - 1) return 0;
    ch.queue[ch.queueWrite] = MixQueueEntry{sample, params};
    ch.queueWrite = (ch.queueWrite + 1) & (kMixQueueSlots - 1);
    return 1;
}

void mixer_ResetGlobals() {
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer.enabled.store(0);
    mixer.reverbPreset.store(0);
    mixer.bytesPerFrame = 4;
    // Must come before the channels are stopped: each stop computes gains from this table, and the
    // pointer is null at program start.
    mixer.pan = pan_TableS;
    mixer.streamVolume = 0;
    mixer.streamPair = 0;
    mixer_ClearRunning();
    std::memset(mixer.reverbRing, 0, sizeof mixer.reverbRing);
    reverb_SetDefaults(mixer.presets);
    mixer_StopAllLocked();
}

void audio_MixerInit() {
    {
        std::lock_guard<std::mutex> hold(mixer.lock);
        audio_ReverbInit();
        mixer.enabled.store(0);
        mixer_ClearRunning();
        mixer_StopAllLocked();
    }
    // Called after the hold ends, because anything in it that takes mixer.lock, as
    // audio_SetMixFormat does, would deadlock. Mixing is enabled only once the format is set.
    audio_SetOutputFormat();
    mixer.enabled.store(1);
}

void audio_MixerReset() {
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer_ClearRunning();
}

void audio_SetMixFormat(uint32_t bytesPerFrame) {
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer.bytesPerFrame = bytesPerFrame == 12 ? 12 : 4;
    // Gains are computed at a start or update, so a channel already playing takes up the new table
    // at its next one.
    mixer.pan = mixer.bytesPerFrame == 4 ? pan_TableS : pan_TableM;
}

VoiceHandle mixer_PlayOnChannel(uint32_t channel, const Aud1Sample* sample, uint8_t azimuth, uint8_t volume,
                                uint8_t effect, uint32_t rate) {
    if (sample == nullptr) return 0;
    mixer_CheckStart(channel, sample);
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer_StartOneShot(mixer.channels[channel], sample, mixer_Params(azimuth, volume, effect, rate));
    return mixer_Started(channel);
}

VoiceHandle mixer_PlayLoop(const Aud1Sample* sample, uint8_t azimuth, uint8_t volume, uint8_t effect,
                           uint32_t rate, uint32_t channel) {
    if (sample == nullptr) return 0;
    mixer_CheckStart(channel, sample);
    std::lock_guard<std::mutex> hold(mixer.lock);
    MixChannel& ch = mixer.channels[channel];
    const MixParams params = mixer_Params(azimuth, volume, effect, rate);
    // Set before the start, so that a length-0 sample can still replace the follow-up with
    // silence.
    ch.followSample = sample;
    ch.followParams = params;
    ch.queueRead = ch.queueWrite = 0;
    mixer_StartSample(ch, sample, params);
    return mixer_Started(channel);
}

VoiceHandle mixer_Play(const Aud1Sample* sample, uint8_t azimuth, uint8_t volume, uint8_t effect,
                       uint32_t rate) {
    if (sample == nullptr) return 0;
    mixer_CheckStart(kFirstOneShotChannel, sample);
    std::lock_guard<std::mutex> hold(mixer.lock);
    // Above any volume, so the first channel looked at always replaces the default. With no
    // channel at volume 0, the quietest voice is cut off.
    uint32_t best = 256;
    uint32_t chosen = kAudioChannels - 1;
    for (uint32_t c = kAudioChannels; c-- > kFirstOneShotChannel;) {
        const MixChannel& ch = mixer.channels[c];
        if (ch.params.volume < best || (ch.params.volume == best && ch.sample == sample)) {
            best = ch.params.volume;
            chosen = c;
        }
    }
    mixer_StartOneShot(mixer.channels[chosen], sample, mixer_Params(azimuth, volume, effect, rate));
    return mixer_Started(chosen);
}

int32_t audio_QueueOnChannel(uint32_t channel, const Aud1Sample* sample, uint8_t azimuth, uint8_t volume,
                             uint8_t effect, uint32_t rate) {
    if (sample == nullptr) return 0;
    mixer_CheckStart(channel, sample);
    std::lock_guard<std::mutex> hold(mixer.lock);
    return mixer_QueueLocked(mixer.channels[channel], sample, mixer_Params(azimuth, volume, effect, rate));
}

void mixer_StopAll() {
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer_StopAllLocked();
}

VoiceHandle mixer_CheckHandle(VoiceHandle handle) {
    std::lock_guard<std::mutex> hold(mixer.lock);
    return mixer_Valid(handle) ? handle : 0;
}

VoiceHandle mixer_StopVoice(VoiceHandle handle) {
    std::lock_guard<std::mutex> hold(mixer.lock);
    if (!mixer_Valid(handle)) return 0;
    mixer_Stop(mixer.channels[handle & 63]);
    return handle;
}

VoiceHandle mixer_UpdateVoice(VoiceHandle handle, uint8_t azimuth, uint8_t volume, uint8_t effect,
                              uint32_t rate) {
    std::lock_guard<std::mutex> hold(mixer.lock);
    if (!mixer_Valid(handle)) return 0;
    MixChannel& ch = mixer.channels[handle & 63];
    // The gains and step are derived from these parameters, so they are stored first.
    ch.params = mixer_Params(azimuth, volume, effect, rate);
    mixer_SetGains(ch);
    mixer_SetStep(ch);
    if (ch.followSample != mixer_SilentSample) ch.followParams = ch.params;
    return handle;
}

void audio_StopMusicChannels() {
    // One hold for both channels, so the mix cannot run with only one of them stopped.
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer_Stop(mixer.channels[1]);
    mixer_Stop(mixer.channels[2]);
}

void audio_SetStreamVolume(uint8_t volume) {
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer.streamVolume = volume;
}

uint8_t audio_StreamVolume() {
    std::lock_guard<std::mutex> hold(mixer.lock);
    return mixer.streamVolume;
}

uint32_t audio_StreamQueueDepth() {
    std::lock_guard<std::mutex> hold(mixer.lock);
    const MixChannel& ch = mixer.channels[1];
    // Leaves out the block now playing. The mask handles wrapping: write 2 and read 14 give 4.
    return (ch.queueWrite - ch.queueRead) & (kMixQueueSlots - 1);
}

void audio_SetReverbPresetNumber(uint32_t preset) {
    // Needs no lock: the mix reads the number once per call and uses preset 0 when it is out of
    // range.
    mixer.reverbPreset.store(preset, std::memory_order_relaxed);
}

int32_t audio_VoiceLevel() { return mixer.voiceLevel.load(std::memory_order_relaxed); }

namespace {
// Every channel idle from the start, before any init.
[[maybe_unused]] const int mixer_Ready = (mixer_ResetGlobals(), sound_ResetMixer = mixer_ResetGlobals, 0);
}  // namespace

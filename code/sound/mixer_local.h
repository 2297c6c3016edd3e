// The mixer's own records, shared by its files (mixer.cpp: channels and
// their changes; mixer_frame.cpp: the mix; reverb.cpp: the presets and the
// reverb's frame step).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "sound/audio.h"
#include "sound/pan_tables.h"
#include "sound/reverb.h"

constexpr uint32_t kMixQueueSlots = 16;  // a ring holding at most 15
constexpr uint32_t kMixVoiceLevelFrames = 1024;
constexpr uint32_t kMixBassFrames = 128;
constexpr uint32_t kMixDelayFrames = 64;
// The last guard sample, counted from the end of the data: the taps of a
// step of 2732 or more would reach past it and clamp to it.
constexpr uint32_t kMixLastGuardIndex = 3;

struct MixParams {
    uint32_t rate;  // 16.16
    uint8_t azimuth;
    uint8_t volume;
    uint8_t volumeCopy;  // feeds the fourth direct gain
    uint8_t effect;
};

struct MixQueueEntry {
    const Aud1Sample* sample;
    MixParams params;
};

struct MixChannel {
    const Aud1Sample* sample;  // the silent sample when idle
    MixParams params;
    const Aud1Sample* followSample;  // silent for a one-shot, itself for a loop
    MixParams followParams;
    MixQueueEntry queue[kMixQueueSlots];
    uint32_t queueRead;
    uint32_t queueWrite;
    // In 1/512 sample, from minus the length up to 0 (the end of the data).
    int64_t position;
    uint32_t step;     // per output frame, 1/512 sample
    uint32_t spacing;  // between taps: max(step / 2, 256)
    int16_t gains[8];
    const uint8_t* dataEnd;  // just past the last sample
    uint8_t is16Bit;
};

// Process lifetime; audio_MixerReset clears the mix's running state and
// mixer_ResetGlobals all of it.
struct MixerState {
    MixChannel channels[kAudioChannels];
    // Held by the game thread for every change and read of the channels;
    // the mix only tries it and writes nothing when it is taken.
    std::mutex lock;
    std::atomic<int32_t> enabled{0};
    std::atomic<uint32_t> frameCounter{0};
    std::atomic<int32_t> voiceLevel{0};
    std::atomic<uint32_t> reverbPreset{0};
    int32_t voiceCounter = 0;
    uint32_t bytesPerFrame = 4;
    const PanEntry* pan = nullptr;
    uint8_t streamVolume = 0;
    uint32_t streamPair = 0;  // the stream slot pair the next music block takes
    int16_t bassRing[kMixBassFrames][4]{};
    int16_t bassSum[4]{};
    int16_t directDelay[kMixDelayFrames][4]{};
    int16_t sendDelay[kMixDelayFrames][4]{};
    int16_t reverbRing[kReverbRingFrames][2]{};
    ReverbPreset presets[kReverbPresets]{};
};
extern MixerState mixer;
extern const Aud1Sample* const mixer_SilentSample;

inline int16_t mix_Sat(int32_t x) {
    return static_cast<int16_t>(x < -32768 ? -32768 : (x > 32767 ? 32767 : x));
}

// With the lock held: the sample becomes the channel's current one with
// these parameters (a length-0 sample stops the channel).
void mixer_StartSample(MixChannel& ch, const Aud1Sample* sample, const MixParams& params);

// With the lock held: the sample starts at once on an idle channel, else
// waits in its queue; 1, or 0 when 15 wait.
int32_t mixer_QueueLocked(MixChannel& ch, const Aud1Sample* sample, const MixParams& params);

// One frame of the reverb for frame t: the send in, the crossed taps out,
// added to the front left and right words.
void reverb_MixFrame(const ReverbPreset& preset, uint32_t t, int16_t send, int16_t& left, int16_t& right);

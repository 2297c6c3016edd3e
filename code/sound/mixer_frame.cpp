// The mix (timer thread): every active channel resampled by four taps,
// weighted by its eight gains and summed with saturation into four direct
// and four send words; then the bass of the direct words through a
// 128-frame moving sum, both paths 64 frames late (centring them on that
// window), the reverb on the send, and the frame out. Nothing here
// allocates, blocks or leaves the mixer.
#include <cstring>

#include "sound/mixer.h"
#include "sound/mixer_local.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The direct words A (0..3) and the send words B (4..7) of one frame.
struct MixAccum {
#if defined(__SSE2__)
    __m128i w;
#else
    int16_t w[8];
#endif
};

// The sample at index i counted back from the end of the data (-length the
// first); the taps of a large step clamp to the last guard sample.
inline int32_t mix_Fetch(const MixChannel& ch, int64_t tap) {
    const int64_t i = tap >> 9;
    const int64_t index = i < kMixLastGuardIndex ? i : kMixLastGuardIndex;
    if (ch.is16Bit) {
        int16_t v;
        std::memcpy(&v, ch.dataEnd + index * 2, sizeof v);
        return v;
    }
    return static_cast<int8_t>(ch.dataEnd[index]);
}

// The channel's sample now: the four taps' sum as a 16-bit value.
inline int16_t mix_Resample(MixChannel& ch) {
    ch.position += ch.step;
    while (ch.position >= 0) {
        // Its end: the oldest queued sample, else the follow-up, in this frame.
        if (ch.queueRead != ch.queueWrite) {
            const MixQueueEntry& next = ch.queue[ch.queueRead];
            ch.queueRead = (ch.queueRead + 1) & (kMixQueueSlots - 1);
            mixer_StartSample(ch, next.sample, next.params);
        } else {
            mixer_StartSample(ch, ch.followSample, ch.followParams);
        }
        ch.position += ch.step;
    }
    const int64_t p = ch.position;
    const uint32_t h = ch.spacing;
    const int32_t sum =
        mix_Fetch(ch, p) + mix_Fetch(ch, p + h / 2) + mix_Fetch(ch, p + h) + mix_Fetch(ch, p + h + h / 2);
    return static_cast<int16_t>(ch.is16Bit ? sum >> 2 : sum * 64);
}

inline void mix_Add(MixAccum& acc, const MixChannel& ch, int16_t s) {
#if defined(__SSE2__)
    const __m128i gains = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ch.gains));
    acc.w = _mm_adds_epi16(acc.w, _mm_mulhi_epi16(_mm_set1_epi16(s), gains));
#else
    for (int32_t i = 0; i < 8; ++i) acc.w[i] = mix_Sat(acc.w[i] + ((s * ch.gains[i]) >> 16));
#endif
}

inline void mix_Words(const MixAccum& acc, int16_t (&words)[8]) {
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), _mm_adds_epi16(acc.w, acc.w));
#else
    for (int32_t i = 0; i < 8; ++i) words[i] = mix_Sat(acc.w[i] * 2);
#endif
}

inline void mix_Clear(MixAccum& acc) {
#if defined(__SSE2__)
    acc.w = _mm_setzero_si128();
#else
    std::memset(acc.w, 0, sizeof acc.w);
#endif
}

inline void mix_Put(uint8_t* out, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    out[0] = static_cast<uint8_t>(u);
    out[1] = static_cast<uint8_t>(u >> 8);
}

}  // namespace

uint32_t audio_MixBlock(uint8_t* out, uint32_t bytes) {
    if (mixer.enabled.load(std::memory_order_acquire) == 0) return 0;
    std::unique_lock<std::mutex> hold(mixer.lock, std::try_to_lock);
    if (!hold.owns_lock()) return 0;

    const uint32_t bytesPerFrame = mixer.bytesPerFrame;
    const bool stereo = bytesPerFrame == 4;
    const uint32_t frames = bytes / bytesPerFrame;
    const uint32_t presetNumber = mixer.reverbPreset.load(std::memory_order_relaxed);
    const ReverbPreset preset = mixer.presets[presetNumber < kReverbPresets ? presetNumber : 0];

    // Idle channels cost nothing for the whole call.
    uint32_t active[kAudioChannels];
    uint32_t activeCount = 0;
    for (uint32_t c = 0; c < kAudioChannels; ++c) {
        if (mixer.channels[c].sample != mixer_SilentSample) active[activeCount++] = c;
    }
    const bool voiceActive = activeCount > 0 && active[0] == 0;

    uint32_t t = mixer.frameCounter.load(std::memory_order_relaxed);
    int32_t voiceCounter = mixer.voiceCounter;
    int16_t* bassSum = mixer.bassSum;
    for (uint32_t f = 0; f < frames; ++f, ++t) {
        MixAccum acc;
        mix_Clear(acc);
        uint32_t k = 0;
        if (voiceActive) {
            MixChannel& ch = mixer.channels[0];
            const int16_t s = mix_Resample(ch);
            mix_Add(acc, ch, s);
            if (s > voiceCounter) ++voiceCounter;
            k = 1;
        }
        for (; k < activeCount; ++k) {
            MixChannel& ch = mixer.channels[active[k]];
            mix_Add(acc, ch, mix_Resample(ch));
        }
        int16_t now[8];
        mix_Words(acc, now);

        int16_t* bass = mixer.bassRing[t & (kMixBassFrames - 1)];
        for (int32_t i = 0; i < 4; ++i) {
            const int16_t x = static_cast<int16_t>(mix_Sat(now[i] + 64) >> 7);
            bassSum[i] = mix_Sat(mix_Sat(bassSum[i] - bass[i]) + x);
            bass[i] = x;
        }
        int16_t* direct = mixer.directDelay[t & (kMixDelayFrames - 1)];
        int16_t* send = mixer.sendDelay[t & (kMixDelayFrames - 1)];
        int16_t a[4], b[4];
        for (int32_t i = 0; i < 4; ++i) {
            a[i] = direct[i];
            b[i] = send[i];
            direct[i] = now[i];
            send[i] = now[4 + i];
        }
        reverb_MixFrame(preset, t, b[3], a[0], a[1]);

        if (stereo) {
            mix_Put(out, mix_Sat(mix_Sat(a[0] - bassSum[0]) + bassSum[3]));
            mix_Put(out + 2, mix_Sat(mix_Sat(a[1] - bassSum[1]) + bassSum[3]));
            out += 4;
        } else {
            mix_Put(out, a[0]);
            mix_Put(out + 2, a[1]);
            mix_Put(out + 4, a[2]);
            mix_Put(out + 6, bassSum[3]);
            mix_Put(out + 8, b[0]);
            mix_Put(out + 10, b[1]);
            out += 12;
        }
        if ((t & (kMixVoiceLevelFrames - 1)) == 0) {
            mixer.voiceLevel.store(voiceCounter, std::memory_order_relaxed);
            voiceCounter = 0;
        }
    }
    mixer.voiceCounter = voiceCounter;
    mixer.frameCounter.store(t, std::memory_order_relaxed);
    return frames * bytesPerFrame;
}

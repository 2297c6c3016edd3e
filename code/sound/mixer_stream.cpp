// The music stream's blocks: each decoded into the next of 8 pairs of fixed
// slots and queued on channels 1 (azimuth 64) and 2 (azimuth 192) under one
// hold of the lock, so the mix never plays one half without the other. The
// stream keeps at most 7 blocks waiting, so a pair is never rewritten while
// the mix reads it.
#include <cstring>
#include <mutex>

#include "sound/ima_adpcm.h"
#include "sound/mixer.h"
#include "sound/mixer_local.h"

namespace {

constexpr uint32_t kStreamPairs = 8;
constexpr uint32_t kStreamSlotSamples = 4100;
constexpr uint32_t kStreamAdpcmFrames = 4068;
constexpr uint32_t kStreamSubBlockBytes = 1024;
constexpr uint32_t kStreamSubBlockFrames = 1017;
constexpr uint32_t kStreamGuardSamples = 4;  // the mixer's taps reach 4 past the end
constexpr uint32_t kStreamRateFactor = 0x10000000;  // 22050 Hz
constexpr uint32_t kStreamMaxShift = 15;

struct StreamSlot {
    Aud1Sample header;
    int16_t samples[kStreamSlotSamples];
};
static_assert(sizeof(StreamSlot) == 8216);

// Process lifetime: rewritten block by block, never released.
StreamSlot s_slots[kStreamPairs][2];

void stream_SetHeader(StreamSlot& slot, uint32_t length, uint8_t gainShift, uint8_t is16Bit) {
    std::memcpy(slot.header.magic, "AUD1", 4);
    slot.header.length = length;
    slot.header.rateFactor = kStreamRateFactor;
    slot.header.gainShift = gainShift;
    slot.header.reserved13 = slot.header.reserved14 = 0;
    slot.header.is16Bit = is16Bit;
}

// One channel (0 the file's first) of up to four stereo 1024-byte blocks:
// frames samples into out.
void stream_DecodeAdpcm(const uint8_t* block, uint32_t channel, uint32_t frames, int16_t* out) {
    uint32_t n = 0;
    for (uint32_t sub = 0; n < frames; ++sub, block += kStreamSubBlockBytes) {
        const uint8_t* head = block + 4 * channel;
        AdpcmState s{static_cast<int16_t>(head[0] | head[1] << 8), adpcm_ClampIndex(head[2])};
        const uint32_t end = n + (frames - n < kStreamSubBlockFrames ? frames - n : kStreamSubBlockFrames);
        out[n++] = static_cast<int16_t>(s.sample);
        const uint8_t* group = block + 8 + 4 * channel;
        while (n < end) {
            for (uint32_t b = 0; b < 4 && n < end; ++b) {
                const uint32_t byte = group[b];
                out[n++] = adpcm_DecodeCode(&s, byte & 15);
                if (n < end) out[n++] = adpcm_DecodeCode(&s, byte >> 4);
            }
            group += 8;
        }
    }
}

StreamSlot* stream_NextPair() {
    StreamSlot* pair = s_slots[mixer.streamPair % kStreamPairs];
    mixer.streamPair = (mixer.streamPair + 1) % kStreamPairs;
    return pair;
}

void stream_QueuePair(const StreamSlot* pair) {
    std::lock_guard<std::mutex> hold(mixer.lock);
    const uint8_t volume = mixer.streamVolume;
    mixer_QueueLocked(mixer.channels[1], &pair[0].header, MixParams{0x10000, 64, volume, volume, 0});
    mixer_QueueLocked(mixer.channels[2], &pair[1].header, MixParams{0x10000, 192, volume, volume, 0});
}

}  // namespace

void audio_QueueStreamAdpcm(const uint8_t* block, uint32_t frames) {
    if (frames < 1 || frames > kStreamAdpcmFrames) return;
    StreamSlot* pair = stream_NextPair();
    for (uint32_t side = 0; side < 2; ++side) {
        // The file's first channel plays on the right (the pair's second slot).
        StreamSlot& slot = pair[1 - side];
        stream_SetHeader(slot, frames, 0, 1);
        stream_DecodeAdpcm(block, side, frames, slot.samples);
        std::memset(slot.samples + frames, 0, kStreamGuardSamples * sizeof(int16_t));
    }
    stream_QueuePair(pair);
}

void audio_QueueStream8(const uint8_t* data, uint32_t bytes, uint8_t firstShift, uint8_t secondShift) {
    const uint32_t frames = bytes / 2;
    if (frames < 4 || frames > 2048) return;
    StreamSlot* pair = stream_NextPair();
    const uint8_t shifts[2] = {firstShift, secondShift};
    for (uint32_t side = 0; side < 2; ++side) {
        StreamSlot& slot = pair[side];
        stream_SetHeader(slot, frames, shifts[side] < kStreamMaxShift ? shifts[side] : kStreamMaxShift, 0);
        auto* out = reinterpret_cast<int8_t*>(slot.samples);
        for (uint32_t i = 0; i < frames; ++i) out[i] = static_cast<int8_t>(data[2 * i + side] - 128);
        std::memset(out + frames, out[frames - 1], kStreamGuardSamples);
    }
    stream_QueuePair(pair);
}

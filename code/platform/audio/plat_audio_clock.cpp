// The output device on a virtual clock: it plays from the same ring as the
// SDL device, but only as far as the test has moved the clock, so a fill's
// arithmetic can be checked to the byte.
#include <algorithm>

#include "platform/audio/plat_audio_ring.h"

namespace {

// Process lifetime: the device, its clock and what the test set.
struct ClockAudioState {
    uint32_t channels;  // 0 while closed
    PlatAudioRing ring;
    uint64_t elapsedUs;     // since the open
    uint64_t framesPlayed;  // since the open
    PlatAudioOpenResult openResult;
    int failPositions;
    PlatAudioSink sink;
    void* sinkContext;
};
ClockAudioState s_clock;

void clock_Close() {
    platring_Close(&s_clock.ring);
    s_clock.channels = 0;
    s_clock.elapsedUs = 0;
    s_clock.framesPlayed = 0;
}

PlatAudioOpenResult clock_Open(uint32_t channels, uint32_t ringBytes) {
    clock_Close();
    if (s_clock.openResult != PLATAUDIO_OPENED) return s_clock.openResult;
    if (channels != 2 && channels != 6) return PLATAUDIO_NO_DEVICE;
    if (platring_Open(&s_clock.ring, 2 * channels, ringBytes) != 0) return PLATAUDIO_NO_RING;
    s_clock.channels = channels;
    return PLATAUDIO_OPENED;
}

int clock_Positions(uint32_t* play, uint32_t* write) {
    if (s_clock.channels == 0 || s_clock.failPositions) return -1;
    *play = s_clock.ring.play;
    *write = *play;
    return 0;
}

int clock_Lock(uint32_t offset, uint32_t bytes, PlatAudioLock* out) {
    return platring_Lock(&s_clock.ring, offset, bytes, out);
}

void clock_Unlock(const PlatAudioLock* lock, uint32_t firstWritten, uint32_t secondWritten) {
    platring_Unlock(&s_clock.ring, lock, firstWritten, secondWritten);
}

constexpr PlatAudioBackend kClockBackend = {
    "virtual clock", clock_Open, clock_Close, clock_Positions, clock_Lock, clock_Unlock,
};

}  // namespace

const PlatAudioBackend* plat_AudioClockBackend() { return &kClockBackend; }

void plat_AudioClockReset() {
    clock_Close();
    s_clock = ClockAudioState{};
}

void plat_AudioClockAdvance(uint64_t microseconds) {
    if (s_clock.channels == 0) return;
    s_clock.elapsedUs += microseconds;
    const uint64_t due = s_clock.elapsedUs * PLATAUDIO_RATE / 1000000 - s_clock.framesPlayed;
    s_clock.framesPlayed += due;
    const uint32_t frameBytes = 2 * s_clock.channels;
    uint8_t played[4096];
    for (uint64_t bytes = due * frameBytes; bytes != 0;) {
        const uint32_t n =
            static_cast<uint32_t>(std::min<uint64_t>(bytes, sizeof(played) / frameBytes * frameBytes));
        platring_Play(&s_clock.ring, played, n);
        if (s_clock.sink != nullptr) s_clock.sink(played, n, s_clock.sinkContext);
        bytes -= n;
    }
}

void plat_AudioClockSetOpenResult(PlatAudioOpenResult result) { s_clock.openResult = result; }
void plat_AudioClockFailPositions(int fail) { s_clock.failPositions = fail; }
uint32_t plat_AudioClockChannels() { return s_clock.channels; }

void plat_AudioClockListen(PlatAudioSink sink, void* context) {
    s_clock.sink = sink;
    s_clock.sinkContext = context;
}

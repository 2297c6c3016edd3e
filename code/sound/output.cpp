// The sound output. The fill keeps the ring 200 ms ahead of the play
// position: it locks what is missing at the write cursor, rounded down to
// 16 bytes, and has the mixer write whole frames straight into the locked
// memory. Where a lock passes the ring's end, the end of the last whole
// frame before it becomes the ring's size (131064 bytes for six channels)
// until the next open.
#include <algorithm>
#include <mutex>

#include "sound/audio.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/output_local.h"

namespace {

const PlatAudioBackend* output_Backend() {
    return audio_Output.backend != nullptr ? audio_Output.backend : plat_AudioSdlBackend();
}

uint32_t output_Mix(uint8_t* out, uint32_t bytes) {
    return audio_Output.mix != nullptr ? audio_Output.mix(out, bytes) : audio_MixBlock(out, bytes);
}

// The steps below run with the output's mutex held.

void audio_DSoundCloseLocked() {
    AudioOutputState& o = audio_Output;
    o.open = 0;
    if (o.device != nullptr) o.device->close();
    o.device = nullptr;
}

// The device with its silent ring, playing, the cursor at the ring's start;
// 0, or -1 when there is no device.
int audio_DSoundCreateSecondary() {
    AudioOutputState& o = audio_Output;
    const PlatAudioBackend* backend = output_Backend();
    const PlatAudioOpenResult result = backend->open(o.bytesPerFrame / 2, kAudioRingBytes);
    if (result == PLATAUDIO_NO_DEVICE) return -1;
    if (result != PLATAUDIO_OPENED) sys_SoftwareError("DirectSound unable to Create Secondary buffer");
    o.device = backend;
    o.writeCursor = 0;
    o.ringSize = kAudioRingBytes;
    return 0;
}

void audio_DSoundOpenLocked() {
    AudioOutputState& o = audio_Output;
    if (o.open || o.mode == kAudioModeSilent) return;
    audio_DSoundCloseLocked();
    if (audio_DSoundCreateSecondary() != 0) {
        o.mode = kAudioModeSilent;
        return;
    }
    o.open = 1;
}

void audio_DSoundRestoreLocked() {
    if (!audio_Output.open) return;
    audio_DSoundCloseLocked();
    audio_DSoundOpenLocked();
}

void audio_DSoundFillBuffer() {
    AudioOutputState& o = audio_Output;
    const PlatAudioBackend* device = o.device;
    uint32_t play = 0;
    uint32_t write = 0;
    if (device->positions(&play, &write) != 0) {
        audio_DSoundRestoreLocked();
        return;
    }
    o.lastPlay = play;
    o.lastWrite = write;
    const uint32_t queued = o.writeCursor >= play ? o.writeCursor - play : o.ringSize - play + o.writeCursor;
    const uint32_t target = std::min(o.bytesPerSecond / 5, o.ringSize);
    if (queued >= target) return;
    const uint32_t bytes = (target - queued) & ~15u;
    if (bytes < target / 32) return;
    PlatAudioLock lock{};
    if (device->lock(o.writeCursor, bytes, &lock) != 0) return;
    const uint32_t first = output_Mix(lock.first, lock.firstBytes);
    o.writeCursor += first;
    uint32_t second = 0;
    // Only a first part filled to its last whole frame ends the ring there:
    // one the mixer refused keeps the cursor, and the next tick goes on.
    if (lock.secondBytes != 0 && lock.firstBytes - first < o.bytesPerFrame) {
        o.ringSize = o.writeCursor;
        second = output_Mix(lock.second, lock.secondBytes);
        o.writeCursor = second;
    }
    if (o.writeCursor == o.ringSize) o.writeCursor = 0;
    device->unlock(&lock, first, second);
}

}  // namespace

void audio_SetOutputFormat() {
    const uint32_t channels = audio_OutputMode == 6 ? 6 : 2;
    {
        const std::lock_guard<std::mutex> hold(audio_OutputMutex);
        audio_Output.bytesPerFrame = 2 * channels;
        audio_Output.bytesPerSecond = 2 * channels * kAudioOutputRate;
    }
    audio_SetMixFormat(2 * channels);
    if (sys_AppActive) audio_DSoundOpen();
}

void audio_DSoundOpen() {
    const std::lock_guard<std::mutex> hold(audio_OutputMutex);
    audio_DSoundOpenLocked();
}

void audio_DSoundClose() {
    const std::lock_guard<std::mutex> hold(audio_OutputMutex);
    audio_DSoundCloseLocked();
}

void audio_DSoundRestore() {
    const std::lock_guard<std::mutex> hold(audio_OutputMutex);
    audio_DSoundRestoreLocked();
}

// An open, close or restore under way keeps this tick from filling: the
// timer thread never waits on the game thread.
void audio_DSoundTimerFill() {
    std::unique_lock<std::mutex> hold(audio_OutputMutex, std::try_to_lock);
    if (!hold.owns_lock()) return;
    if (!audio_Output.open || audio_Output.busy.load() != 0) return;
    audio_Output.busy.store(1);
    audio_DSoundFillBuffer();
    audio_Output.busy.store(0);
}

void audio_RestoreOutput() { audio_DSoundRestore(); }

// A device of an application in the background plays on, and the timer
// stops filling it while the window lacks the focus.
void audio_SuspendOutput() {}

void audio_SetOutputBackend(const PlatAudioBackend* backend) {
    const std::lock_guard<std::mutex> hold(audio_OutputMutex);
    audio_Output.backend = backend;
}

void audio_SetOutputMix(AudioMixFn mix) {
    const std::lock_guard<std::mutex> hold(audio_OutputMutex);
    audio_Output.mix = mix;
}

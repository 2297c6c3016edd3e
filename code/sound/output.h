// The sound output: one looping ring of 16-bit frames at 22050 Hz on the
// platform's audio device, kept about 200 ms ahead of the play position by
// the timer thread's fill from the mixer.
#pragma once

#include <cstdint>

#include "platform/audio/plat_audio.h"
#include "runtime/sys.h"

constexpr uint32_t kAudioOutputRate = 22050;
constexpr uint32_t kAudioRingBytes = 131072;  // the ring's size after every open
constexpr int32_t kAudioModeOutput = 2;       // the output mode word: a device to play on
constexpr int32_t kAudioModeSilent = 0;       // no device could be had: silent for the rest of the run

// Process lifetime: the output's state. The fill (timer thread) and open,
// close and restore (game thread) take the output's mutex, so a close never
// releases the ring while a fill writes it.
struct AudioOutputState {
    const PlatAudioBackend* backend = nullptr;  // what opens; none is SDL's
    const PlatAudioBackend* device = nullptr;   // what is open, or none
    int32_t mode = kAudioModeOutput;            // until an open finds no device
    int32_t open = 0;
    SysSharedWord busy;          // a fill is running
    uint32_t bytesPerFrame = 4;  // 4 or 12
    uint32_t bytesPerSecond = 4 * kAudioOutputRate;
    uint32_t writeCursor = 0;             // where the next frames go
    uint32_t ringSize = kAudioRingBytes;  // then where the first wrap found the last whole frame
    uint32_t lastPlay = 0, lastWrite = 0;
    uint32_t (*mix)(uint8_t* out, uint32_t bytes) = nullptr;  // none is the mixer's audio_MixBlock
};
extern AudioOutputState audio_Output;
// Closes an open device; everything as at program start.
void audio_ResetOutput();

// Bytes per frame from the configured channel count (audio_OutputMode: 6,
// else 2), the mixer told; opens the output when the application is active.
void audio_SetOutputFormat();
// Nothing when open or silent; else the device with a silent ring, or the
// silent mode for good when there is no device. A device without memory for
// its ring is the "Software Error" box and the end of the program.
void audio_DSoundOpen();
void audio_DSoundClose();
// A fresh, silent ring when open.
void audio_DSoundRestore();

// Where the backend comes from; none restores SDL. Takes effect at the next open.
void audio_SetOutputBackend(const PlatAudioBackend* backend);
// What the fill mixes from (whole frames into out, as many as fit in bytes;
// the bytes written); none restores the mixer's audio_MixBlock.
using AudioMixFn = uint32_t (*)(uint8_t* out, uint32_t bytes);
void audio_SetOutputMix(AudioMixFn mix);

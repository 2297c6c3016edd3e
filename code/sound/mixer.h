// The mixer: 24 channels of samples resampled, panned, summed, bass-managed,
// delayed and sent through the reverb into 16-bit output frames at 22050
// Hz. The game thread changes channels; the timer thread mixes.
#pragma once

#include <cstdint>

#include "sound/audio.h"

// Reverb presets, reset, every channel stopped, the output format set and
// the output opened when the application is active; then enabled.
void audio_MixerInit();
void audio_MixerReset();
// Bytes per output frame: 4 (stereo) or 12 (six channels); chooses the pan table.
void audio_SetMixFormat(uint32_t bytesPerFrame);
// Timer thread: whole frames into out, as many as fit in bytes; the bytes
// written (0 when not enabled or while the game thread changes a channel).
uint32_t audio_MixBlock(uint8_t* out, uint32_t bytes);

// The sound output: one looping ring of 16-bit frames at 22050 Hz on the
// platform's audio device, kept about 200 ms ahead of the play position by
// the timer thread's fill from the mixer.
#pragma once

#include <cstdint>

// Bytes per frame from the configured channel count (audio_OutputMode: 6,
// else 2); opens the output when the application is active.
void audio_SetOutputFormat();
void audio_DSoundOpen();
void audio_DSoundClose();
void audio_DSoundRestore();

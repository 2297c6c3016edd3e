// Sound and music: the entry points the program shell calls.
#pragma once

#include <atomic>
#include <cstdint>

// Set by audio_Init, cleared by audio_Shutdown; read by the timer thread.
extern std::atomic<int32_t> audio_On;

void audio_Init();
void audio_Shutdown();
// Runs on the timer thread: refills the output stream from the mixer unless
// the output is off or a fill is already running.
void audio_DSoundTimerFill();
void audio_RestoreOutput();
void audio_SuspendOutput();
void music_Update();

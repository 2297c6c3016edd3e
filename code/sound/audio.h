// Sound and music: the entry points the program shell calls.
#pragma once

#include <atomic>
#include <cstdint>

// Set by audio_Init, cleared by audio_Shutdown; read by the timer thread.
extern std::atomic<int32_t> audio_On;

// The mixer's output mode: 1 the primary buffer, 2 the secondary; "/WDM"
// sets 6, the configuration's audio_channels replaces it.
extern int32_t audio_OutputMode;

void audio_Init();
void audio_Shutdown();
void audio_StopAll();
void music_Close();
// The emitter volume scale to 255 (start-up).
void sound_ResetEmitterVolume();
// Runs on the timer thread: refills the output stream from the mixer unless
// the output is off or a fill is already running.
void audio_DSoundTimerFill();
void audio_RestoreOutput();
void audio_SuspendOutput();
void music_Update();

// A mission's sounds: the emitter voices stopped and their table cleared;
// dialog and every sound stopped, the emitters cleared and both sound-set
// banks freed (the in-place restart), and the same followed by the dialog
// manager's shutdown step (leaving the mission).
void sound_ClearEmitters();
void sound_StopAndUnload();
void sound_StopAndUnloadOnExit();
// Per drawn frame: the audible emitters onto the voice channels. Per step:
// the delayed sounds counted down and those due played.
void sound_UpdateEmitters(uint32_t frame);
void sound_TickDelayed();
// Plays an entry without position when the program has local output.
void sound_Play2D(uint32_t entry);
// Stops every channel and forgets the emitter voices (pausing).
void sound_StopAllClearVoices();

// Every sound word back to its value at program start.
void sound_Reset();

// Sound and music: the entry points the program shell calls.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/music.h"

// Set by audio_Init, cleared by audio_Shutdown; read by the timer thread.
extern std::atomic<int32_t> audio_On;

// The mixer's output mode: 1 the primary buffer, 2 the secondary; "/WDM"
// sets 6, the configuration's audio_channels replaces it.
extern int32_t audio_OutputMode;

// A sound as the mixer plays it: this 16-byte header (the same layout in
// memory and in files, little-endian) followed by mono samples and a guard
// of copies of the first 4 samples.
struct Aud1Sample {
    char magic[4];        // "AUD1"
    uint32_t length;      // samples
    uint32_t rateFactor;  // sample rate / 44100 in units of 2^-29
    uint8_t gainShift;    // the mixer shifts this sample's gains right by this
    uint8_t reserved13;
    uint8_t reserved14;
    uint8_t is16Bit;  // 0: signed 8-bit samples; 1: signed 16-bit
};
static_assert(sizeof(Aud1Sample) == 16);

// Low 6 bits the channel, upper 26 bits the identity of the sample it was
// started with; valid while that channel still plays that sample. 0: none.
using VoiceHandle = uint32_t;

constexpr uint32_t kAudioChannels = 24;

// The audio service (game thread). Levels are bytes 0..255, azimuth 256
// steps a turn (0 ahead, 64 a quarter turn left), rate 16.16 (0x10000 the
// sample's own rate).
void audio_Init();
void audio_Shutdown();
void audio_StopAll();
VoiceHandle audio_Play(const Aud1Sample* sample, uint8_t azimuth, uint8_t volume, uint8_t effect, uint32_t rate);
VoiceHandle audio_PlayOnChannel(uint32_t channel, const Aud1Sample* sample, uint8_t azimuth, uint8_t volume,
                                uint8_t effect, uint32_t rate);
VoiceHandle audio_PlayLoop(const Aud1Sample* sample, uint8_t azimuth, uint8_t volume, uint8_t effect,
                           uint32_t rate, uint32_t channel);
VoiceHandle audio_UpdateChannel(VoiceHandle handle, uint8_t azimuth, uint8_t volume, uint8_t effect,
                                uint32_t rate);
VoiceHandle audio_StopChannel(VoiceHandle handle);
VoiceHandle audio_CheckHandle(VoiceHandle handle);
void audio_SetReverbPreset(uint32_t preset);
void audio_SetMusicVolume(uint32_t volume);

// Sound files: an image in a heap block ("AUD1", "SAMP" or RIFF/WAVE) made
// into a sample, in place or in a new block the caller owns; a whole file
// loaded by the file manager's search order and converted, the sample's
// block named by fileName (not copied: it must outlive the sample). 0 for a
// missing file or when memory runs out; a file that cannot be read shows
// the program's error box and ends the program.
Aud1Sample* audio_LoadSound(void* image, const char* name);
Aud1Sample* audio_RegisterSound(void* image, const char* name);
Aud1Sample* audio_LoadWav(const char* fileName);
// The emitter volume scale to 255 (start-up).
void sound_ResetEmitterVolume();
// Runs on the timer thread: refills the output stream from the mixer unless
// the output is off or a fill is already running.
void audio_DSoundTimerFill();
void audio_RestoreOutput();
void audio_SuspendOutput();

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
// Plays a bank entry without position at the effects level when the
// program has local output (null: nothing); the voices started.
struct SoundEntry;
int32_t sound_Play2D(const SoundEntry* entry);
// The game sound set's part-break entry (null: none), which the world plays
// at an object whose part breaks.
extern const SoundEntry* sound_PartBreakEntry;
// The command map's open and close entries (null: none).
extern const SoundEntry* sound_MapOpenEntry;
extern const SoundEntry* sound_MapCloseEntry;
// Stops every channel and forgets the emitter voices (pausing).
void sound_StopAllClearVoices();

// Every sound word back to its value at program start.
void sound_Reset();

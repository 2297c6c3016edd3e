// The sound loader's inner steps, for its tests and fuzzing: they return
// the fatal text of a file they cannot read instead of showing it.
#pragma once

#include <cstdint>

#include "sound/audio.h"

// The fatal text of every sound file the loader cannot read.
inline constexpr char kAudioUnknownSoundFile[] = "AUDIOMGR: Unknown Sound File .LWF";

// The size bytes of an image at the start of a heap block made into a
// sample, as audio_LoadSound does: in place, or in a new block named name
// (the image's block is then released). 0 with *fatal the fatal text when
// the file cannot be read (the image untouched), 0 with *fatal none when
// memory ran out (the image released).
Aud1Sample* audio_ConvertSoundImage(void* image, uint64_t size, const char* name, const char** fatal);

// Samples that bytes of IMA ADPCM blocks hold (a last block cut short
// holds its header's sample and two for each byte of codes).
uint64_t audio_AdpcmSampleCapacity(uint64_t bytes);
// count samples (at most the blocks' capacity) decoded into out.
void audio_DecodeAdpcm(const uint8_t* blocks, uint64_t bytes, uint32_t count, int16_t* out);

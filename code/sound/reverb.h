// The reverb every channel sends its effect level to: a stereo two-tap
// feedback delay on a ring of 4096 output frames, added to the front left
// and right outputs. Twenty presets come from the loose text file
// reverb.def when the mixer starts; the game picks one.
//
// reverb.def: the first line is skipped. Each preset is five lines, each
// reached past blanks, empty lines and whole lines beginning with ";" or ">":
//   input gain left, right
//   first tap delay n (n x 22 output frames)
//   second tap gain left, right
//   second tap delay n
//   first tap gain left, right
// A line beginning with "<" where a preset would start ends the file; at
// most 20 presets are read. Lines end at CR, LF or CR LF and none is longer
// than 159 characters. A number: blanks and commas before it, an optional
// "-", then digits, hexadecimal when followed by "H" or "h" (at most 10
// digits, accumulated in 32 bits, A-F counting 10-15 in decimal too). A gain
// is the number's low byte repeated in both halves of a signed 16-bit word.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kReverbPresets = 20;
constexpr uint32_t kReverbRingFrames = 4096;
constexpr uint32_t kReverbErrorSize = 80;

struct ReverbPreset {
    int16_t firstGainLeft;
    int16_t firstGainRight;
    int16_t secondGainLeft;
    int16_t secondGainRight;
    // Minus the taps' delays in output frames; used modulo the ring.
    uint32_t secondOffset;
    uint32_t firstOffset;
    int16_t inputGainLeft;
    int16_t inputGainRight;
};

// Every preset as it is without a file.
void reverb_SetDefaults(ReverbPreset* presets);
// Reads a reverb.def text over presets (those it does not reach are left
// alone). True when read; false with the fatal text in error.
bool reverb_ParseDef(const char* text, size_t size, ReverbPreset* presets, char (&error)[kReverbErrorSize]);

// The defaults, then reverb.def when it is a loose file in the game folder;
// an error in it is fatal.
void audio_ReverbInit();
// The whole loose file in a block named "Reverb" (the caller frees it) and
// its size, or null when there is no such file on disk.
void* audio_LoadReverbFile(const char* fileName, uint32_t* size);

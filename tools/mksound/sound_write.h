// Writes the sound files the game reads: "AUD1" and "SAMP" images (the
// 16-byte header: magic, u32 length in samples, u32 rate factor = rate x
// 2^29 / 44100 rounded, u8 gain shift, u8 0, u8 0, u8 16-bit flag; then the
// mono samples, an "AUD1" image with a guard of its first 4 samples again)
// and RIFF/WAVE files of 8-bit or 16-bit PCM or mono IMA ADPCM (our own
// encoder, whole 512-byte blocks, with a "fact" chunk of the sample count).
// On request a WAVE file carries chunks a reader has to walk past or fail
// on; they stand before "fmt " in the order asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SoundFileFormat {
    Aud1Pcm8,   // "AUD1", signed 8-bit
    Aud1Pcm16,  // "AUD1", signed 16-bit
    Samp,       // "SAMP", unsigned 8-bit (128 silence), no guard
    WavePcm8,   // unsigned 8-bit
    WavePcm16,
    WaveAdpcm,  // mono only
};

enum class SoundExtraChunk {
    List,         // "LIST" "INFO" with two even-sized entries
    NestedRiff,   // a second "RIFF" size "WAVE" head
    OddPadded,    // "LIST" "INFO" holding an odd-sized entry, its pad byte 0 written
    OddUnpadded,  // the same without the pad byte
    Large,        // a "junk" chunk of 2049 bytes
    Oversized,    // the data chunk's size counts 4096 bytes past the file's end
    Misplaced,    // "data" before "fmt "
};

// Samples interleaved by channel; AUD1 and SAMP images keep the first channel.
struct SoundSource {
    uint32_t rate = 22050;
    uint32_t channels = 1;
    std::vector<int16_t> samples;
};

struct SoundWriteOptions {
    SoundFileFormat format = SoundFileFormat::WavePcm16;
    uint8_t gainShift = 0;  // AUD1 and SAMP
    bool guard = true;      // AUD1: without it the image ends with the samples
    std::vector<SoundExtraChunk> extras;
    bool factGiven = false;  // a "fact" chunk with this count, in any format
    uint32_t factCount = 0;
};

// rate x 2^29 / 44100, rounded, as the header holds it (saturated at 32 bits).
uint32_t soundwrite_RateFactor(uint32_t rate);

// The samples of frames frames of a signal: "cosine" and "sine" at hz,
// "ramp" (from -amplitude up to amplitude over the frames), "square" at hz,
// "noise" (a fixed sequence) or "silence"; each channel the same signal, the
// second one at half the level; at most 2^26 frames. "" or what is wrong.
std::string soundwrite_MakeSignal(const std::string& name, uint32_t frames, uint32_t channels, uint32_t rate,
                                  double hz, int32_t amplitude, SoundSource* out);

// IMA ADPCM blocks of mono samples, each block whole (the last one padded
// with zero codes); decoded (if given) receives what a decoder gives back,
// one sample for each sample encoded.
std::vector<uint8_t> soundwrite_EncodeAdpcm(const std::vector<int16_t>& mono, std::vector<int16_t>* decoded);

// "" and the file in *out, else what cannot be written: no samples' rate,
// channels other than 1 or 2, ADPCM of more than one channel, an extra
// chunk in an AUD1 or SAMP image, more samples than a 32-bit length holds.
std::string soundwrite_Write(const SoundSource& source, const SoundWriteOptions& options,
                             std::vector<uint8_t>* out);

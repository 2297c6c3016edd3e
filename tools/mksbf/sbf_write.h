// Writes music banks ("SBF0"): a 24-byte header {magic, 0, data format (1:
// 8-bit blocks, 2: IMA ADPCM), 0, segment table offset, segment count}, the
// blocks of every segment, then the table of 32-byte records {16 bytes 0,
// first block offset, length in bytes, block size, length in frames}.
// ADPCM blocks are 4096 bytes: four stereo 1024-byte blocks of 1017 frames
// (headers first channel then second, then groups of 4 code bytes of each),
// encoded by mksound's encoder; 8-bit blocks are {u32 byte count, u8 gain
// shift of each channel, 2 bytes 0} and the interleaved unsigned frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kSbfAdpcmBlockBytes = 4096;
constexpr uint32_t kSbfAdpcmBlockFrames = 4068;
constexpr uint32_t kSbf8BlockFrames = 2048;
constexpr uint32_t kSbf8BlockBytes = 8 + 2 * kSbf8BlockFrames;

struct SbfSegmentSource {
    std::vector<int16_t> first, second;  // one sample a frame each, the same length
    uint8_t firstShift = 0, secondShift = 0;  // 8-bit blocks
    uint32_t blockSize = 0;  // 0: the format's; another value is written as given
};

struct SbfBank {
    uint32_t format = 2;  // 1: 8-bit
    std::vector<SbfSegmentSource> segments;
};

// What a player decodes of a segment, per channel (ADPCM: the encoder's
// reconstruction; 8-bit: each sample's top byte, as a signed value).
struct SbfDecoded {
    std::vector<int16_t> first, second;
};

// The bank file; decoded (if given) one record a segment.
std::vector<uint8_t> sbfwrite_Write(const SbfBank& bank, std::vector<SbfDecoded>* decoded);

// Field offsets for the hostile variants' patches.
constexpr uint32_t kSbfTableOffsetField = 16;
constexpr uint32_t kSbfCountField = 20;
uint32_t sbfwrite_RecordOffset(const std::vector<uint8_t>& file, uint32_t segment);

// The banks mksbf writes by name: "menumus" and "gamemus" (the game's),
// "tones" (ADPCM, segments of 5000 and 9000 frames, left and right tones
// apart), "pcm8" (8-bit with gain shifts 0/3 and 20/1, lengths not whole
// blocks), "ramp" (one ADPCM segment of 20 blocks), "skips" (block sizes
// 70000, 0 and 4353 around a playable segment), and the hostile "table-past",
// "count-past", "block-past", "segments2049", "count8-past", "short".
// "" and the bank, else what is wrong.
std::string sbfwrite_Form(const std::string& name, std::vector<uint8_t>* out, std::vector<SbfDecoded>* decoded);
// Every form name, for the tools and the fuzz seeds.
const std::vector<std::string>& sbfwrite_FormNames();

// IMA ADPCM as sound files hold it: mono blocks of 512 bytes, a 4-byte
// header {i16 first sample, u8 step index, u8 0} and 508 bytes of 4-bit
// codes, low nibble first, 1017 samples a block (the header's and 1016
// decoded). The sound loader decodes with it and tools/mksound encodes, so
// both follow one reconstruction, and it needs nothing to link.
#pragma once

#include <cstdint>

constexpr uint32_t kAdpcmBlockBytes = 512;
constexpr uint32_t kAdpcmBlockHeaderBytes = 4;
constexpr uint32_t kAdpcmBlockSamples = 1 + 2 * (kAdpcmBlockBytes - kAdpcmBlockHeaderBytes);  // 1017
constexpr uint32_t kAdpcmMaxStepIndex = 88;

inline constexpr int16_t kAdpcmStepTable[kAdpcmMaxStepIndex + 1] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

inline constexpr int8_t kAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The decoder's state between codes.
struct AdpcmState {
    int32_t sample;     // -32768..32767
    int32_t stepIndex;  // 0..88
};

inline int32_t adpcm_ClampIndex(int32_t index) {
    return index < 0 ? 0 : (index > static_cast<int32_t>(kAdpcmMaxStepIndex) ? kAdpcmMaxStepIndex : index);
}

// One 4-bit code applied to the state; the new sample.
inline int16_t adpcm_DecodeCode(AdpcmState* s, uint32_t code) {
    const int32_t step = kAdpcmStepTable[s->stepIndex];
    int32_t diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    int32_t v = (code & 8) ? s->sample - diff : s->sample + diff;
    v = v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
    s->sample = v;
    s->stepIndex = adpcm_ClampIndex(s->stepIndex + kAdpcmIndexTable[code & 15]);
    return static_cast<int16_t>(v);
}

// The compression component the transport squeezes its long datagrams
// with, as a table of its three operations: the transport holds a table,
// never a library found on disk.
//
// Our own LZ, byte-aligned. The compressed form is a run of tokens:
//   0x00..0x7F  t   then t + 1 literal bytes
//   0x80..0xFF  t   then u16 distance (little-endian, 1..65,535): copy
//                   (t & 0x7F) + 3 bytes from that far back in the output,
//                   overlapping where the distance is shorter
// A stream ends where its input ends; an empty stream expands to nothing.
#pragma once

#include <cstdint>

// What compress answers when the output does not fit its capacity.
constexpr uint32_t kPlatCompressFailed = 0xFFFFFFFFu;
// What expand answers for a truncated or damaged stream, or an output that
// does not fit.
constexpr int32_t kPlatExpandFailed = -1;

struct PlatCompressor {
    // Once, before the first use; the answer means nothing.
    int32_t (*init)();
    // The compressed size of the input written to output, in bits (whole
    // bytes here), or kPlatCompressFailed.
    uint32_t (*compress)(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity);
    // The expanded size in bytes, or kPlatExpandFailed; the input's end is
    // its length, and nothing past capacity is written.
    int32_t (*expand)(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity);
};

int32_t plat_CompressInit();
uint32_t plat_CompressBuffer(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity);
int32_t plat_ExpandBuffer(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity);

// The three above as one table.
extern const PlatCompressor plat_Compressor;

// The terrain's bit reader over a block in memory. A field of w bits (0..16)
// is the little-endian 32-bit word at the byte position shifted right by
// the bit position (0..7), low w bits kept; fields are packed least
// significant bit first and may straddle bytes. The block needs three spare
// bytes after its last field: every read is checked against the size
// first, and a read or skip past it reads 0, moves nothing and leaves the
// stream failed until the next bits_SetBuffer.
#pragma once

#include <cstdint>

struct BitStream {
    const uint8_t* buffer;
    uint32_t size;        // bytes holding fields; the block has 3 more
    int32_t owned;        // the stream frees the buffer (never set by the terrain)
    int32_t lastWidth;    // of the last field read
    uint32_t bytePosition;
    int32_t bitPosition;  // 0..7
    uint32_t lastMask;    // of the last field read
    int32_t failed;
};

void bits_Init(BitStream* s);
void bits_SetBuffer(BitStream* s, const uint8_t* buffer, uint32_t size, int32_t owned);
// A bit offset of 8 or more folds its whole bytes into the byte position.
void bits_Seek(BitStream* s, uint32_t bytePosition, uint32_t bitOffset);
uint32_t bits_Tell(const BitStream* s);
void bits_AlignByte(BitStream* s);
// Finishes a started byte, then moves to the next multiple of 4.
void bits_Align4(BitStream* s);
// Byte-aligns, then copies count bytes (none when they are not all there).
void bits_ReadBytes(BitStream* s, void* out, uint32_t count);
uint32_t bits_Read(BitStream* s, int32_t width);
// Moves on by count bits, as reads of them would.
void bits_Skip(BitStream* s, uint64_t count);

/*
 * Reads packed bit fields through a cursor held as a byte position and a bit position. Reads and
 * skips first pass one bounds test, which latches the failed flag, so a caller may run a series of
 * reads and look at the flag once at the end. Seeking and aligning move the cursor by their own
 * rules and never clear that flag.
 */
#include "terrain/polytrn_bits.h"

#include <cstring>

namespace {

// Whether count more bits lie inside the fields; a stream that fails stays put.
bool bits_Fits(BitStream* s, uint64_t count) {
    // Counted in 64 bits, since a 32-bit size times 8 can overflow.
    const uint64_t at = uint64_t{s->bytePosition} * 8 + static_cast<uint32_t>(s->bitPosition);
    if (!s->failed && at + count <= uint64_t{s->size} * 8) return true;
    s->failed = 1;
    return false;
}

}  // namespace

void bits_Init(BitStream* s) { *s = BitStream{}; }

void bits_SetBuffer(BitStream* s, const uint8_t* buffer, uint32_t size, int32_t owned) {
    bits_Init(s);
    s->buffer = buffer;
    s->size = buffer ? size : 0;
    s->owned = owned;
}

void bits_Seek(BitStream* s, uint32_t bytePosition, uint32_t bitOffset) {
    // Byte 10 with bit offset 19 lands on byte 12, bit 3. The position just past the last byte is
    // allowed.
    const uint64_t byte = uint64_t{bytePosition} + (bitOffset >> 3);
    if (byte > s->size) {
        s->failed = 1;
        return;
    }
    s->bytePosition = static_cast<uint32_t>(byte);
    s->bitPosition = static_cast<int32_t>(bitOffset & 7);
}

uint32_t bits_Tell(const BitStream* s) { return s->bytePosition; }

void bits_AlignByte(BitStream* s) {
    if (s->bitPosition == 0) return;
    s->bitPosition = 0;
    ++s->bytePosition;
}

void bits_Align4(BitStream* s) {
    bits_AlignByte(s);
    // Rounding up within 3 of the 32-bit limit wraps to 0, which the second test below catches.
    const uint32_t aligned = (s->bytePosition + 3) & ~3u;
    if (aligned > s->size || aligned < s->bytePosition) {
        s->failed = 1;
        return;
    }
    s->bytePosition = aligned;
}

void bits_ReadBytes(BitStream* s, void* out, uint32_t count) {
    bits_AlignByte(s);
    if (!bits_Fits(s, uint64_t{count} * 8)) return;
    std::memcpy(out, s->buffer + s->bytePosition, count);
    s->bytePosition += count;
}

uint32_t bits_Read(BitStream* s, int32_t width) {
    if (width < 0 || width > 16 || !bits_Fits(s, static_cast<uint32_t>(width))) return 0;
    const uint8_t* p = s->buffer + s->bytePosition;
    // Four bytes always hold the field: the worst case, 16 bits from bit 7, needs 23.
    const uint32_t word = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    s->lastWidth = width;
    s->lastMask = (1u << width) - 1;
    const uint32_t value = (word >> s->bitPosition) & s->lastMask;
    // From bit 5, a 6-bit field ends at 11: one byte on, bit 3.
    s->bitPosition += width;
    s->bytePosition += static_cast<uint32_t>(s->bitPosition >> 3);
    s->bitPosition &= 7;
    return value;
}

void bits_Skip(BitStream* s, uint64_t count) {
    if (!bits_Fits(s, count)) return;
    const uint64_t bits = static_cast<uint64_t>(s->bitPosition) + count;
    s->bytePosition += static_cast<uint32_t>(bits >> 3);
    s->bitPosition = static_cast<int32_t>(bits & 7);
}

// Large signed values in 16 bits for the object-state messages: a 12-bit
// mantissa under an odd shift of 1 to 15, so the top bit of the magnitude
// always lands in bit 14 or 15 of the shifted value.
#include <bit>

#include "net/net_msg.h"

uint16_t net_PackValue16(int32_t value) {
    const uint32_t sign = value < 0 ? 1u : 0u;
    const uint32_t a = static_cast<uint32_t>(value) ^ (sign ? 0xFFFFFFFFu : 0u);
    const int32_t high = a ? 31 - std::countl_zero(a) : 0;
    const uint32_t shift = high < 15 ? 1u : (static_cast<uint32_t>(high - 15) | 1u);
    return static_cast<uint16_t>(((a >> shift) & 0xFFF0u) | (shift & 14u) | sign);
}

int32_t net_UnpackValue16(uint16_t packed) {
    const uint32_t a = (packed & 0xFFF0u) << ((packed & 15u) | 1u);
    return static_cast<int32_t>(packed & 1u ? ~a : a);
}

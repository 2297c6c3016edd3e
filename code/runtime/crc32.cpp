#include "runtime/crc32.h"

#include <array>

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

// Entry i: the register after shifting i, placed in the top byte, through
// eight steps of the polynomial.
constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
        table[i] = r;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

uint32_t crc32_Compute(const void* data, int32_t length) {
    uint32_t r = 0xFFFFFFFFu;
    if (!data) return r;
    const auto* p = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < length; ++i) r = (r << 8) ^ kTable[(r >> 24) ^ p[i]];
    return r;
}

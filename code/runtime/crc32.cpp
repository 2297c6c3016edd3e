#include "runtime/crc32.h"

#include <array>

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

// kTables[0][i]: the register after shifting i, placed in the top byte,
// through eight steps of the polynomial. kTables[k][i]: the same byte
// followed by k zero bytes, so sixteen bytes fold into the register at once.
constexpr std::array<std::array<uint32_t, 256>, 16> makeTables() {
    std::array<std::array<uint32_t, 256>, 16> tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
        tables[0][i] = r;
    }
    for (int k = 1; k < 16; ++k)
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t prev = tables[k - 1][i];
            tables[k][i] = (prev << 8) ^ tables[0][prev >> 24];
        }
    return tables;
}

constexpr std::array<std::array<uint32_t, 256>, 16> kTables = makeTables();

uint32_t stepByte(uint32_t r, uint8_t byte) { return (r << 8) ^ kTables[0][(r >> 24) ^ byte]; }

}  // namespace

uint32_t crc32_Compute(const void* data, int32_t length) {
    uint32_t r = 0xFFFFFFFFu;
    if (!data || length <= 0) return r;
    const auto* p = static_cast<const uint8_t*>(data);
    const uint8_t* const end = p + length;
    // Bytes are read one by one and assembled, so neither the alignment nor
    // the host's byte order matters.
    while (end - p >= 16) {
        const uint32_t hi = r ^ (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
        r = kTables[15][hi >> 24] ^ kTables[14][(hi >> 16) & 0xFF] ^ kTables[13][(hi >> 8) & 0xFF] ^
            kTables[12][hi & 0xFF];
        r ^= kTables[11][p[4]] ^ kTables[10][p[5]] ^ kTables[9][p[6]] ^ kTables[8][p[7]] ^ kTables[7][p[8]] ^
             kTables[6][p[9]] ^ kTables[5][p[10]] ^ kTables[4][p[11]] ^ kTables[3][p[12]] ^ kTables[2][p[13]] ^
             kTables[1][p[14]] ^ kTables[0][p[15]];
        p += 16;
    }
    while (p < end) r = stepByte(r, *p++);
    return r;
}

#include "runtime/crc32.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KESTREL_CRC_FOLDING 1
#endif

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

// The register r carried on over the bytes.
uint32_t tables_Continue(uint32_t r, const uint8_t* p, const uint8_t* end) {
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

#ifdef KESTREL_CRC_FOLDING

// x^n modulo the polynomial, bit i the coefficient of x^i.
constexpr uint64_t powerMod(int n) {
    uint64_t r = 1;
    for (int i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x100000000u) r ^= 0x100000000u | kPolynomial;
    }
    return r;
}

// The data as one polynomial, its first bit the highest power. Sixteen bytes
// reversed into a register put the first bit at bit 127, so the register is
// the block's polynomial. A block V followed, d bits on, by others stands for
// V * x^d: with V = H * x^64 + L that is congruent to H * (x^(d+64) mod P) +
// L * (x^d mod P), two carry-less products of under 96 bits that are added
// to the block d bits on. Four lanes folded 512 bits a step, then into one,
// leave sixteen bytes congruent to everything read, so the register over
// those bytes and the tail is the register over the whole.
constexpr int64_t kFoldMinimum = 64;

__attribute__((target("pclmul,ssse3"))) inline __m128i fold(__m128i v, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(v, k, 0x11), _mm_clmulepi64_si128(v, k, 0x00)), next);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i load(__m128i reverse, const uint8_t* at) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverse);
}

// Sixteen bytes congruent to the blocks from p on (the starting register
// added to the first), with p left after the last whole block.
__attribute__((target("pclmul,ssse3"))) __m128i narrow_Fold(const uint8_t*& p, const uint8_t* end, __m128i reverse) {
    const __m128i by512 = _mm_set_epi64x(static_cast<int64_t>(powerMod(576)), static_cast<int64_t>(powerMod(512)));
    const __m128i by128 = _mm_set_epi64x(static_cast<int64_t>(powerMod(192)), static_cast<int64_t>(powerMod(128)));
    __m128i v0 = _mm_xor_si128(load(reverse, p), _mm_set_epi32(static_cast<int32_t>(0xFFFFFFFFu), 0, 0, 0));
    __m128i v1 = load(reverse, p + 16);
    __m128i v2 = load(reverse, p + 32);
    __m128i v3 = load(reverse, p + 48);
    p += 64;
    for (; end - p >= 64; p += 64) {
        v0 = fold(v0, by512, load(reverse, p));
        v1 = fold(v1, by512, load(reverse, p + 16));
        v2 = fold(v2, by512, load(reverse, p + 32));
        v3 = fold(v3, by512, load(reverse, p + 48));
    }
    __m128i v = fold(fold(fold(v0, by128, v1), by128, v2), by128, v3);
    for (; end - p >= 16; p += 16) v = fold(v, by128, load(reverse, p));
    return v;
}

// The same with two blocks to a register: eight lanes folded 1024 bits a
// step, where the CPU multiplies 256-bit registers.
constexpr int64_t kWideMinimum = 256;

__attribute__((target("vpclmulqdq,avx2,pclmul,ssse3"))) inline __m256i wide_Fold(__m256i v, __m256i k, __m256i next) {
    return _mm256_xor_si256(
        _mm256_xor_si256(_mm256_clmulepi64_epi128(v, k, 0x11), _mm256_clmulepi64_epi128(v, k, 0x00)), next);
}

__attribute__((target("vpclmulqdq,avx2,pclmul,ssse3"))) inline __m256i wide_Load(__m256i reverse, const uint8_t* at) {
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), reverse);
}

__attribute__((target("vpclmulqdq,avx2,pclmul,ssse3"))) __m128i wide_FoldAll(const uint8_t*& p, const uint8_t* end,
                                                                              __m128i reverse) {
    const __m256i reverse2 = _mm256_broadcastsi128_si256(reverse);
    const __m256i by1024 = _mm256_broadcastsi128_si256(
        _mm_set_epi64x(static_cast<int64_t>(powerMod(1088)), static_cast<int64_t>(powerMod(1024))));
    const __m128i by128 = _mm_set_epi64x(static_cast<int64_t>(powerMod(192)), static_cast<int64_t>(powerMod(128)));
    __m256i v[4];
    for (int i = 0; i < 4; ++i) v[i] = wide_Load(reverse2, p + 32 * i);
    v[0] = _mm256_xor_si256(v[0], _mm256_set_epi32(0, 0, 0, 0, static_cast<int32_t>(0xFFFFFFFFu), 0, 0, 0));
    p += 128;
    for (; end - p >= 128; p += 128)
        for (int i = 0; i < 4; ++i) v[i] = wide_Fold(v[i], by1024, wide_Load(reverse2, p + 32 * i));
    __m128i r = _mm256_castsi256_si128(v[0]);
    r = fold(r, by128, _mm256_extracti128_si256(v[0], 1));
    for (int i = 1; i < 4; ++i) {
        r = fold(r, by128, _mm256_castsi256_si128(v[i]));
        r = fold(r, by128, _mm256_extracti128_si256(v[i], 1));
    }
    for (; end - p >= 16; p += 16) r = fold(r, by128, load(reverse, p));
    _mm256_zeroupper();
    return r;
}

bool wide_Available() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2");
    }();
    return available;
}

__attribute__((target("pclmul,ssse3"))) uint32_t folded_Compute(const uint8_t* p, const uint8_t* end) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i v = end - p >= kWideMinimum && wide_Available() ? wide_FoldAll(p, end, reverse)
                                                                  : narrow_Fold(p, end, reverse);
    alignas(16) uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(v, reverse));
    return tables_Continue(tables_Continue(0, bytes, bytes + 16), p, end);
}

bool folding_Available() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    }();
    return available;
}

#endif

}  // namespace

uint32_t crc32_ComputeTables(const void* data, int32_t length) {
    if (!data || length <= 0) return 0xFFFFFFFFu;
    const auto* p = static_cast<const uint8_t*>(data);
    return tables_Continue(0xFFFFFFFFu, p, p + length);
}

int32_t crc32_HasFolding() {
#ifdef KESTREL_CRC_FOLDING
    return folding_Available() ? 1 : 0;
#else
    return 0;
#endif
}

uint32_t crc32_ComputeFolded(const void* data, int32_t length) {
#ifdef KESTREL_CRC_FOLDING
    if (data && length >= kFoldMinimum && folding_Available()) {
        const auto* p = static_cast<const uint8_t*>(data);
        return folded_Compute(p, p + length);
    }
#endif
    return crc32_ComputeTables(data, length);
}

uint32_t crc32_Compute(const void* data, int32_t length) { return crc32_ComputeFolded(data, length); }

// The datagram copy of the loopback queues.
#include "net/link_local.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace {

// The last 32 bytes first: the loop then stops at a whole step and the tail
// it rewrites holds the same bytes.
__attribute__((target("avx"))) void copyWide(uint8_t* to, const uint8_t* from, size_t n) {
    // Read before the loops move from and lower n. It needs n of at least 32, which the caller's
    // threshold of 1024 ensures.
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + n - 32));
    uint8_t* const tail = to + n - 32;
    for (; n >= 128; n -= 128, from += 128, to += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 64));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 96));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 64), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 96), d);
    }
    for (; n >= 32; n -= 32, from += 32, to += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
    // With n = 1100 the first loop copies 1024 bytes and the second 64, leaving 12; this store
    // covers bytes 1068 to 1099, writing 20 of them again.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(tail), last);
    // Clears the upper register halves, so that SSE code run afterwards pays no transition
    // penalty.
    _mm256_zeroupper();
}

// Set during static initialization; a copy made before that reads false and takes the memcpy path.
const bool g_wide = __builtin_cpu_supports("avx");

}  // namespace

void link_CopyDatagram(uint8_t* to, const uint8_t* from, size_t n) {
    if (n >= 1024 && g_wide)
        copyWide(to, from, n);
    else if (n)
        std::memcpy(to, from, n);
}
#else
void link_CopyDatagram(uint8_t* to, const uint8_t* from, size_t n) {
    if (n) std::memcpy(to, from, n);
}
#endif

// Names hashed ignoring case, eight characters at a time, for the indexes
// of named records: equal hashes for names that ascii_SameIgnoringCase
// finds equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Eight characters with their ASCII letters folded to lower case at once: a
// byte's top bit marks it upper case, moved to its 0x20 bit.
inline uint64_t text_FoldEight(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t low = w & (0x7F * kOnes);
    const uint64_t upper = (low + (0x80 - 'A') * kOnes) & ~(low + (0x80 - 'Z' - 1) * kOnes) & ~w & (0x80 * kOnes);
    return w | (upper >> 2);
}

// The hash of the first n characters of name, ignoring case.
inline uint64_t text_FoldHash(const char* name, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    const auto mix = [&](uint64_t w) { h = (h ^ text_FoldEight(w)) * 0xFF51AFD7ED558CCDull; };
    size_t i = 0;
    for (uint64_t w; i + 8 <= n; i += 8) mix((std::memcpy(&w, name + i, 8), w));
    // The rest: the last eight characters without those already mixed (one
    // load, no partial copy), or a short name character by character.
    if (i < n) {
        uint64_t w = 0;
        if (n >= 8) {
            std::memcpy(&w, name + n - 8, 8);
            w >>= 8 * (8 - (n - i));
        } else {
            for (size_t j = 0; j < n; ++j) w |= uint64_t{static_cast<uint8_t>(name[j])} << (8 * j);
        }
        mix(w);
    }
    return h ^ (h >> 32);
}

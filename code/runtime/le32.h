// Little-endian 32-bit words of on-disk records, read and written byte by
// byte whatever the host's order and the data's alignment.
#pragma once

#include <cstdint>

inline uint32_t le32_Read(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void le32_Write(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Little-endian words in byte buffers.
#pragma once

#include <cstdint>

namespace gfx8 {

// Words are built and split one byte at a time, lowest byte first, so pointers need no alignment
// and the host's byte order doesn't matter; wr24 and wr32 build on wr16, which drops higher bits.
inline uint32_t rd16(const uint8_t* p) { return p[0] | p[1] << 8; }
inline uint32_t rd24(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }
inline uint32_t rd32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void wr16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void wr24(uint8_t* p, uint32_t v) {
    wr16(p, v);
    p[2] = static_cast<uint8_t>(v >> 16);
}
inline void wr32(uint8_t* p, uint32_t v) {
    wr16(p, v);
    wr16(p + 2, v >> 16);
}

}  // namespace gfx8

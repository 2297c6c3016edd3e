// Image files built in code for the loader tests: TGA and BMP headers
// field by field, little-endian.
#pragma once

#include <cstdint>
#include <vector>

namespace ximg {

using Bytes = std::vector<uint8_t>;

// Low byte first; bits above 16 are dropped.
inline void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// The fields without defaults must be given by the caller. Designated initialisers have to follow
// this declaration order, which is not the order of the bytes in the file.
struct TgaHeader {
    uint8_t type;
    uint8_t mapType = 0;
    uint16_t mapFirst = 0, mapLength = 0;
    uint8_t mapBits = 0;
    uint16_t w, h;
    uint8_t bits;
    uint8_t descriptor = 0;
    uint8_t idLength = 0;
};

// The header comes to 18 bytes. The rest holds the colour map, if there is one, and then the pixel
// data.
inline Bytes makeTga(const TgaHeader& t, const Bytes& rest) {
    Bytes b = {t.idLength, t.mapType, t.type};
    put16(b, t.mapFirst);
    put16(b, t.mapLength);
    b.push_back(t.mapBits);
    put16(b, 0);
    put16(b, 0);
    put16(b, t.w);
    put16(b, t.h);
    b.push_back(t.bits);
    b.push_back(t.descriptor);
    // Filler for the id field, which a reader has to step over to find the map or pixels.
    b.insert(b.end(), t.idLength, 'i');
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// rows as stored, each already padded to 4 bytes.
inline Bytes makeBmp(int32_t w, int32_t h, uint16_t bits, uint32_t coloursUsed, const Bytes& palette,
                     const Bytes& rows) {
    Bytes b = {'B', 'M'};
    // Pixels start after the 14-byte file header, the 40-byte info header and the palette.
    const uint32_t at = 14 + 40 + uint32_t(palette.size());
    put32(b, at + uint32_t(rows.size()));
    put32(b, 0);
    put32(b, at);
    put32(b, 40);
    put32(b, uint32_t(w));
    // A negative height keeps its two's complement bits and marks rows stored top first.
    put32(b, uint32_t(h));
    put16(b, 1);
    put16(b, bits);
    put32(b, 0);
    put32(b, uint32_t(rows.size()));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, coloursUsed);
    put32(b, 0);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

}  // namespace ximg

// The fields of a DDS file's header that the tests check, read back.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Holds the header words as host integers, with one byte more for the magic so that it compares as
// a C string.
struct DdsHeaderFields {
    char magic[5];
    uint32_t size, flags, height, width, pitchOrLinearSize, mipMapCount;
    uint32_t pfSize, pfFlags, fourCC, rgbBits, rMask, gMask, bMask, aMask;
    uint32_t caps;
};

// Assembles a little-endian word from the highest byte down, whatever the host's byte order. The
// caller makes sure that four bytes exist at the offset.
inline uint32_t ddsWordAt(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// False when the bytes are shorter than the magic and header.
inline bool ddsReadHeader(const std::string& bytes, DdsHeaderFields* h) {
    // Covers each read below, the last of which ends at byte 112; on failure h is left untouched.
    if (bytes.size() < 128) return false;
    std::memcpy(h->magic, bytes.data(), 4);
    h->magic[4] = 0;
    h->size = ddsWordAt(bytes, 4);
    h->flags = ddsWordAt(bytes, 8);
    h->height = ddsWordAt(bytes, 12);
    h->width = ddsWordAt(bytes, 16);
    h->pitchOrLinearSize = ddsWordAt(bytes, 20);
    // The depth at offset 24 is skipped, as are the reserved words from 32 to 75.
    h->mipMapCount = ddsWordAt(bytes, 28);
    h->pfSize = ddsWordAt(bytes, 76);
    h->pfFlags = ddsWordAt(bytes, 80);
    h->fourCC = ddsWordAt(bytes, 84);
    h->rgbBits = ddsWordAt(bytes, 88);
    h->rMask = ddsWordAt(bytes, 92);
    h->gMask = ddsWordAt(bytes, 96);
    h->bMask = ddsWordAt(bytes, 100);
    h->aMask = ddsWordAt(bytes, 104);
    h->caps = ddsWordAt(bytes, 108);
    return true;
}

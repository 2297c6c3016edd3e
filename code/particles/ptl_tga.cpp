/*
 * Decodes a TGA file held in memory into 32-bit pixels with the top row first. The header is
 * checked before the image is touched; then the type and depth choose a plain or a run-length
 * reader, each given a function that turns one stored pixel into 0xAARRGGBB. The picture starts
 * out as zeros, so whatever a reader doesn't reach stays transparent black. The rows are swapped
 * last.
 */
#include "particles/ptl_tga.h"

#include <algorithm>

namespace {

// Low byte first, read bytewise so that alignment and the machine's byte order don't matter: 0x00,
// 0x02 gives 512.
uint32_t u16At(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

uint32_t bgr(const uint8_t* p) {
    return 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

uint32_t bgra(const uint8_t* p) { return (bgr(p) & 0x00FFFFFFu) | static_cast<uint32_t>(p[3]) << 24; }

// Fills pixels from data[at, size): each pixel of bytesPer bytes read by
// read; stops where the data ends.
template <typename Read>
void readPlain(const uint8_t* data, size_t size, size_t at, size_t bytesPer, std::vector<uint32_t>* pixels, Read read) {
    // The test comes first because size - at is unsigned and would wrap when the header points
    // past the end. A partial last pixel is rounded away.
    const size_t available = at < size ? (size - at) / bytesPer : 0;
    const size_t count = std::min(available, pixels->size());
    for (size_t i = 0; i < count; ++i) (*pixels)[i] = read(data + at + i * bytesPer);
}

void readRle(const uint8_t* data, size_t size, size_t at, size_t bytesPer, std::vector<uint32_t>* pixels) {
    const auto read = [&](const uint8_t* p) { return bytesPer == 4 ? bgra(p) : bgr(p); };
    size_t written = 0;
    while (written < pixels->size() && at < size) {
        const uint8_t c = data[at++];
        // The low 7 bits hold the length less one: 0x83 repeats one stored pixel four times, 0x03
        // is followed by four separate pixels.
        const size_t run = std::min<size_t>((c & 127u) + 1u, pixels->size() - written);
        if (c >= 128) {
            if (size - at < bytesPer) return;
            std::fill_n(pixels->begin() + static_cast<std::ptrdiff_t>(written), run, read(data + at));
            at += bytesPer;
            written += run;
        } else {
            for (size_t i = 0; i < run; ++i, ++written, at += bytesPer) {
                // Position at moves on only after this check, so it never passes size and the
                // subtraction can't wrap.
                if (size - at < bytesPer) return;
                (*pixels)[written] = read(data + at);
            }
        }
    }
}

}  // namespace

bool ptl_DecodeTga(const uint8_t* data, size_t size, bool headerOnly, RgbaImage* out) {
    if (!data || size < kPtlTgaHeaderSize) return false;
    const uint32_t width = u16At(data + 12), height = u16At(data + 14);
    if (width > static_cast<uint32_t>(kPtlTgaMaxSide) || height > static_cast<uint32_t>(kPtlTgaMaxSide)) return false;
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->pixels.clear();
    if (headerOnly) {
        out->state = 1;
        return true;
    }
    const size_t count = static_cast<size_t>(width) * height;
    out->pixels.assign(count, 0);
    const uint32_t type = data[2], bits = data[16], mapBits = data[7];
    const size_t at = kPtlTgaHeaderSize + data[0];
    if (type == 1 && mapBits == 24) {
        // The map starts at at, and the index bytes follow its 3-byte entries.
        const size_t mapLength = u16At(data + 5), indexAt = at + mapLength * 3;
        const auto entry = [&](const uint8_t* p) -> uint32_t {
            const size_t e = at + static_cast<size_t>(*p) * 3;
            return *p < mapLength && e + 3 <= size ? bgr(data + e) : 0u;
        };
        readPlain(data, size, indexAt, 1, &out->pixels, entry);
    } else if (type == 2 && bits == 24) {
        readPlain(data, size, at, 3, &out->pixels, bgr);
    } else if (type == 2 && bits == 32) {
        readPlain(data, size, at, 4, &out->pixels, bgra);
    } else if (type == 3 && bits == 8) {
        readPlain(data, size, at, 1, &out->pixels,
                  [](const uint8_t* p) { return 0xFF000000u | static_cast<uint32_t>(*p) * 0x010101u; });
    } else if (type == 10 && (bits == 24 || bits == 32)) {
        readRle(data, size, at, bits / 8u, &out->pixels);
    }
    // An odd height leaves its middle row alone: with 5 rows, 0 and 4 then 1 and 3 change places.
    for (uint32_t row = 0; row < height / 2; ++row)
        std::swap_ranges(out->pixels.begin() + static_cast<std::ptrdiff_t>(row) * width,
                         out->pixels.begin() + static_cast<std::ptrdiff_t>(row + 1) * width,
                         out->pixels.begin() + static_cast<std::ptrdiff_t>(height - 1 - row) * width);
    out->state = 2;
    return true;
}

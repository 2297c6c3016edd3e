#include "mkptl/tga_set.h"

#include <vector>

#include "mkimage/tga_write.h"
#include "tool_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The shared writer's header, retyped: image type, bits per pixel, colour
// map, and bottom row first (descriptor 0).
Bytes header(uint32_t w, uint32_t h, uint8_t type, uint8_t bits, uint8_t mapBits = 0, uint16_t mapLength = 0) {
    Bytes head = tga_Encode(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0));
    head.resize(18);
    head[1] = mapLength ? 1 : 0;
    head[2] = type;
    head[5] = static_cast<uint8_t>(mapLength);
    head[6] = static_cast<uint8_t>(mapLength >> 8);
    head[7] = mapBits;
    head[16] = bits;
    head[17] = bits == 32 ? 8 : 0;
    return head;
}

void appendPixel(Bytes* out, uint32_t argb, uint32_t bytes) {
    for (uint32_t k = 0; k < bytes; ++k) out->push_back(static_cast<uint8_t>(argb >> (8 * k)));
}

// Rows bottom first, each pixel as bytes of blue, green, red (and alpha).
Bytes plain(uint32_t w, uint32_t h, uint8_t type, uint8_t bits) {
    Bytes f = header(w, h, type, bits);
    for (uint32_t y = h; y-- > 0;)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = tgaset_Pixel(x, y);
            if (bits == 8) f.push_back(static_cast<uint8_t>(p));
            else appendPixel(&f, bits == 32 ? (p & 0x00FFFFFFu) | ((x * 3) & 255u) << 24 : p, bits / 8u);
        }
    return f;
}

// Run-length, rows bottom first: literal packets of up to 128 pixels, but
// the top row (stored last) is runs of pixel (0, 0).
Bytes runLength(uint32_t w, uint32_t h, uint8_t bits) {
    Bytes f = header(w, h, 10, bits);
    for (uint32_t y = h; y-- > 0;) {
        if (y == 0) {
            for (uint32_t x = 0; x < w; x += 128) {
                const uint32_t n = w - x < 128 ? w - x : 128;
                f.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
                appendPixel(&f, tgaset_Pixel(0, 0), bits / 8u);
            }
            continue;
        }
        for (uint32_t x = 0; x < w; x += 128) {
            const uint32_t n = w - x < 128 ? w - x : 128;
            f.push_back(static_cast<uint8_t>(n - 1));
            for (uint32_t i = 0; i < n; ++i) appendPixel(&f, tgaset_Pixel(x + i, y), bits / 8u);
        }
    }
    return f;
}

// A map of 64 entries (entry i: the picture's pixel (i, 0)), an index per
// pixel of x & 63; indexPast makes the first stored pixel index 200.
Bytes mapped(uint32_t w, uint32_t h, bool indexPast) {
    Bytes f = header(w, h, 1, 8, 24, 64);
    for (uint32_t i = 0; i < 64; ++i) appendPixel(&f, tgaset_Pixel(i, 0), 3);
    for (uint32_t y = h; y-- > 0;)
        for (uint32_t x = 0; x < w; ++x) f.push_back(static_cast<uint8_t>(x & 63));
    if (indexPast) f[18 + 64 * 3] = 200;
    return f;
}

}  // namespace

uint32_t tgaset_Pixel(uint32_t x, uint32_t y) {
    return 0xFF000000u | ((4 * x) & 255u) << 16 | ((8 * y) & 255u) << 8 | ((x + y) & 255u);
}

bool tgaset_Write(const std::string& folder) {
    Bytes runPast = header(4, 2, 10, 24);
    runPast.insert(runPast.end(), {0xFF, 1, 2, 3, 0x7F, 4, 5, 6});
    Bytes truncated = plain(64, 32, 2, 32);
    truncated.resize(18 + 64 * 4 * 5 + 2);
    Bytes typeEleven = plain(8, 8, 2, 8);
    typeEleven[2] = 11;
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"true24.tga", plain(64, 32, 2, 24)},
        {"true32.tga", plain(64, 32, 2, 32)},
        {"grey8.tga", plain(64, 32, 3, 8)},
        {"mapped.tga", mapped(64, 32, false)},
        {"rle24.tga", runLength(64, 32, 24)},
        {"rle32.tga", runLength(300, 4, 32)},
        {"side256x128.tga", plain(256, 128, 2, 32)},
        {"side600x8.tga", plain(600, 8, 2, 32)},
        {"side8x600.tga", plain(8, 600, 2, 32)},
        {"index_past_map.tga", mapped(64, 32, true)},
        {"run_past_picture.tga", runPast},
        {"type11.tga", typeEleven},
        {"truncated.tga", truncated},
        {"wide65535.tga", header(65535, 1, 2, 32)},
    };
    for (const auto& [name, bytes] : files)
        if (!tool_WriteFile(folder + "/" + name, bytes)) return false;
    return true;
}

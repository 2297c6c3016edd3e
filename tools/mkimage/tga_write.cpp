/*
 * Turns a pixel array into the bytes of a TGA image and stores them in a file. One shared encoder
 * serves both row orders, and the public functions differ only in the order they ask for. Bad
 * dimensions travel as an empty byte vector, which the file step reports as false.
 */
#include "mkimage/tga_write.h"

#include <fstream>

namespace {

// Low byte first, as TGA stores its sizes: 640 (0x0280) becomes 80 02.
void put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> encode(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, bool bottomUp) {
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return {};
    if (argb.size() != static_cast<size_t>(width) * height) return {};
    std::vector<uint8_t> out;
    out.reserve(18 + argb.size() * 4);
    // Type 2 is uncompressed true colour. These 12 bytes, the two sizes and the two bytes after
    // them make the 18-byte header.
    for (uint8_t b : {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}) out.push_back(b);
    put16(&out, width);
    put16(&out, height);
    out.push_back(32);
    out.push_back(bottomUp ? 0x08 : 0x28);  // 8 alpha bits; 0x20: top row first
    for (uint32_t row = 0; row < height; ++row) {
        // Bottom up with height 3 takes rows 2, 1, 0.
        const size_t first = static_cast<size_t>(bottomUp ? height - 1 - row : row) * width;
        // The lowest byte goes first, so 0xAARRGGBB is stored as B, G, R, A.
        for (size_t i = first; i < first + width; ++i)
            for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(argb[i] >> (8 * k)));
    }
    return out;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Returns before the open, which would truncate a file already there.
    if (bytes.empty()) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out a write error still held in the buffer; a failed open also ends as
    // false.
    return static_cast<bool>(f.flush());
}

}  // namespace

std::vector<uint8_t> tga_Encode(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    return encode(width, height, argb, false);
}

std::vector<uint8_t> tga_EncodeBottomUp(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    return encode(width, height, argb, true);
}

bool tga_WriteFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    return write(path, tga_Encode(width, height, argb));
}

bool tga_WriteGameFile(const std::string& path, uint32_t width, uint32_t height,
                       const std::vector<uint32_t>& argb) {
    return write(path, tga_EncodeBottomUp(width, height, argb));
}

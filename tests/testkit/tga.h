// Images of the pixel tests and our TGA files of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx8test {

// 0xAARRGGBB pixels, top row first.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(uint32_t x, uint32_t y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// The largest channel difference of two 0xAARRGGBB words; alpha is compared
// only when withAlpha.
int ChannelDiff(uint32_t a, uint32_t b, bool withAlpha = true);

// Our TGA files: uncompressed true colour, 32 bits, top row first. The
// reader takes 24 and 32 bits in either row order and checks every size.
bool tga_Write(const std::string& path, const Image& image);
bool tga_Read(const std::string& path, Image* image);

}  // namespace gfx8test

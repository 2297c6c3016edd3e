// Writes DDS files: "DDS ", the 124-byte header, then every level from the
// largest down. The levels below the first are box-filtered from the one
// above (each texel the rounded mean of a 2x2 square of it, the square
// clamped to the level at an odd edge); DXT levels are encoded by the
// device core's encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx8/gfx8.h"

// An image of 0xAARRGGBB texels, row by row from the top.
struct DdsImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> texels;
};

// The largest side written, as large as the loaders take.
constexpr uint32_t kDdsMaxSide = 8192;
constexpr uint32_t kDdsHeaderBytes = 128;  // the magic and the header

// The next level down: max(1, side / 2) each way; no image (0x0) for an
// image without texels or whose texels do not match its size.
DdsImage dds_HalveLevel(const DdsImage& level);

// "" and the file in *out, else what cannot be written: a format other
// than A8R8G8B8, DXT1, DXT3 and DXT5, a side of 0 or above kDdsMaxSide,
// texels that do not match the size, or more levels than the full chain.
// levels 0 writes the full chain.
std::string dds_Write(const DdsImage& top, gfx8::Format format, uint32_t levels, std::vector<uint8_t>* out);

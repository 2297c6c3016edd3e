/*
 * Fills an image either by decoding a TGA file or by computing a named test pattern. Both ways
 * clear the image first and set its size only after their checks, so a refused input leaves it
 * empty and returns the reason as text. Texels end up as 0xAARRGGBB words, row by row from the top
 * left.
 */
#include "mkdds/dds_source.h"

namespace {

constexpr size_t kTgaHeaderBytes = 18;

// 0 at the top left to 255 at the bottom right.
uint32_t diagonal(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    // The guard avoids dividing by zero for a single texel. In a 4x4 image, texel (1,1) gives 2 *
    // 255 / 6 = 85.
    return width + height > 2 ? (x + y) * 255 / (width + height - 2) : 0;
}

// Within a cell the colours lie on one line, as a DXT block holds them best.
uint32_t checkerTexel(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t cell) {
    const uint32_t v = diagonal(x, y, width, height);
    // Blue is 0x40 in odd cells and 0xC0 in even ones, which dds_MakePattern relies on to tell
    // them apart. With v = 100, red and green are 50 and 77 here, 100 and 155 below.
    if ((x / cell + y / cell) % 2) return 0xFF000000u | v / 2 << 16 | (255 - v) / 2 << 8 | 0x40;
    return 0xFF000000u | v << 16 | (255 - v) << 8 | 0xC0;
}

}  // namespace

std::string dds_ReadTga(const std::vector<uint8_t>& bytes, DdsImage* out) {
    *out = {};
    if (bytes.size() < kTgaHeaderBytes) return "shorter than a TGA header";
    const uint8_t idLength = bytes[0], colourMapType = bytes[1], imageType = bytes[2];
    const uint32_t width = bytes[12] | bytes[13] << 8, height = bytes[14] | bytes[15] << 8;
    const uint8_t bits = bytes[16], descriptor = bytes[17];
    if (colourMapType != 0 || imageType != 2 || bits != 32)
        return "not a 32-bit uncompressed true-colour TGA (type " + std::to_string(imageType) + ", " +
               std::to_string(bits) + " bits, colour map " + std::to_string(colourMapType) + ")";
    if (descriptor & 0x10) return "a TGA stored right to left";
    // Computed in 64 bits, since two sides of 65535 need about 17 billion bytes. Extra bytes after
    // the texels are accepted.
    const uint64_t need = kTgaHeaderBytes + idLength + uint64_t{width} * height * 4;
    if (bytes.size() < need)
        return "shorter than its " + std::to_string(width) + "x" + std::to_string(height) + " texels";
    out->width = width;
    out->height = height;
    out->texels.resize(static_cast<size_t>(width) * height);
    const bool topFirst = descriptor & 0x20;
    const uint8_t* p = bytes.data() + kTgaHeaderBytes + idLength;
    for (uint32_t row = 0; row < height; ++row) {
        // Without the top-first bit the bottom row is stored first: at height 4, stored row 0 goes
        // to y = 3.
        const uint32_t y = topFirst ? row : height - 1 - row;
        for (uint32_t x = 0; x < width; ++x, p += 4)  // B, G, R, A
            out->texels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    }
    return "";
}

std::string dds_MakePattern(const std::string& name, uint32_t width, uint32_t height, DdsImage* out) {
    *out = {};
    if (name != "checker" && name != "cutout" && name != "ramp")
        return "no pattern \"" + name + "\" (checker, cutout or ramp)";
    // The product is 64-bit so that large sides can't wrap around and pass.
    if (uint64_t{width} * height > uint64_t{kDdsMaxSide} * kDdsMaxSide)
        return "a size of " + std::to_string(width) + "x" + std::to_string(height);
    out->width = width;
    out->height = height;
    out->texels.resize(static_cast<size_t>(width) * height);
    // Cells of 8 line up with DXT's 4x4 blocks, while cells of 6 put some edges inside a block.
    const uint32_t cell = name == "cutout" ? 6 : 8;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t t = checkerTexel(x, y, width, height, cell);
            // Clears only alpha, so the odd cells turn transparent but keep their colour.
            if (name == "cutout" && (t & 0xFF) == 0x40) t &= 0x00FFFFFF;
            if (name == "ramp") {
                const uint32_t v = diagonal(x, y, width, height);
                // Alpha rises from left to right: at width 5, column 2 gives 2 * 255 / 4 = 127. A
                // single column is opaque, which also avoids dividing by zero.
                const uint32_t a = width > 1 ? x * 255 / (width - 1) : 255;
                t = a << 24 | v << 16 | v << 8 | v;
            }
            out->texels[static_cast<size_t>(y) * width + x] = t;
        }
    return "";
}

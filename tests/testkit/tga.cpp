/*
 * Compares pixels and moves images to and from TGA files. Writing is handed to the mkimage writer,
 * while reading decodes the bytes here, so the reader also accepts 24-bit and bottom-up files.
 */
#include "testkit/tga.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "mkimage/tga_write.h"

namespace gfx8test {

int ChannelDiff(uint32_t a, uint32_t b, bool withAlpha) {
    int worst = 0;
    for (int k = 0; k < (withAlpha ? 4 : 3); ++k) {
        const int d = std::abs(static_cast<int>(a >> (8 * k) & 0xFF) - static_cast<int>(b >> (8 * k) & 0xFF));
        worst = std::max(worst, d);
    }
    return worst;
}

bool tga_Write(const std::string& path, const Image& image) {
    return tga_WriteFile(path, image.width, image.height, image.argb);
}

bool tga_Read(const std::string& path, Image* image) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (d.size() < 18) return false;
    const uint32_t idLength = d[0], colorMapType = d[1], type = d[2];
    const uint32_t w = d[12] | d[13] << 8, h = d[14] | d[15] << 8, bpp = d[16], descriptor = d[17];
    // Type 2 is uncompressed true colour; an empty image is refused too, which keeps the division
    // by w below valid.
    if (colorMapType != 0 || type != 2 || (bpp != 24 && bpp != 32) || w == 0 || h == 0) return false;
    const size_t bytes = bpp / 8, start = 18 + idLength;
    // Whole rows are counted by division, so no product of the sizes can overflow. A 2x2 image of
    // 24 bits needs 12 bytes: 12 / 3 / 2 = 2 rows, but 11 bytes give only 1.
    if (d.size() < start || (d.size() - start) / bytes / w < h) return false;
    image->width = w, image->height = h;
    image->argb.assign(static_cast<size_t>(w) * h, 0);
    const bool topFirst = descriptor & 0x20;
    for (uint32_t y = 0; y < h; ++y) {
        // Without the top-first bit the file's first row is the bottom one: of 4 rows, row 0 lands
        // in row 3.
        const uint32_t row = topFirst ? y : h - 1 - y;
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = &d[start + (static_cast<size_t>(y) * w + x) * bytes];
            const uint32_t a = bytes == 4 ? p[3] : 0xFF;
            image->argb[static_cast<size_t>(row) * w + x] = a << 24 | p[2] << 16 | p[1] << 8 | p[0];
        }
    }
    return true;
}

}  // namespace gfx8test

#include "mkimage/box_images.h"

#include <cstdlib>

namespace {

constexpr uint32_t kCell = kBoxSheetSize / 4;

uint32_t grey(uint32_t g, uint32_t alpha = 255) { return alpha << 24 | g << 16 | g << 8 | g; }

// The cell at column c, row r, pixel (x, y) inside it.
uint32_t sheetTexel(uint32_t c, uint32_t r, uint32_t x, uint32_t y) {
    if (c == 3) return 0;
    if (c == 1 && r == 1) return grey(((x / 8 + y / 8) & 1) != 0 ? 0x90 : 0x70);
    const bool bevel = x < 3 || y < 3 || x >= kCell - 3 || y >= kCell - 3;
    if (bevel) return grey(0x20);
    // Every frame cell has a shade of its own: 0x40 for the first, 0x10 more each.
    const uint32_t shade = 0x40 + 0x10 * (r * 3 + c);
    return 0xFF000000u | shade << 16 | (0xFF - shade) << 8 | 0x80;
}

}  // namespace

std::vector<uint32_t> box_FrameSheet() {
    std::vector<uint32_t> argb(static_cast<size_t>(kBoxSheetSize) * kBoxSheetSize);
    for (uint32_t y = 0; y < kBoxSheetSize; ++y)
        for (uint32_t x = 0; x < kBoxSheetSize; ++x)
            argb[y * kBoxSheetSize + x] = sheetTexel(x / kCell, y / kCell, x % kCell, y % kCell);
    return argb;
}

std::vector<uint32_t> box_TilePattern() {
    std::vector<uint32_t> argb(static_cast<size_t>(kBoxTileSize) * kBoxTileSize);
    for (uint32_t y = 0; y < kBoxTileSize; ++y)
        for (uint32_t x = 0; x < kBoxTileSize; ++x)
            argb[y * kBoxTileSize + x] = grey(((x + y) % 8) < 2 ? 0xA0 : 0x80);
    return argb;
}

std::vector<uint32_t> box_Monogram() {
    std::vector<uint32_t> argb(static_cast<size_t>(kMonogramWidth) * kMonogramHeight);
    for (uint32_t y = 0; y < kMonogramHeight; ++y)
        for (uint32_t x = 0; x < kMonogramWidth; ++x) {
            // The stem at a quarter of the width, the two arms from its middle.
            const int32_t dx = static_cast<int32_t>(x) - 20, dy = static_cast<int32_t>(y) - 16;
            const bool stem = dx >= 0 && dx < 4 && y >= 2 && y < 30;
            const bool arm = dx >= 4 && std::abs(std::abs(dy) - (dx - 4)) < 3 && dx < 20;
            argb[y * kMonogramWidth + x] = stem || arm ? grey(0xF0) : 0;
        }
    return argb;
}

// The images of the mission screens' framed box, 0xAARRGGBB pixels, top
// row first.
//
// Frame sheet (128 by 128): a 4 by 4 grid of 32-pixel cells. Rows 0 to 2,
// columns 0 to 2 are the corners, edges and centre of the frame, row 3 the
// tab's left end, middle and right end; each cell is a dark bevel round a
// fill whose shade tells the cell apart, the centre a soft check. Column 3
// is not used and is left transparent.
// Tile pattern (32 by 32): faint diagonal stripes over grey.
// Monogram (64 by 32, aspect 2): a light "K" on transparency.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kBoxSheetSize = 128;
inline constexpr uint32_t kBoxTileSize = 32;
inline constexpr uint32_t kMonogramWidth = 64;
inline constexpr uint32_t kMonogramHeight = 32;

std::vector<uint32_t> box_FrameSheet();
std::vector<uint32_t> box_TilePattern();
std::vector<uint32_t> box_Monogram();

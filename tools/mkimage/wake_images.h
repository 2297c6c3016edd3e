// The water wake's two images, 0xAARRGGBB pixels, top row first, both
// wrapped on the wake disc (u round it, v outward).
//
// Ripple (64 by 64): light rings across the rows, four to the image, their
// alpha a raised cosine, slightly wavy along the row so the rings do not
// look ruled.
// Fade (64 by 64): white whose alpha falls from 255 on the top row to 0 on
// the bottom one, the same along every row: the disc's outer edge vanishes.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kWakeImageSize = 64;

std::vector<uint32_t> wake_RippleImage();
std::vector<uint32_t> wake_FadeImage();

// The pictures of the loading screen and the reload screen, 640 by 480
// 0xAARRGGBB pixels, top row first: a dark blue-grey fall with a lighter
// band where the loading bar runs (loading), a dark red-grey fall with a
// grey frame (reload).
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kScreenImageWidth = 640;
inline constexpr uint32_t kScreenImageHeight = 480;

std::vector<uint32_t> screen_LoadingPicture();
std::vector<uint32_t> screen_ReloadPicture();

// The illumination maps the model materials look their lighting up in,
// 0xAARRGGBB pixels, top row first.
//
// Grey gradient: u (left to right) is the normal against the light, 0 to 1,
// and gives the grey of the diffuse light; v (top to bottom) is the normal
// against the half vector and gives a specular power in alpha.
// Anisotropic: u and v are the light and half vectors against the
// direction of the grain, mapped from -1..1; grey holds the diffuse term of
// a thin fibre, alpha its specular peak.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kIllumMapSize = 128;

std::vector<uint32_t> illum_GrayGradient();
std::vector<uint32_t> illum_Anisotropic();

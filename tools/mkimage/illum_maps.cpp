/*
 * Computes two square lighting lookup textures. fill calls a formula with the centre of each
 * texel, and greyWithAlpha packs the resulting pair into a pixel.
 */
#include "mkimage/illum_maps.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSpecularPower = 16.0;
constexpr double kFibrePower = 32.0;

// Clamps before scaling, so a result outside 0 to 1 cannot spill into a neighbouring channel.
uint32_t byteOf(double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

uint32_t greyWithAlpha(double grey, double alpha) {
    const uint32_t g = byteOf(grey);
    return byteOf(alpha) << 24 | g << 16 | g << 8 | g;
}

// The centre of texel i on an axis, 0 to 1.
double centre(uint32_t i) { return (i + 0.5) / kIllumMapSize; }

template <class F>
std::vector<uint32_t> fill(F texel) {
    std::vector<uint32_t> argb(static_cast<size_t>(kIllumMapSize) * kIllumMapSize);
    for (uint32_t y = 0; y < kIllumMapSize; ++y)
        for (uint32_t x = 0; x < kIllumMapSize; ++x) argb[y * kIllumMapSize + x] = texel(centre(x), centre(y));
    return argb;
}

}  // namespace

std::vector<uint32_t> illum_GrayGradient() {
    return fill([](double u, double v) { return greyWithAlpha(u, std::pow(v, kSpecularPower)); });
}

std::vector<uint32_t> illum_Anisotropic() {
    return fill([](double u, double v) {
        const double lt = 2 * u - 1, ht = 2 * v - 1;
        const double ln = std::sqrt(1 - lt * lt), hn = std::sqrt(1 - ht * ht);
        // Peaks at 1 where lt is -ht, since ln * hn - lt * ht is then ln² + lt². Negative values
        // are cut to 0 first, because the even power would turn them bright.
        const double specular = std::pow(std::max(0.0, ln * hn - lt * ht), kFibrePower);
        return greyWithAlpha(ln, specular);
    });
}

/*
 * Computes two square white images whose shape lies in the alpha alone. Each pixel's level is
 * worked out as a fraction, clamped and rounded to a byte, then packed above white.
 */
#include "mkimage/wake_images.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr uint32_t kRings = 4;

uint32_t white(uint32_t alpha) { return alpha << 24 | 0xFFFFFFu; }

uint32_t toByte(double v) {
    const double c = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    return static_cast<uint32_t>(std::lround(c * 255.0));
}

}  // namespace

std::vector<uint32_t> wake_RippleImage() {
    const uint32_t n = kWakeImageSize;
    std::vector<uint32_t> argb(static_cast<size_t>(n) * n);
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            // A whole number of waves along the row keeps the wrap seamless.
            const double wobble = 0.04 * std::sin(kTwoPi * 2.0 * x / n);
            // At x = 0 the wobble is 0, so row 0 has alpha 255 and row 8, half a wave on, has 0.
            const double phase = kTwoPi * (kRings * static_cast<double>(y) / n + wobble);
            argb[y * n + x] = white(toByte(0.5 + 0.5 * std::cos(phase)));
        }
    return argb;
}

std::vector<uint32_t> wake_FadeImage() {
    const uint32_t n = kWakeImageSize;
    std::vector<uint32_t> argb(static_cast<size_t>(n) * n);
    // Dividing by n - 1 makes the last row exactly 0: 1 - 63 / 63.
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) argb[y * n + x] = white(toByte(1.0 - static_cast<double>(y) / (n - 1)));
    return argb;
}

// The loading and reload screens' pictures (screen_images.h).
#include "mkimage/screen_images.h"

namespace {

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// The colour at the top falling row by row to 0.37 of it at the bottom.
std::vector<uint32_t> fall(uint32_t r, uint32_t g, uint32_t b) {
    // Sized in full first, so each pixel is stored by index, row after row from the top.
    std::vector<uint32_t> out(kScreenImageWidth * kScreenImageHeight);
    for (uint32_t y = 0; y < kScreenImageHeight; ++y) {
        // Multiplies before dividing, since y / kScreenImageHeight alone is 0 in integers. k is
        // 255 on row 0 and 255 - 479 * 160 / 480 = 96 on the last, about 0.37 of 255.
        const uint32_t k = 255 - y * 160 / kScreenImageHeight;
        for (uint32_t x = 0; x < kScreenImageWidth; ++x)
            out[y * kScreenImageWidth + x] = rgb(r * k / 255, g * k / 255, b * k / 255);
    }
    return out;
}

}  // namespace

std::vector<uint32_t> screen_LoadingPicture() {
    std::vector<uint32_t> out = fall(60, 80, 110);
    // Painted over the fall, so it must follow it: 40 rows by 560 columns, x from 40 to 599.
    for (uint32_t y = 400; y < 440; ++y)
        for (uint32_t x = 40; x < kScreenImageWidth - 40; ++x) out[y * kScreenImageWidth + x] = rgb(90, 110, 140);
    return out;
}

std::vector<uint32_t> screen_ReloadPicture() {
    std::vector<uint32_t> out = fall(110, 60, 60);
    // Recolours the outer 8 pixels on each side and leaves the fall inside.
    for (uint32_t y = 0; y < kScreenImageHeight; ++y)
        for (uint32_t x = 0; x < kScreenImageWidth; ++x)
            if (x < 8 || y < 8 || x >= kScreenImageWidth - 8 || y >= kScreenImageHeight - 8)
                out[y * kScreenImageWidth + x] = rgb(128, 128, 128);
    return out;
}

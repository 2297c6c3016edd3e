/*
 * Packs texture rectangles into a page and, separately, turns a height picture into a normal map
 * in place. The page keeps a skyline, the lowest free row of each pixel column; Init clears it and
 * each successful Place raises it, so Init has to come first.
 */
#include "particles/ptl_page.h"

#include <algorithm>
#include <cmath>
#include <vector>

void ParticlePage::Init(uint32_t mode) {
    blendMode = mode;
    material = nullptr;
    texture = nullptr;
    std::fill(std::begin(skyline), std::end(skyline), 0);
    width = kPtlPageSide;
    height = kPtlPageSide;
}

bool ParticlePage::Place(ParticleTexture* t) {
    const int32_t w = t->width, h = t->height;
    if (t->blendMode != blendMode || w <= 0 || h <= 0 || w > kPtlPageSide || h > kPtlPageSide) return false;
    int32_t bestX = -1, bestY = kPtlPageSide;
    for (int32_t x = 0; x + w <= kPtlPageSide; ++x) {
        // A rectangle rests on the highest column beneath it. With columns 0 to 255 at 256 and the
        // rest at 0, a 128 square goes to x 256, y 0.
        const int32_t y = *std::max_element(skyline + x, skyline + x + w);
        if (y + h <= kPtlPageSide && (bestX < 0 || y < bestY)) {
            bestX = x;
            bestY = y;
        }
    }
    if (bestX < 0) return false;
    // Gaps below the rectangle are closed off by this and are not used again.
    std::fill(skyline + bestX, skyline + bestX + w, bestY + h);
    const float side = static_cast<float>(kPtlPageSide);
    t->page = this;
    t->uStart = static_cast<float>(bestX) / side;
    t->vStart = static_cast<float>(bestY) / side;
    t->uEnd = static_cast<float>(bestX + w) / side;
    t->vEnd = static_cast<float>(bestY + h) / side;
    t->inset = 2.5f / side;
    return true;
}

void ptl_HeightToNormalMap(uint32_t* pixels, int32_t width, int32_t height, float scale) {
    if (!pixels || width <= 0 || height <= 0) return;
    const auto heightAt = [&](int32_t x, int32_t y) {
        // Neighbours wrap round the edges: in a width of 8, x = -1 gives (-1 + 8) % 8 = 7.
        x = (x % width + width) % width;
        y = (y % height + height) % height;
        return static_cast<float>(pixels[static_cast<size_t>(y) * width + x] & 255u);
    };
    const auto toByte = [](float c) {
        // Maps -1..1 to 0..255: 0 gives 127.5, cut to 127, so level ground becomes 127, 127, 255.
        const float v = (c + 1.0f) * 127.5f;
        return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(v), 0, 255));
    };
    // A separate buffer is needed because later pixels still read the original heights of earlier
    // ones.
    std::vector<uint32_t> normals(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const float nx = -scale * (heightAt(x + 1, y) - heightAt(x - 1, y));
            const float ny = -scale * (heightAt(x, y - 1) - heightAt(x, y + 1));
            const float nz = 2.0f;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            const size_t i = static_cast<size_t>(y) * width + x;
            normals[i] = (pixels[i] & 0xFF000000u) | toByte(nx / length) << 16 | toByte(ny / length) << 8 |
                         toByte(nz / length);
        }
    std::copy(normals.begin(), normals.end(), pixels);
}

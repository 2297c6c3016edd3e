// The default variant's 2 x 2 sectors drawn lit from straight above on GL
// by the software rasteriser: around each sector's centre, projected
// through the kept camera, the screen shows that quadrant's colour map
// (red, green, blue, yellow by slot), judged by the dominant channels
// since the lighting changes the brightness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/math_render.h"
#include "terrain_lit_fixture.h"

using namespace terraintest;

namespace {

class TerrainSectorsPixel : public TerrainLitPixel {
protected:
    void SetUp() override {
        TerrainLitPixel::SetUp();
        Open("default", keepFourSectors);
    }
};

TEST_F(TerrainSectorsPixel, FromAboveEachSectorShowsItsQuadrantsColour) {
    ASSERT_NE(polytrn_Textures.color[0], nullptr);
    // Render x runs south (sector lines), z east (sector columns); each
    // sector is 512 units. The eye over the middle, high enough that a
    // 90-degree field takes in all four.
    const float top = std::max({groundAt(256.0f, 256.0f), groundAt(768.0f, 256.0f), groundAt(256.0f, 768.0f),
                                groundAt(768.0f, 768.0f), groundAt(512.0f, 512.0f)});
    const TerrainView view = cameraView(512.0f, top + 900.0f, 512.0f, 0.0f, 90.0f, 4000.0f);
    const gfx8test::Image img = Frame(view);
    struct Case {
        int32_t line, column;
        bool r, g, b;
    } cases[] = {{0, 0, true, false, false},
                 {1, 0, false, true, false},
                 {0, 1, false, false, true},
                 {1, 1, true, true, false}};
    for (const Case& c : cases) {
        const float rx = 256.0f + 512.0f * static_cast<float>(c.line);
        const float rz = 256.0f + 512.0f * static_cast<float>(c.column);
        const RenderVec centre{rx, groundAt(rx, rz), rz};
        float clip[4];
        math_MatTransformVec4(&gsys_Camera.viewProj, &centre, clip);
        ASSERT_GT(clip[3], 0.0f);
        const float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(kSide);
        const float sy = (0.5f - clip[1] / clip[3] * 0.5f) * static_cast<float>(kSide);
        const int32_t x0 = static_cast<int32_t>(sx) - 4, y0 = static_cast<int32_t>(sy) - 4;
        ASSERT_GE(x0, 0);
        ASSERT_GE(y0, 0);
        ASSERT_LE(x0 + 8, static_cast<int32_t>(kSide));
        ASSERT_LE(y0 + 8, static_cast<int32_t>(kSide));
        int64_t sum[3] = {0, 0, 0};
        for (int32_t y = y0; y < y0 + 8; ++y)
            for (int32_t x = x0; x < x0 + 8; ++x) {
                const uint32_t p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                EXPECT_NE(p, kClear) << "sector " << c.line << "," << c.column << " at " << x << "," << y;
                for (int32_t k = 0; k < 3; ++k) sum[k] += (p >> (16 - 8 * k)) & 0xFF;
            }
        const bool on[3] = {c.r, c.g, c.b};
        int32_t lowestOn = 255, highestOff = 0;
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t mean = static_cast<int32_t>(sum[k] / 64);
            if (on[k])
                lowestOn = std::min(lowestOn, mean);
            else
                highestOff = std::max(highestOff, mean);
        }
        EXPECT_GT(lowestOn, 40) << "sector " << c.line << "," << c.column;
        EXPECT_GT(lowestOn, 2 * highestOff + 20)
            << "sector " << c.line << "," << c.column << ": on " << lowestOn << " off " << highestOff;
    }
}

}  // namespace

// A clip view of the cone sector on GL by the software rasteriser, the
// textures and tile textures made: from a level camera whose eye stands at
// the cut, the ground below the cut projects below the horizon row, and
// nothing is drawn there; the same view unclipped fills those rows.
#include <gtest/gtest.h>

#include <cstdint>

#include "terrain_lit_fixture.h"

using namespace terraintest;

namespace {

void onlyTheCone(TerrainConfig& c) {
    for (auto& line : c.sectorMap)
        for (uint32_t& v : line) v = 0;
    c.sectorMap[0][1] = 3;
    c.lockTopRight[0] = c.lockTopRight[1] = 1;
}

class TerrainClipPixel : public TerrainLitPixel {
protected:
    void SetUp() override {
        TerrainLitPixel::SetUp();
        Open("polydata", onlyTheCone);
        if (HasFatalFailure()) return;
        ASSERT_NE(polytrn_Textures.clipped, nullptr);
    }
    static int32_t DrawnBelow(const gfx8test::Image& img, uint32_t row) {
        int32_t n = 0;
        for (uint32_t y = row; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) n += img.At(x, y) != kClear;
        return n;
    }
};

TEST_F(TerrainClipPixel, AClipViewAtTheConesMidHeightShowsNothingBelowTheCut) {
    // The cone's apex at the quadrant's centre (render x 256, z 768) and its
    // foot; the cut half-way up, the eye on it, looking at the cone's side.
    const float apex = groundAt(256.0f, 768.0f), foot = groundAt(256.0f, 600.0f);
    ASSERT_GT(apex - foot, 20.0f);
    const float cut = 0.5f * (apex + foot);
    TerrainView view = cameraView(256.0f, cut, 560.0f, 0.0f, 0.0f, 1500.0f);
    const gfx8test::Image whole = Frame(view);
    EXPECT_GT(DrawnBelow(whole, kSide / 2 + 4), 1000);
    view.clipMode = 1;
    view.clipHeight = cut;
    const gfx8test::Image clipped = Frame(view);
    EXPECT_EQ(DrawnBelow(clipped, kSide / 2 + 4), 0);
    // Above the cut the cone still shows.
    int32_t above = 0;
    for (uint32_t y = 0; y + 4 < kSide / 2; ++y)
        for (uint32_t x = 0; x < kSide; ++x) above += clipped.At(x, y) != kClear;
    EXPECT_GT(above, 200);
}

}  // namespace

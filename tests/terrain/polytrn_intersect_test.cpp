#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "terrain/polytrn_height.h"
#include "terrain/polytrn_life.h"
#include "terrain_fixture.h"
#include "world/view.h"

using namespace terraintest;

namespace {

class TerrainIntersect : public TerrainHeapsTest {};

FixVec at(double x, double south, double z) { return FixVec{worldX(x), worldY(south), worldX(z)}; }

// The flat quadrant stands at 5 units under (100, 100); with four sectors
// kept, sector columns 2 and up (x from 1024) hold no terrain: ground at 0.
// Before a load the ground is flat at 0 everywhere.
struct Case {
    const char* name;
    FixVec s, e;
    int32_t clearWithoutTerrain, clearOverTerrain;
} const kCases[] = {
    {"1 unit into the flat ground", at(100, 100, 6), at(101, 100, 4), 1, 0},
    {"2 units into the flat ground", at(100, 100, 6), at(102, 100, 4), 1, 0},
    {"300 units down into the flat ground", at(100, 100, 50), at(300, 400, 0), 1, 0},
    {"2 units over the flat ground", at(100, 100, 6), at(102, 100, 6), 1, 1},
    {"1 unit down through the flat ground and 0", at(100, 100, 6), at(101, 100, -1), 0, 0},
    {"3 units down through the flat ground and 0", at(100, 100, 6), at(103, 100, -3), 0, 0},
    {"outside the map, 2 units over 0", at(1100, 100, 2), at(1102, 100, 2), 1, 1},
    {"outside the map, 1 unit through 0", at(1100, 100, 1), at(1101, 100, -1), 0, 0},
    {"outside the map, 2 units through 0", at(1100, 100, 1), at(1102, 100, -1), 0, 0},
    {"outside the map, 300 units through 0", at(1100, 100, 20), at(1400, 300, -20), 0, 0},
    {"far outside the world, over 0", at(-30000, 30000, 200), at(30000, -30000, 200), 1, 1},
};

bool within(int32_t v, int32_t a, int32_t b) {
    return v >= std::min(a, b) - kUnit && v <= std::max(a, b) + kUnit;
}

// A hit lies on the interpolated ground along the segment; a clear segment
// leaves the point as it was.
void expectIntersection(const Case& c, int32_t clear) {
    FixVec hit{7, 8, 9};
    EXPECT_EQ(polytrn_IntersectSegment(&c.s, &c.e, &hit), clear) << c.name;
    EXPECT_EQ(polytrn_IntersectSegment(&c.s, &c.e, nullptr), clear) << c.name;
    EXPECT_EQ(polytrn_TestSegmentClear(&c.s, &c.e), clear) << c.name;
    if (clear) {
        EXPECT_EQ(hit.x, 7) << c.name;
        EXPECT_EQ(hit.y, 8) << c.name;
        EXPECT_EQ(hit.z, 9) << c.name;
        return;
    }
    EXPECT_NEAR(hit.z, polytrn_GetHeight(hit.x, hit.y), kUnit / 8) << c.name;
    EXPECT_TRUE(within(hit.x, c.s.x, c.e.x)) << c.name;
    EXPECT_TRUE(within(hit.y, c.s.y, c.e.y)) << c.name;
}

TEST_F(TerrainIntersect, WithoutTerrainEverySegmentMeetsFlatGroundAtZero) {
    ASSERT_EQ(polytrn_Maps.heights, nullptr);
    for (const Case& c : kCases) expectIntersection(c, c.clearWithoutTerrain);
    // Seen from 50 units up, a point on the ground at 0 and one under it.
    view_Current.x = worldX(100);
    view_Current.y = worldY(100);
    view_Current.z = worldX(50);
    const FixVec onTheGround = at(500, 500, 0), under = at(500, 500, -20);
    EXPECT_EQ(polytrn_IsPointVisible(&onTheGround, 4 * kUnit), 1);
    EXPECT_EQ(polytrn_IsPointVisible(&under, 4 * kUnit), 0);
}

TEST_F(TerrainIntersect, OverATerrainHitsLieOnTheGroundAlongTheSegment) {
    loadHeights("default", keepFourSectors);
    for (const Case& c : kCases) expectIntersection(c, c.clearOverTerrain);
}

}  // namespace

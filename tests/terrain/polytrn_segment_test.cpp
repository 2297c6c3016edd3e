/*
 * Checks three tests of a straight segment against the terrain: polytrn_TestSegment,
 * polytrn_TestSegmentExact and polytrn_RefineSegmentHit. They share one signature and return 1 for
 * a clear segment and 0 for a blocked one, with the hit point written through an optional pointer.
 * Except for the case before a load, the tests load heights first, may edit them and rebuild the
 * bounds, then run segments through the functions. The exact walk is compared with referenceExact,
 * a plain walk kept here; the other checks use fixed cases, ranges and tolerances.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "terrain/polytrn_height.h"
#include "terrain/polytrn_surface.h"
#include "terrain_fixture.h"

using namespace terraintest;

namespace {

class TerrainSegments : public TerrainHeapsTest {};

// Takes units east, south and up. World y grows northward, so worldY turns the sign; worldX serves
// for the height too.
FixVec at(double x, double south, double z) { return FixVec{worldX(x), worldY(south), worldX(z)}; }

// One-unit steps along the major axis from the point one unit east and one
// unit south of the start, each position looked up afresh.
int32_t referenceExact(const FixVec& s, const FixVec& e, FixVec* hit) {
    const int64_t dx = int64_t{e.x} - s.x, dw = int64_t{s.y} - e.y, dz = int64_t{e.z} - s.z;
    // The caller must rule out a zero length, which would divide by zero below; the agreement test
    // skips segments under 2 units.
    const int64_t d = std::max(std::llabs(dx), std::llabs(dw));
    // The share of the segment in one step, in 16.16. For 100 units d is 6,553,600 and k is 655,
    // so the step along the major axis is 65,500, just short of a unit.
    const int64_t k = (int64_t{1} << 32) / d;
    const int64_t sx = (dx * k) >> 16, sw = (dw * k) >> 16, sz = (dz * k) >> 16;
    // Stops once the steps have used up the whole segment: with k = 655, i = 100 still leaves 36
    // and is tested, i = 101 is not. The start is tested whatever k is.
    for (int64_t i = 0; i == 0 || kUnit - i * k >= 1; ++i) {
        const int64_t x = s.x + kUnit + i * sx, w = kUnit - s.y + i * sw, z = s.z + i * sz;
        if (polytrn_GetHeightSample(static_cast<int32_t>(x), static_cast<int32_t>(-w)) >= z) {
            *hit = FixVec{static_cast<int32_t>(x - kUnit), static_cast<int32_t>(kUnit - w), static_cast<int32_t>(z)};
            return 0;
        }
    }
    return 1;
}

TEST_F(TerrainSegments, ExactAgreesWithAFreshLookupAtEveryStep) {
    loadHeights("default", keepFourSectors);
    uint32_t r = 2024;
    auto next = [&r](double lo, double hi) {
        r = r * 1664525u + 1013904223u;
        return lo + (hi - lo) * (r >> 8) / double(1 << 24);
    };
    int32_t clear = 0, blocked = 0;
    for (int32_t n = 0; n < 500;) {
        const FixVec s = at(next(-200, 1224), next(-200, 1224), next(0, 120));
        const FixVec e = at(next(-200, 1224), next(-200, 1224), next(-20, 140));
        // Segments this short have only their ends tested, so the reference walk does not apply.
        if (std::llabs(int64_t{e.x} - s.x) < 2 * kUnit && std::llabs(int64_t{e.y} - s.y) < 2 * kUnit) continue;
        // A sector is 512 units, 2^25 in fixed point, so the shift yields the sector number. Only
        // segments that end in another sector are kept.
        if ((s.x >> 25) == (e.x >> 25) && (-int64_t{s.y} >> 25) == (-int64_t{e.y} >> 25)) continue;
        ++n;
        FixVec want{}, got{-1, -1, -1};
        const int32_t expected = referenceExact(s, e, &want);
        ASSERT_EQ(polytrn_TestSegmentExact(&s, &e, &got), expected) << n;
        if (expected == 0) {
            EXPECT_EQ(got.x, want.x) << n;
            EXPECT_EQ(got.y, want.y) << n;
            EXPECT_EQ(got.z, want.z) << n;
            ++blocked;
        } else {
            EXPECT_EQ(got.x, -1) << "a clear segment writes no point";
            ++clear;
        }
    }
    EXPECT_GT(clear, 100);
    EXPECT_GT(blocked, 100);
}

TEST_F(TerrainSegments, ShortSegmentsTestTheirEnds) {
    loadHeights("default");
    // The flat quadrant stands at 5 units (byte 10 x 128).
    struct Case {
        FixVec s, e;
        int32_t clear;
    } cases[] = {
        {at(100, 100, 6), at(101.5, 101.5, 4), 0},   // ends one unit under the ground
        {at(100, 100, 4), at(101.5, 101.5, 6), 0},   // starts under it
        {at(100, 100, 6), at(101.9, 100, 5), 1},     // the end on the ground is not under it
        {at(100, 100, 5), at(100, 100, 5), 1},       // a point on the ground
    };
    for (const Case& c : cases)
        for (auto test : {polytrn_TestSegment, polytrn_TestSegmentExact, polytrn_RefineSegmentHit}) {
            FixVec hit{1, 2, 3};
            EXPECT_EQ(test(&c.s, &c.e, &hit), c.clear);
            // The short form reports the start as the hit even when it is the end that lies under
            // the ground.
            if (c.clear == 0 && test != polytrn_RefineSegmentHit) {
                EXPECT_EQ(hit.x, c.s.x);
                EXPECT_EQ(hit.y, c.s.y);
                EXPECT_EQ(hit.z, c.s.z);
            }
            EXPECT_EQ(test(&c.s, &c.e, nullptr), c.clear);
        }
}

TEST_F(TerrainSegments, BeforeALoadTheLongFormsAnswerZeroAndWriteNothing) {
    const FixVec s = at(100, 100, 50), e = at(400, 300, 50);
    for (auto test : {polytrn_TestSegment, polytrn_TestSegmentExact, polytrn_RefineSegmentHit}) {
        FixVec hit{1, 2, 3};
        // A 0 here comes with no hit point, so a caller cannot take 0 as proof that the point was
        // written.
        EXPECT_EQ(test(&s, &e, &hit), 0);
        EXPECT_EQ(hit.x, 1);
        EXPECT_EQ(hit.y, 2);
        EXPECT_EQ(hit.z, 3);
    }
    // The short form reads samples of 0.
    const FixVec a = at(100, 100, 1), b = at(101, 100, 0), under = at(101, 100, -0.01);
    EXPECT_EQ(polytrn_TestSegment(&a, &b, nullptr), 1);
    EXPECT_EQ(polytrn_TestSegment(&a, &under, nullptr), 0);
}

TEST_F(TerrainSegments, SectorsWithoutTerrainAreGroundAtZero) {
    loadHeights("default", keepFourSectors);
    // Sector columns 2 and up hold no terrain.
    const FixVec s = at(1100, 100, 10), clearEnd = at(3100, 900, 0.5), lowEnd = at(3100, 900, -10);
    for (auto test : {polytrn_TestSegment, polytrn_TestSegmentExact}) {
        FixVec hit{};
        EXPECT_EQ(test(&s, &clearEnd, &hit), 1);
        ASSERT_EQ(test(&s, &lowEnd, &hit), 0);
        // The first position below 1: 2000 units fall 20 units, 0.01 a unit.
        EXPECT_LT(hit.z, 1);
        // The slope is 20 / 2000 units, 655.36 in fixed point and rounded up to 656. One step past
        // 0 is allowed for the exact walk, four for the other.
        EXPECT_GE(hit.z, 1 - (test == polytrn_TestSegment ? 4 : 1) * 656);
        const double along = (hit.x - s.x) / double(kUnit);
        EXPECT_NEAR(along, 1000, 5);
    }
}

// Sector (0, 0) shows the bottom-right quadrant and sector (1, 0) the
// top-left one, both flat at 0 but for a 12 x 12 plateau on the top-left
// quadrant's first columns (world x 512 to 524, south 296 to 308).
void plateauAcrossTheSeam(uint16_t height) {
    for (int32_t line = 0; line < 512; ++line)
        for (int32_t column = 0; column < 1024; ++column)
            polytrn_Maps.heights[(line + (column < 512 ? 0 : 512)) * 1024 + column] = 0;
    for (int32_t line = 296; line < 308; ++line)
        for (int32_t column = 0; column < 12; ++column) polytrn_Maps.heights[line * 1024 + column] = height;
    // The bounds must follow each edit of the heights. A failed assertion leaves only this helper,
    // not the test that called it.
    ASSERT_EQ(polytrn_BuildBounds(), 0);
}

TEST_F(TerrainSegments, ACrossingIntoAnotherQuadrantLeavesNoGap) {
    loadHeights("default", [](TerrainConfig& c) {
        // The two quadrants meet only at a corner of the height map, so stepping from sector
        // column 0 to 1 goes from map column 1023 to 0, in the other half of the lines.
        c.sectorMap[0][0] = 4;
        c.sectorMap[0][1] = 1;
    });
    plateauAcrossTheSeam(8000);  // 31.25 units
    const FixVec s = at(400.5, 299, 20), e = at(700.5, 299, 20);
    FixVec hit{};
    ASSERT_EQ(polytrn_TestSegmentExact(&s, &e, &hit), 0);
    // The walk reads one unit east and south: its first position on the
    // plateau's first column.
    EXPECT_GE(hit.x, worldX(511));
    EXPECT_LT(hit.x, worldX(512));
    EXPECT_EQ(hit.y, s.y);
    EXPECT_EQ(hit.z, s.z);
    ASSERT_EQ(polytrn_TestSegment(&s, &e, &hit), 0);
    EXPECT_GE(hit.x, worldX(507));
    EXPECT_LT(hit.x, worldX(512 + 8));
    // Lower than the segment, the plateau lets it pass.
    plateauAcrossTheSeam(4000);
    EXPECT_EQ(polytrn_TestSegmentExact(&s, &e, nullptr), 1);
    EXPECT_EQ(polytrn_TestSegment(&s, &e, nullptr), 1);
}

TEST_F(TerrainSegments, FarPointsWalkIn64Bits) {
    loadHeights("default");
    // End differences here reach 2^32 - 1, too large for a signed 32-bit number. The segment that
    // falls through 0 meets the ground near its middle.
    struct Case {
        FixVec s, e;
        int32_t clear;
    } cases[] = {
        {{INT32_MIN, INT32_MIN, 0x7F000000}, {INT32_MAX, INT32_MAX, 0x7F000000}, 1},
        {{INT32_MAX, INT32_MIN, 0x7F000000}, {INT32_MIN, INT32_MAX, 0x7F000000}, 1},
        {{INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX, INT32_MAX}, 0},
        {{0, INT32_MIN, 0x40000000}, {0, INT32_MAX, -0x40000000}, 0},
        {{INT32_MAX, 0, 0x10000000}, {INT32_MIN, 0, 0x10000000}, 1},
    };
    for (const Case& c : cases)
        for (auto test : {polytrn_TestSegment, polytrn_TestSegmentExact, polytrn_RefineSegmentHit}) {
            FixVec hit{};
            EXPECT_EQ(test(&c.s, &c.e, &hit), c.clear) << c.s.x << " " << c.s.y;
        }
}

TEST_F(TerrainSegments, RefinementEndsOnTheInterpolatedGround) {
    loadHeights("default");
    // The ramp (bottom-left, 0.5 units a column eastward) and the cone
    // (top-right, apex near 100 units at 768, 256).
    struct Case {
        FixVec s, e;
    } cases[] = {
        {at(20.3, 700.2, 150), at(400.7, 700.9, 0)},
        {at(400.1, 620, 250), at(50.2, 800.4, -5)},
        {at(100, 900, 80), at(100.5, 1000.5, 20)},
        {at(560.4, 256.3, 120), at(768.2, 256.1, 0)},
        {at(768, 40, 10), at(768.3, 256.6, 60)},
        {at(900.8, 400.1, 110), at(700.3, 200.2, 40)},
    };
    for (const Case& c : cases) {
        FixVec coarse{}, fine{};
        ASSERT_EQ(polytrn_TestSegmentExact(&c.s, &c.e, &coarse), 0);
        ASSERT_EQ(polytrn_RefineSegmentHit(&c.s, &c.e, &fine), 0);
        // Looks the refined point up with polytrn_GetHeight rather than the sample lookup of the
        // reference walk, and allows an eighth of a unit. The exact hit only has to lie within 4
        // units of it on each map axis.
        EXPECT_NEAR(fine.z, polytrn_GetHeight(fine.x, fine.y), kUnit / 8) << c.s.x;
        EXPECT_NEAR(fine.x, coarse.x, 4 * kUnit);
        EXPECT_NEAR(fine.y, coarse.y, 4 * kUnit);
    }
}

}  // namespace

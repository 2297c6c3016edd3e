#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/math_fixed.h"
#include "runtime/mem.h"
#include "terrain/polytrn_height.h"
#include "terrain_fixture.h"

using namespace terraintest;

namespace {

class TerrainHeights : public TerrainHeapsTest {};

TEST_F(TerrainHeights, FixtureGoldens) {
    loadHeights("default");
    int32_t(&lock)[2] = polytrn_Maps.config.lockTopLeft;
    // The flat quadrant's last column blends with the cone quadrant's first,
    // which is 0 there, or, locked, with its own first column.
    EXPECT_EQ(polytrn_GetHeight(worldX(511.5), worldY(256)), 163840);
    lock[0] = 1;
    EXPECT_EQ(polytrn_GetHeight(worldX(511.5), worldY(256)), 327680);
    lock[0] = 0;
    // The ramp, smoothed: columns 100 and 101 at 128 a column.
    EXPECT_EQ(polytrn_GetHeight(worldX(100.5), worldY(600)), 3293184);
    // On a sample the blend is that sample; the cone's apex, smoothed.
    const int32_t apex = static_cast<int32_t>(sampleAt(768, 256)) * 256;
    EXPECT_EQ(apex, 3188 * 128 / 16 * 256);
    EXPECT_EQ(polytrn_GetHeight(worldX(768), worldY(256)), apex);
    EXPECT_EQ(polytrn_GetHeightSample(worldX(768.9), worldY(256.9)), apex);
    EXPECT_EQ(polytrn_GetHeightWrapped(768 << 16, 256 << 16), static_cast<uint32_t>(apex));
    EXPECT_EQ(polytrn_GetHeightWrapped((100 << 16) + 0x8000, 600 << 16), 3293184u);
    EXPECT_EQ(polytrn_GetHeightWrapped((1024 + 100) << 16, (600 - 1024) * 65536), 100u * 128 * 256);
}

TEST_F(TerrainHeights, SectorLookupClampsOrWraps) {
    struct Case {
        const char* variant;
        double x, south;
        double sameX, sameSouth;  // the point it answers as
    } cases[] = {
        {"default", -100.25, 256, 412.25, 256},        // west of the grid: sector column 0
        {"default", 20 * 512 + 100.5, 600, 612.5, 600},  // east of it: column 15, a copy of column 1
        {"default", 100.5, -300, 100.5, 212},           // north: line 0
        {"wrap", 17 * 512 + 100.5, 600, 612.5, 600},    // wrapping: sector column 17 is column 1
        {"wrap", 16 * 512 + 100.5, 600, 100.5, 600},    // and 16 is column 0
    };
    for (const Case& c : cases) {
        loadHeights(c.variant);
        EXPECT_EQ(polytrn_GetHeight(worldX(c.x), worldY(c.south)), polytrn_GetHeight(worldX(c.sameX), worldY(c.sameSouth)))
            << c.variant << " " << c.x << " " << c.south;
    }
}

TEST_F(TerrainHeights, NoSectorNoMapNoHeight) {
    loadHeights("default", [](TerrainConfig& c) { c.sectorMap[0][0] = 0; });
    const int32_t x = worldX(100.5), y = worldY(100.5);
    int32_t dx = 12345, dy = -7;
    EXPECT_EQ(polytrn_SectorSlot(x, y), -1);
    EXPECT_EQ(polytrn_GetHeight(x, y), 0);
    EXPECT_EQ(polytrn_GetHeightSample(x, y), 0);
    EXPECT_EQ(polytrn_GetCoarseHeight(worldX(120), worldY(120)), 0);
    EXPECT_EQ(polytrn_GetShadowAmount(x, y, -1000000), 0u);
    EXPECT_EQ(polytrn_GetFoliageMapValue(x, y), 0u);
    polytrn_GetHeightGradient(x, y, &dx, &dy);
    EXPECT_EQ(dx, 12345);
    EXPECT_EQ(dy, -7);
    // A ramp point has its gradient: two columns of 128 across two units.
    polytrn_GetHeightGradient(worldX(100.5), worldY(600), &dx, &dy);
    EXPECT_EQ(dx, 256);
    EXPECT_EQ(dy, 0);
    // After the release, and before any load, nothing answers.
    polytrn_FreeMaps();
    for (int32_t px : {worldX(100.5), worldX(700), INT32_MIN, INT32_MAX})
        for (int32_t py : {worldY(600), INT32_MIN, INT32_MAX}) {
            EXPECT_EQ(polytrn_GetHeight(px, py), 0);
            EXPECT_EQ(polytrn_GetHeightSample(px, py), 0);
            EXPECT_EQ(polytrn_GetCoarseHeight(px, py), 0);
            EXPECT_EQ(polytrn_GetHeightWrapped(px, py), 0u);
            EXPECT_EQ(polytrn_GetShadowAmount(px, py, 0), 0u);
        }
}

TEST_F(TerrainHeights, ExtremeCoordinatesStayOnTheMap) {
    loadHeights("wrap");
    for (int32_t x : {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX})
        for (int32_t y : {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX}) {
            const int32_t h = polytrn_GetHeight(x, y);
            EXPECT_GE(h, 0);
            EXPECT_LE(h, 255 * 128 * 256);
            EXPECT_GE(polytrn_GetCoarseHeight(x, y), 0);
        }
}

TEST_F(TerrainHeights, OnlyTheQuadrantInsidesAreSmoothed) {
    loadHeights("spikes");
    struct Case {
        int32_t column, line;
        uint32_t sample;
    } cases[] = {
        {256, 0, 32640},   {256, 1, 32640},   {256, 499, 32640}, {256, 511, 32640}, {0, 256, 32640},
        {1, 256, 32640},   {500, 256, 32640}, {511, 256, 32640}, {768, 1, 32640},   {1023, 700, 32640},
        // Beside the spikes the blur takes them in: 4 x 255 + 12 x 10 over 16.
        {256, 2, 9120},    {2, 256, 9120},
        // Line 498 of the quadrant is smoothed, 499 is not.
        {256, 498, 9120},  {256, 256, 1280},
    };
    for (const Case& c : cases) EXPECT_EQ(sampleAt(c.column, c.line), c.sample) << c.column << "," << c.line;
}

TEST_F(TerrainHeights, SamplesPastTheByteRangeKeepTheirBounds) {
    struct Case {
        int32_t scale;
        uint32_t spike, flat;
    } cases[] = {{128, 32640, 1280},     {257, 65535, 2570},       {300, 65535, 3000},
                 {-5, 0, 0},             {6553, 65535, 65530},     {6554, 65535, 65535},
                 {1 << 20, 65535, 65535}, {INT32_MAX, 65535, 65535}};
    for (const Case& c : cases) {
        loadHeights("spikes", [&](TerrainConfig& config) { config.scale = c.scale; });
        EXPECT_EQ(sampleAt(0, 0), c.spike) << c.scale;
        EXPECT_EQ(sampleAt(256, 256), c.flat) << c.scale;
        const TerrainBounds& b = polytrn_Maps.boundsLevel[0][0];
        EXPECT_EQ(b.high, (c.spike + 127) >> 7) << c.scale;
        EXPECT_GE(polytrn_GetCoarseHeight(worldX(16), worldY(16)), polytrn_GetHeight(worldX(16), worldY(16)));
        EXPECT_EQ(polytrn_GetHeight(0, 0), static_cast<int32_t>(c.spike * 256));
    }
}

TEST_F(TerrainHeights, ASectorValuePastTheQuadrantsIsRefused) {
    EXPECT_EQ(readVariant("sector5"), "!Polytrn Sector Map error");
}

TEST_F(TerrainHeights, TheBlocksCarryTheTerrainsModuleIdAndLabels) {
    loadHeights("default");
    struct Case {
        const void* block;
        const char* label;
    } cases[] = {{polytrn_Maps.heights, "PolyTrn Depth"}, {polytrn_Maps.bounds, "PolyTrn mips"}};
    for (const Case& c : cases) {
        const MemBlockHeader* header = static_cast<const MemBlockHeader*>(c.block) - 1;
        EXPECT_EQ(header->id, kTerrainModuleId) << c.label;
        EXPECT_STREQ(header->name, c.label);
    }
    EXPECT_EQ(static_cast<const MemBlockHeader*>(static_cast<const void*>(polytrn_Maps.bounds))[-1].size, 1398100u);
}

TEST_F(TerrainHeights, AShortDepthFileLeavesItsMissingLinesZero) {
    loadHeights("short-depth");
    EXPECT_EQ(polytrn_GetHeight(worldX(100.5), worldY(256)), 1280 * 256);
    EXPECT_EQ(polytrn_GetHeight(worldX(100.5), worldY(600)), 0);
    EXPECT_EQ(polytrn_GetHeight(worldX(700.5), worldY(700)), 0);
    // The last line the file has keeps its byte; the blur does not reach past it.
    EXPECT_EQ(sampleAt(100, 511), 10u * 128);
    EXPECT_EQ(sampleAt(100, 512), 0u);
}

// Over the noise quadrant: the coarse height is at or above the ground at
// every cell corner, and every height lies inside the pyramid's bounds of
// every level.
TEST_F(TerrainHeights, NoiseQuadrantBounds) {
    loadHeights("default");
    for (int32_t cx = 512 + 16; cx <= 1024 - 16; cx += 16)
        for (int32_t cs = 512 + 16; cs <= 1024 - 16; cs += 16)
            ASSERT_GE(polytrn_GetCoarseHeight(worldX(cx), worldY(cs)), polytrn_GetHeight(worldX(cx), worldY(cs)))
                << cx << "," << cs;
    math_ResetRandom();
    for (int32_t i = 0; i < 4000; ++i) {
        const int32_t x = worldX(512) + static_cast<int32_t>(math_Random2()) * 511 + static_cast<int32_t>(math_Random2() & 511);
        const int32_t y = worldY(512) - static_cast<int32_t>(math_Random2()) * 511;
        const int64_t h = polytrn_GetHeight(x, y);
        const int32_t column = (x >> 16) & 1023, line = static_cast<int32_t>((-int64_t{y}) >> 16) & 1023;
        if (column == 1023 || line == 1023) continue;  // its blend reaches round the map
        for (int32_t k = 0; k < kTerrainBoundsLevels; ++k) {
            const int32_t side = 512 >> k;
            const TerrainBounds& b = polytrn_Maps.boundsLevel[k][(line >> (k + 1)) * side + (column >> (k + 1))];
            ASSERT_LE(int64_t{b.low} * 32768, h) << k;
            ASSERT_GE(int64_t{b.high} * 32768, h) << k;
        }
    }
}

}  // namespace

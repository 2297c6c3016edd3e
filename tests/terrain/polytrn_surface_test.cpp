#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/defread.h"
#include "session/session.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_surface.h"
#include "terrain_fixture.h"
#include "terrain_surface_fixture.h"

using namespace terraintest;

namespace {

class TerrainSurfaces : public ::testing::Test {
protected:
    void SetUp() override {
        process_Reset();
        heaps = terrainHeaps();
        ASSERT_TRUE(heaps->ok);
        std::snprintf(mission_Name, sizeof mission_Name, "sample.bms");
        mp_IsHost = 1;
    }
    void TearDown() override {
        process_Reset();
        heaps.reset();
    }
    std::unique_ptr<GlobalHeaps> heaps;
};

int32_t parseLine(const char* line) {
    std::string text = line;
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return def_ReadKeywordBuffer(buffer.data(), static_cast<uint32_t>(text.size()), polytrn_ParseSurfaceLine, 0);
}

TEST_F(TerrainSurfaces, TheSurfaceFileFillsTheTableByName) {
    loadSurfaces();
    // GRASS, DIRT, STONE, SNOW, mud in lower case, SAND, a name that is no
    // surface, FLESH; "INDEX_300" and "SURFACE_1" change nothing.
    const uint8_t expected[8] = {2, 1, 12, 3, 9, 5, 0, 19};
    for (int32_t i = 0; i < kTerrainSurfaceTableSize; ++i)
        EXPECT_EQ(polytrn_Surface.table[i], i < 8 ? expected[i] : 0) << i;
    struct Case {
        const char* line;
        int32_t entry;
        uint8_t before, after;
    } cases[] = {
        {"INDEX_9 TSD_ICE", 9, 0, 10},
        {"INDEX_255 TSD_HMETAL", 255, 0, 18},
        {"INDEX_12", 12, 5, 0},                 // no name: not in the table
        {"INDEX_12 TSD_NOTHING", 12, 5, 0},
        {"INDEX_256 TSD_ICE", 0, 7, 7},         // past the table
        {"INDEX_99999999999 TSD_ICE", 0, 7, 7},
        {"INDEX_ TSD_ICE", 0, 7, 7},            // no number
        {"INDEX_-1 TSD_ICE", 0, 7, 7},
        {"INDEX 1 TSD_ICE", 1, 4, 4},
        {"INDEX_007 TSD_MUD", 7, 0, 9},
    };
    for (const Case& c : cases) {
        polytrn_ClearSurfaceTable();
        polytrn_Surface.table[c.entry] = c.before;
        EXPECT_EQ(parseLine(c.line), 0) << c.line;
        EXPECT_EQ(polytrn_Surface.table[c.entry], c.after) << c.line;
        for (int32_t i = 0; i < kTerrainSurfaceTableSize; ++i)
            if (i != c.entry) {
                EXPECT_EQ(polytrn_Surface.table[i], 0) << c.line << " wrote " << i;
            }
    }
}

TEST_F(TerrainSurfaces, CharMapThenTheFirstTileSquare) {
    loadSurfaces();
    struct Case {
        double x, south;
        int32_t code;
    } cases[] = {
        {300, 600, 20 + 4 * 2 + 1},   // sector (0, 1) shows the bottom-left quadrant
        {700, 100, 20 + 0 + 2},       // sector (1, 0), top-right
        {1000, 1000, 20 + 4 * 3 + 3},
        {8, -8, 2},                   // record 0's square (entry 0: TSD_GRASS)
        {16, -8, 2},                  // the edge record 0 shares with record 1
        {16.01, -8, 1},               // record 1 alone (entry 1: TSD_DIRT)
        {32, -16, 1},                 // its far corner, included
        {32.01, -16, 20 + 4},         // north of the map: sector line 0, map line 496
        {136, -8, 3},                 // entry 3: "INDEX_3 TSD_SNOW"
        {136, 24, 3},                 // the next line's entry 3, at s = 32
        {232, -8, 0},                 // entry 6: a name that is no surface
        {3000, 100, 7},               // outside every sector, char map or not
        {100, 3000, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(polytrn_GetSurfaceType(worldX(c.x), worldY(c.south)), c.code) << c.x << ", " << c.south;
    polytrn_Free(polytrn_Maps.charMap.cells);
    polytrn_Maps.charMap = TerrainIndexMap{};
    EXPECT_EQ(polytrn_GetSurfaceType(worldX(8), worldY(-8)), kSurfaceDirt);
    EXPECT_EQ(polytrn_GetSurfaceType(worldX(3000), worldY(100)), kSurfaceDirt);
}

TEST_F(TerrainSurfaces, NearTileInformationIsAClosedBoxOverlap) {
    loadSurfaces();
    const int32_t half = kUnit / 2;
    struct Case {
        double x, south;
        int32_t r, near;
    } cases[] = {
        {8, -8, 0, 1},
        {-0.5, -8, half, 1},      // the box's east edge on the square's west edge
        {-0.51, -8, half, 0},
        {8, -16.5, half, 1},      // its south edge on the square's north edge
        {8, -16.51, half, 0},
        {24, 8, 0, 0},            // between the lines of squares
        {24, 8, 8 * kUnit, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(polytrn_IsNearTileInfo(worldX(c.x), worldY(c.south), c.r), c.near) << c.x << ", " << c.south;
    // The one placement: record 1 is the square east of record 0.
    const TerrainSquare q = polytrn_TileInfoSquare(polytrn_GetTileInfo(1));
    EXPECT_EQ(q.x0, 16 * kUnit);
    EXPECT_EQ(q.x1, 32 * kUnit);
    EXPECT_EQ(q.y0, 0);
    EXPECT_EQ(q.y1, 16 * kUnit);
    polytrn_FreeMaps();
    EXPECT_EQ(polytrn_IsNearTileInfo(worldX(8), worldY(-8), kUnit), 0);
}

}  // namespace

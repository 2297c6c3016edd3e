// The scorch stamp table and the invalidation of the tile records under a
// rectangle: the overlap on closed intervals over the tile's whole span, in
// 64 bits, the stamp sizes by blast class, the full table and the clear.
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/math_fixed.h"
#include "terrain/polytrn_scorch.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/terrain.h"

namespace {

// Coordinates are 16.16 fixed point, so one unit is 65536 and the half width 0x4000 in the size
// table below is a quarter of a unit.
constexpr int32_t kUnit = 1 << 16;

// Terrain state and the random generator are global, so each test starts from a reset of both. The
// reset after a test keeps its hand-made tile records out of the next one.
class TerrainScorch : public ::testing::Test {
protected:
    void SetUp() override {
        terrain_Reset();
        math_ResetRandom();
    }
    void TearDown() override { terrain_Reset(); }
    // Record i as a valid tile of depth 4 (64 samples) at map column c and
    // line l in the sector at the offsets.
    static TerrainTile& Tile(int32_t i, uint32_t c, uint32_t l, int32_t lineOffset, int32_t columnOffset) {
        TerrainTile& t = polytrn_TileCache.tiles[i];
        t = TerrainTile{4, c << 16 | l, lineOffset, columnOffset, 7, nullptr};
        return t;
    }
    static bool Valid(int32_t i) { return polytrn_TileCache.tiles[i].key != kTerrainTileInvalid; }
};

// The tile at column 100 + 1024 and line 200 + 512 spans x from X0 to
// X0 + 64 units and y from Ytop - 64 units to Ytop.
TEST_F(TerrainScorch, AStampInvalidatesExactlyTheTilesItOverlapsOnClosedIntervals) {
    // Lines count southward while y grows northward, hence the minus: x runs from 1124 to 1188
    // units, y from -776 to -712.
    const int32_t x0 = (100 + 1024) * kUnit, top = -(200 + 512) * kUnit, span = 64 * kUnit;
    struct Case {
        const char* what;
        int32_t sx0, sy0, sx1, sy1;
        bool invalidates;
    } cases[] = {
        {"middle", x0 + span / 2 - 5, top - span / 2 - 5, x0 + span / 2 + 5, top - span / 2 + 5, true},
        {"touches the left edge", x0 - 10 * kUnit, top - 10, x0, top - 5, true},
        {"touches the right edge", x0 + span, top - 10, x0 + span + kUnit, top - 5, true},
        {"left of the right edge by more than span / 65536", x0 + span - kUnit, top - 10, x0 + span + kUnit, top, true},
        {"touches the top", x0 + 5, top, x0 + 9, top + kUnit, true},
        {"touches the bottom", x0 + 5, top - span - kUnit, x0 + 9, top - span, true},
        {"below the top by more than span / 65536", x0 + 5, top - span, x0 + 9, top - span + kUnit, true},
        {"just right", x0 + span + 1, top - 10, x0 + span + kUnit, top - 5, false},
        {"just left", x0 - kUnit, top - 10, x0 - 1, top - 5, false},
        {"just above", x0 + 5, top + 1, x0 + 9, top + kUnit, false},
        {"just below", x0 + 5, top - span - kUnit, x0 + 9, top - span - 1, false},
    };
    for (const Case& c : cases) {
        // Form 0 passes the rectangle itself, form 1 passes it as a stamp, so both entry points
        // must agree on the same edges.
        for (int32_t form = 0; form < 2; ++form) {
            terrain_Reset();
            Tile(0, 100, 200, 512, 1024);
            Tile(1, 300, 20, 0, 0);  // far away
            if (form == 0) {
                const FixVec lo{c.sx0, c.sy0, 0}, hi{c.sx1, c.sy1, 0};
                polytrn_InvalidateTiles(&lo, &hi);
            } else {
                // As a stamp centred on the rectangle, where halves are whole.
                const int64_t hw = (int64_t{c.sx1} - c.sx0) / 2, hh = (int64_t{c.sy1} - c.sy0) / 2;
                // A side of odd length has no whole half, so the stamp could not have the case's
                // exact edges. "just right" is kUnit - 1 = 65535 wide and runs as a rectangle
                // only.
                if (2 * hw != int64_t{c.sx1} - c.sx0 || 2 * hh != int64_t{c.sy1} - c.sy0) continue;
                polytrn_AddScorch(1, static_cast<int32_t>(c.sx0 + hw), static_cast<int32_t>(c.sy0 + hh),
                                  static_cast<int32_t>(hw), static_cast<int32_t>(hh));
                EXPECT_EQ(polytrn_Scorches.stamps[0].x0, c.sx0);
                EXPECT_EQ(polytrn_Scorches.stamps[0].y1, c.sy1);
            }
            EXPECT_EQ(Valid(0), !c.invalidates) << c.what << " form " << form;
            EXPECT_TRUE(Valid(1)) << c.what;
            if (c.invalidates) {
                EXPECT_EQ(polytrn_TileCache.tiles[0].lastUsedFrame, 0u) << c.what;
            }
        }
    }
}

// A window past 60 sectors from the origin: the tile's corner does not wrap
// round 32 bits onto the stamp.
TEST_F(TerrainScorch, ATileFarFromTheOriginKeepsItsPlace) {
    // (5 - 70000) << 16 wraps to about -4,331 units in 32 bits.
    const int32_t wrapped = static_cast<int32_t>(static_cast<uint32_t>(5 - 70000) << 16);
    // The tile's true x is 5 - 70000 = -69,995 units, beyond what 16.16 holds in 32 bits; adding
    // 65,536 gives the wrapped -4,459.
    Tile(0, 5, 5, 0, -70000);
    // The stamp covers x from 8 units left to 24 units right of the wrapped corner and y from -29
    // to 3, while the tile's top is at -5. A corner computed in 32 bits would therefore overlap
    // and lose the tile.
    polytrn_AddScorch(0, wrapped + 8 * kUnit, -5 * kUnit - 8 * kUnit, 16 * kUnit, 16 * kUnit);
    EXPECT_TRUE(Valid(0));
}

TEST_F(TerrainScorch, StampSizesByBlastClass) {
    struct Case {
        int32_t blastClass;
        bool stamps, random;
        int32_t kind, halfWidth, halfHeight;
    } cases[] = {
        {1, true, true, 0, 0x4000, 0x4000},    {2, true, true, 0, 0x40000, 0x40000},
        {7, true, true, 0, 0x40000, 0x40000},  {8, true, false, 4, 0xc0000, 0x140000},
        {3, false, false, 0, 0, 0},            {0, false, false, 0, 0, 0},
        {6, false, false, 0, 0, 0},            {9, false, false, 0, 0, 0},
    };
    const int32_t x = 40 * kUnit, y = -70 * kUnit, r = 3 * kUnit;
    for (const Case& c : cases) {
        for (int32_t withRadius = 0; withRadius < 2; ++withRadius) {
            terrain_Reset();
            math_ResetRandom();
            // Draws once from the fresh generator to learn the kind, then resets it so that the
            // call under test draws the same number. The remainder by 3 keeps random kinds at 0 to
            // 2.
            const int32_t expectedKind = c.random ? static_cast<int32_t>(math_RandomGeneral() % 3) : c.kind;
            math_ResetRandom();
            if (withRadius)
                polytrn_ScorchByClassRadius(x, y, c.blastClass, r);
            else
                polytrn_ScorchByClass(x, y, c.blastClass);
            ASSERT_EQ(polytrn_Scorches.count, c.stamps ? 1 : 0) << c.blastClass;
            if (!c.stamps) continue;
            const ScorchStamp& s = polytrn_Scorches.stamps[0];
            // A radius replaces both halves, so class 8 becomes a square 6 units wide; the kind
            // still follows the class.
            const int32_t hw = withRadius ? r : c.halfWidth, hh = withRadius ? r : c.halfHeight;
            EXPECT_EQ(s.kind, expectedKind) << c.blastClass;
            EXPECT_EQ(s.x0, x - hw);
            EXPECT_EQ(s.x1, x + hw);
            EXPECT_EQ(s.y0, y - hh);
            EXPECT_EQ(s.y1, y + hh);
        }
    }
    // Class 8: 24 units wide, 40 long.
    terrain_Reset();
    polytrn_ScorchByClass(x, y, 8);
    EXPECT_EQ(polytrn_Scorches.stamps[0].x1 - polytrn_Scorches.stamps[0].x0, 24 * kUnit);
    EXPECT_EQ(polytrn_Scorches.stamps[0].y1 - polytrn_Scorches.stamps[0].y0, 40 * kUnit);
}

// Each stamp must take exactly one draw, in call order: a second draw per stamp would shift the
// later kinds.
TEST_F(TerrainScorch, TheRandomKindsFollowTheGeneralGenerator) {
    math_ResetRandom();
    int32_t expected[6];
    for (int32_t& k : expected) k = static_cast<int32_t>(math_RandomGeneral() % 3);
    math_ResetRandom();
    for (int32_t i = 0; i < 6; ++i) polytrn_ScorchByClass(0, 0, i % 2 ? 2 : 7);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(polytrn_Scorches.stamps[i].kind, expected[i]) << i;
}

TEST_F(TerrainScorch, TheStampPastTheTableIsIgnoredAndInvalidatesNothing) {
    for (int32_t i = 0; i < kTerrainScorchMax; ++i) polytrn_AddScorch(0, 0, 0, kUnit, kUnit);
    ASSERT_EQ(polytrn_Scorches.count, kTerrainScorchMax);
    Tile(0, 10, 10, 0, 0);
    // Lies wholly inside tile 0, which covers x 10 to 74 and y -74 to -10 units. The tile stays
    // valid only because a full table turns the stamp away before any invalidation.
    polytrn_AddScorch(1, 20 * kUnit, -20 * kUnit, kUnit, kUnit);
    EXPECT_EQ(polytrn_Scorches.count, kTerrainScorchMax);
    EXPECT_TRUE(Valid(0));
    EXPECT_EQ(polytrn_Scorches.stamps[kTerrainScorchMax - 1].kind, 0);
}

TEST_F(TerrainScorch, ClearingEmptiesTheTableInvalidatesEveryTileAndFlipsTheNoise) {
    // The reset in SetUp leaves the overlay at 1, and each clear toggles it between 1 and 0, even
    // with an empty table.
    EXPECT_EQ(polytrn_NoiseOverlay, 1u);
    for (int32_t i = 0; i < kTerrainTileRecords; ++i) Tile(i, static_cast<uint32_t>(i), 3, 0, 512);
    // Gives the clear an entry to remove. It lies west and north of the tiles, so the invalidation
    // seen below comes from the clear.
    polytrn_AddScorch(0, -100 * kUnit, 100 * kUnit, kUnit, kUnit);  // overlaps none
    polytrn_ClearScorches();
    EXPECT_EQ(polytrn_Scorches.count, 0);
    for (const TerrainTile& t : polytrn_TileCache.tiles) {
        EXPECT_EQ(t.key, kTerrainTileInvalid);
        EXPECT_EQ(t.lastUsedFrame, 0u);
    }
    EXPECT_EQ(polytrn_NoiseOverlay, 0u);
    polytrn_ClearScorches();
    EXPECT_EQ(polytrn_NoiseOverlay, 1u);
}

}  // namespace

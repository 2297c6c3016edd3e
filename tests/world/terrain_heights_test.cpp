// The fixture's terrain: the heights the world's objects will stand on.
#include <cstdint>

#include "terrain/polytrn_height.h"
#include "world_fake_fixture.h"

namespace {

using WorldTerrain = WorldTerrainTest;

constexpr int32_t kUnit = 65536;

// Points of the sample set's quadrants (x east, s south in units; world y is
// -s), with the heights the terrain's own tests find there.
TEST_F(WorldTerrain, TheSampleSetsHeightsAnswerThroughTheTerrain) {
    const struct {
        double x, south;
        int32_t height;
    } cases[] = {
        // The flat quadrant's last column blends with the cone quadrant's
        // first, which is 0 there.
        {511.5, 256, 163840},
        // The ramp, smoothed: columns 100 and 101 at 128 a column.
        {100.5, 600, 3293184},
        // The cone's apex, smoothed.
        {768, 256, 3188 * 128 / 16 * 256},
    };
    for (const auto& c : cases) {
        const int32_t x = static_cast<int32_t>(c.x * kUnit), y = static_cast<int32_t>(-c.south * kUnit);
        EXPECT_EQ(polytrn_GetHeight(x, y), c.height) << c.x << "," << c.south;
    }
}

}  // namespace

/*
 * Checks what loading a terrain's maps leaves in polytrn_Maps: the shadow, the cell bounds, the
 * char and foliage maps and the tile records, and how the quality settings are stored. A test
 * reads a variant's settings into polytrn_Read and then loads the maps from them. Two tests
 * overwrite the loaded heights in place, drop one derived map, have it built again and compare it
 * with a plain calculation over the same samples. The maps, mission name and switches are globals,
 * so the fixture resets the process before and after a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "mkterrain/terrain_write.h"
#include "runtime/game/game.h"
#include "session/session.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_local.h"
#include "terrain/terrain.h"
#include "terrain_fixture.h"
#include "testkit/scratch.h"
#include "tool_support.h"

using namespace terraintest;
namespace fs = std::filesystem;

namespace {

class TerrainMapsLoad : public ::testing::Test {
protected:
    void SetUp() override {
        process_Reset();
        heaps = terrainHeaps();
        ASSERT_TRUE(heaps->ok);
        // The mission's name gives the shadow file its own: sample.bms leads to sample.smp in the
        // working folder.
        std::snprintf(mission_Name, sizeof mission_Name, "sample.bms");
        mp_IsHost = 1;
    }
    void TearDown() override {
        process_Reset();
        heaps.reset();
    }
    // The variant read and loaded whole in its folder.
    void loadVariant(const char* variant) {
        // A fatal assertion in a helper leaves the helper and not the test, so callers check for
        // the map they need before they index it.
        ASSERT_EQ(readVariant(variant), "");
        InVariant in(variant);
        polytrn_LoadMaps(&polytrn_Read.config);
    }
    // The variant's files in a scratch folder of the test's own, which is
    // the working folder while it lives.
    std::unique_ptr<ScratchFolder> copyVariant(const char* variant) {
        // The caller must hold the returned pointer for as long as it uses the files: once it
        // goes, the scratch folder is no longer the working one.
        auto folder = std::make_unique<ScratchFolder>("terrain_maps");
        for (const auto& entry : fs::directory_iterator(variantFolder(variant)))
            fs::copy_file(entry.path(), folder->folder / entry.path().filename());
        return folder;
    }
    // Begins the read, hands the terrain lines of the sample's files to the parser and finishes; a
    // null from the finish means no error. The files come from the working folder, so a copied
    // variant must be in place first.
    void readHere() {
        polytrn_BeginRead();
        env_ReadTerrainEnvFiles("sample", "sample", polytrn_ParseTerrainLine);
        ASSERT_EQ(polytrn_FinishRead(), nullptr);
    }
    std::unique_ptr<GlobalHeaps> heaps;
};

// The map is stored line by line in 256ths of a height unit. Nothing is checked: column and line
// must be 0 to 1023 and the map must exist.
uint32_t shadowAt(int32_t column, int32_t line) { return polytrn_Maps.shadow[line * 1024 + column]; }

// One sample of 255 at column 505, where no smoothing reaches: the rays
// that clear its top fall 256 sample steps each 0.7 columns, so the shade
// east of it drops about 365.7 a column, within one step of the march.
TEST_F(TerrainMapsLoad, TheTallColumnsShadowFallsAlongTheMarch) {
    loadVariant("column");
    ASSERT_NE(polytrn_Maps.shadow, nullptr);
    ASSERT_EQ(sampleAt(505, 300), 32640u);
    EXPECT_EQ(shadowAt(504, 300), 0u);
    EXPECT_EQ(shadowAt(520, 301), 0u);
    EXPECT_NEAR(shadowAt(505, 300), 32640, 256);
    // The shade lasts 32640 / 365.7, about 89 columns, and ends near column 594, so the slope is
    // checked up to 589 and its absence at 600. The tolerance is one ray step of 256 plus the fall
    // over 0.7 columns, 512 in all.
    for (int32_t c = 506; c < 590; ++c)
        EXPECT_NEAR(shadowAt(c, 300), 32640 - 365.7 * (c - 505), 256 + 0.7 * 365.7) << c;
    EXPECT_EQ(shadowAt(600, 300), 0u);
    // The amount: none at the shade's height, all of it eight units below.
    const int32_t x = worldX(540), y = worldY(300);
    const int32_t shade = static_cast<int32_t>(shadowAt(540, 300)) * 256;
    EXPECT_EQ(polytrn_GetShadowAmount(x, y, shade), 0u);
    EXPECT_EQ(polytrn_GetShadowAmount(x, y, shade + 65536), 0u);
    EXPECT_EQ(polytrn_GetShadowAmount(x, y, shade - 8 * 65536), 65536u);
    EXPECT_EQ(polytrn_GetShadowAmount(x, y, shade - 20 * 65536), 65536u);
    // Between the two ends the amount grows in a straight line: 4 of the 8 units give half of
    // 65536.
    EXPECT_EQ(polytrn_GetShadowAmount(x, y, shade - 4 * 65536), 32768u);
}

// Rays stay on their line: the lines the march is checked on.
bool checkedLine(int32_t line) { return line < 2 || line == 511 || line == 1023 || line % 41 == 7; }

// The march as the terrain's rules state it, one ray after another, on the
// checked lines.
std::vector<uint16_t> marchOneRayAtATime(const uint16_t* heights) {
    std::vector<uint16_t> shadow(kTerrainMapSamples, 0);
    for (int32_t x = 0; x < 1024; ++x)
        for (int32_t line = 0; line < 1024; ++line) {
            if (!checkedLine(line)) continue;
            // The start lies 256 steps of 45875 back from column x, 0xb33300 in 16.16 or about
            // 179.2 columns, so that the last step lands on x itself. It is negative for low x.
            int64_t u = (int64_t{x} << 16) - 0xb33300;
            // Wider than a sample because the start of 65536 does not fit 16 bits; the steps test
            // 65280 down to 0.
            int32_t ray = 65536;
            bool blocked = false;
            for (int32_t step = 0; step < 256; ++step) {
                u += 45875;
                ray -= 256;
                // The mask wraps the column round the map: for x = 0 the first step is at about
                // -178.5, which falls in column 845.
                const int32_t c = static_cast<int32_t>((u >> 16) & 1023);
                blocked = blocked || heights[line * 1024 + c] >= ray;
                uint16_t& s = shadow[line * 1024 + c];
                // Where several blocked rays cross a sample the highest wins. The last step has
                // ray 0 and so stores nothing, even though every height blocks it.
                if (blocked && s < ray) s = static_cast<uint16_t>(ray);
            }
        }
    return shadow;
}

// A height map made by a rule over each sample and a fixed noise.
struct HeightCase {
    const char* name;
    uint16_t (*height)(int32_t column, int32_t line, uint32_t noise);
};
// Writes over the loaded heights in place, so the maps derived from them are stale until the
// caller builds them again.
void fillHeights(const HeightCase& t) {
    uint32_t noise = 0x2545F491u;
    for (int32_t i = 0; i < kTerrainMapSamples; ++i) {
        noise = noise * 1664525u + 1013904223u;
        polytrn_Maps.heights[i] = t.height(i & 1023, i >> 10, noise >> 8);
    }
}

// Height maps that reach every path of the march: none, flat at every
// height, noise of every range, walls and spikes at the wrap and the tallest sample.
const HeightCase kHeightCases[] = {
    {"flat zero", [](int32_t, int32_t, uint32_t) -> uint16_t { return 0; }},
    {"flat tallest", [](int32_t, int32_t, uint32_t) -> uint16_t { return 65535; }},
    {"flat on a step", [](int32_t, int32_t, uint32_t) -> uint16_t { return 12800; }},
    {"noise, full range", [](int32_t, int32_t, uint32_t n) -> uint16_t { return n & 0xFFFF; }},
    {"noise, low", [](int32_t, int32_t, uint32_t n) -> uint16_t { return n % 3000; }},
    {"noise, one line tall each",
     [](int32_t, int32_t line, uint32_t n) -> uint16_t { return static_cast<uint16_t>(n % (line * 64 + 1)); }},
    {"spikes at the wrap",
     [](int32_t c, int32_t line, uint32_t) -> uint16_t {
         return c == 0 || c == 1023 || c == 1023 - line % 200 ? static_cast<uint16_t>(256 * (line % 256) + 255) : 0;
     }},
    {"sparse spikes", [](int32_t, int32_t, uint32_t n) -> uint16_t { return n % 97 == 0 ? n & 0xFFFF : 0; }},
    {"walls", [](int32_t c, int32_t, uint32_t) -> uint16_t { return c % 300 < 5 ? 40000 : 100; }},
    {"slope", [](int32_t c, int32_t line, uint32_t) -> uint16_t { return static_cast<uint16_t>(c * 64 + line); }},
};

TEST_F(TerrainMapsLoad, TheMarchedShadowIsTheOneOfMarchingEachRayAlone) {
    loadVariant("column");
    ASSERT_NE(polytrn_Maps.heights, nullptr);
    for (const HeightCase& t : kHeightCases) {
        fillHeights(t);
        polytrn_Free(polytrn_Maps.shadow);
        polytrn_Maps.shadow = nullptr;
        polytrn_BuildShadowMap();
        ASSERT_NE(polytrn_Maps.shadow, nullptr) << t.name;
        const std::vector<uint16_t> expected = marchOneRayAtATime(polytrn_Maps.heights);
        int32_t differ = 0, first = -1;
        for (int32_t i = 0; i < kTerrainMapSamples; ++i)
            if (checkedLine(i >> 10) && polytrn_Maps.shadow[i] != expected[i]) first = differ++ == 0 ? i : first;
        EXPECT_EQ(differ, 0) << t.name << ": first at column " << (first & 1023) << " line " << (first >> 10);
    }
}

// Each level-0 bound holds the lowest and highest of its cell's 3 x 3
// samples (the last line and column wrapping), in 128ths rounded outward.
TEST_F(TerrainMapsLoad, EveryCellBoundIsTheOneOfItsSamplesAlone) {
    // 129 is one past a multiple of 128: a cell that holds both values has low 1 and high 2, while
    // a cell of plain 128s has 1 and 1. Rounding in the wrong direction shows at once.
    const HeightCase ownCases[] = {
        {"one sample off a 128th",
         [](int32_t c, int32_t line, uint32_t) -> uint16_t { return c % 7 == 3 && line % 5 == 1 ? 129 : 128; }},
        {"spikes and pits at the wrap",
         [](int32_t c, int32_t line, uint32_t) -> uint16_t {
             // The first line and column alternate between 65535 and 0, and the last cells reach
             // them only through the wrap. 65535 rounds up to a high bound of 512.
             return c == 0 || line == 0 ? (c + line) % 2 == 0 ? 65535 : 0 : 30000;
         }},
    };
    std::vector<HeightCase> cases(std::begin(kHeightCases), std::end(kHeightCases));
    cases.insert(cases.end(), std::begin(ownCases), std::end(ownCases));
    loadVariant("column");
    ASSERT_NE(polytrn_Maps.heights, nullptr);
    for (const HeightCase& t : cases) {
        fillHeights(t);
        polytrn_Free(polytrn_Maps.bounds);
        polytrn_Maps.bounds = nullptr;
        ASSERT_EQ(polytrn_BuildBounds(), 0) << t.name;
        int32_t differ = 0, first = -1;
        for (int32_t r = 0; r < 512; ++r)
            for (int32_t c = 0; c < 512; ++c) {
                uint32_t low = 65535, high = 0;
                for (int32_t dl = 0; dl < 3; ++dl)
                    for (int32_t dc = 0; dc < 3; ++dc) {
                        // Neighbouring cells share a line or column of samples. Cell 511 covers
                        // 1022, 1023 and 1024, the last of which wraps to 0.
                        const uint32_t v = polytrn_Maps.heights[((2 * r + dl) % 1024) * 1024 + (2 * c + dc) % 1024];
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                const TerrainBounds& b = polytrn_Maps.boundsLevel[0][r * 512 + c];
                if (b.low != low / 128 || b.high != (high + 127) / 128) first = differ++ == 0 ? r * 512 + c : first;
            }
        EXPECT_EQ(differ, 0) << t.name << ": first at cell column " << (first & 511) << " line " << (first >> 9);
    }
}

TEST_F(TerrainMapsLoad, AShadowFileWrittenWithTheSwitchReadsBackWithin128) {
    auto folder = copyVariant("column");
    readHere();
    terrain_ShadowMapOn = 1;
    polytrn_LoadMaps(&polytrn_Read.config);
    ASSERT_TRUE(fs::exists("sample.smp"));
    const std::vector<uint16_t> computed(polytrn_Maps.shadow, polytrn_Maps.shadow + kTerrainMapSamples);
    terrain_ShadowMapOn = 0;
    polytrn_LoadMaps(&polytrn_Read.config);
    int32_t worst = 0, shaded = 0;
    for (int32_t i = 0; i < kTerrainMapSamples; ++i) {
        worst = std::max(worst, std::abs(int32_t{polytrn_Maps.shadow[i]} - int32_t{computed[i]}));
        shaded += computed[i] != 0;
    }
    // A shade read from the file may be off by less than 128 of 256ths, half a height unit.
    EXPECT_LT(worst, 128);
    EXPECT_GT(shaded, 50);
    // A file of another size is not taken: the shade is marched again.
    TerrainPicture small;
    // A white picture of half the side: were it taken, the shade would differ widely. The exact
    // match below is stricter than the 128 allowed for a shade read from a file.
    small.width = small.height = 512;
    small.pixels.assign(512 * 512, 0xFFFFFFFF);
    ASSERT_TRUE(tool_WriteFile("sample.smp", terrain_WritePcx24(small)));
    polytrn_LoadMaps(&polytrn_Read.config);
    EXPECT_TRUE(std::equal(computed.begin(), computed.end(), polytrn_Maps.shadow));
}

TEST_F(TerrainMapsLoad, AShadowFileNamedOutsideTheGameFolderIsNeitherWrittenNorRead) {
    auto folder = copyVariant("column");
    readHere();
    terrain_ShadowMapOn = 1;
    // One name climbs out by a relative path, the other is absolute. The load must still succeed
    // with both and march the shade.
    for (const char* name : {"../escape.bms", "/tmp/kestrel_terrain_escape.bms"}) {
        std::snprintf(mission_Name, sizeof mission_Name, "%s", name);
        polytrn_LoadMaps(&polytrn_Read.config);
        ASSERT_NE(polytrn_Maps.shadow, nullptr);
        EXPECT_NE(shadowAt(510, 300), 0u);  // marched
    }
    EXPECT_FALSE(fs::exists("../escape.smp"));
    EXPECT_FALSE(fs::exists("/tmp/kestrel_terrain_escape.smp"));
}

TEST_F(TerrainMapsLoad, CharAndFoliageMaps) {
    loadVariant("default");
    EXPECT_EQ(polytrn_Maps.charMap.side, 256);
    EXPECT_EQ(polytrn_Maps.charMap.sideLog2, 8);
    EXPECT_EQ(polytrn_Maps.charMap.cells[33], 1);
    EXPECT_EQ(polytrn_Maps.foliageMap.side, 128);
    EXPECT_EQ(polytrn_Maps.foliageMap.sideLog2, 7);
    // Blocks: 0 matches 1 and 3, 1 matches 3 and 4, the ".env"'s block 2 matches 5.
    struct Case {
        // Bit k of the mask stands for block k, so index 3, matched by blocks 0 and 1, gives 1 + 2
        // = 3, and index 5, matched by block 2 alone, gives 4.
        uint8_t index, mask;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 3}, {4, 2}, {5, 4}, {200, 0}};
    for (const Case& c : cases) EXPECT_EQ(polytrn_MatchFoliage(c.index), c.mask) << int{c.index};
    // The foliage map's cell 32 units wide holds (column + 4 x line) mod 6.
    EXPECT_EQ(polytrn_GetFoliageMapValue(worldX(100), worldY(100)), 0u);
    EXPECT_EQ(polytrn_GetFoliageMapValue(worldX(300), worldY(300)), 4u);  // index 5
    EXPECT_EQ(polytrn_GetFoliageMapValue(worldX(300), worldY(40)), 1u);   // index 1
    EXPECT_EQ(game_CountCriticalErrors(), 0);
}

TEST_F(TerrainMapsLoad, ANonSquareCharMapCountsAsMissing) {
    loadVariant("char-nonsquare");
    EXPECT_EQ(polytrn_Maps.charMap.cells, nullptr);
    EXPECT_EQ(polytrn_Maps.charMap.side, 0);
    EXPECT_NE(polytrn_Maps.heights, nullptr);
}

struct TileCase {
    const char* name;
    const char* missionFile;  // beside "sample.til" as the variant has it
    int64_t missionCount;     // of the mission's own file, -1 for none
    const char* magic;
    int32_t host;
    uint32_t expected;  // records taken
};

TEST_F(TerrainMapsLoad, TileInformationByMissionNameThenTheKeyHostOnly) {
    // Eight records against the 40 of the key's file, so the count alone tells which file was
    // taken.
    const std::vector<TerrainTileRecord> eight(8, TerrainTileRecord{0, 0, 1, 2});
    const TileCase cases[] = {
        {"the key's file", nullptr, -1, "0lit", 1, 40},
        {"the mission's own", "m1.til", 8, "0lit", 1, 8},
        {"the mission's with a wrong magic", "m1.til", 8, "0lix", 1, 40},
        {"the mission's claiming too many", "m1.til", 9, "0lit", 1, 40},
        {"a client", "m1.til", 8, "0lit", 0, 0},
    };
    for (const TileCase& c : cases) {
        // A new folder for each case, so an m1.til written for one is gone for the next.
        auto folder = copyVariant("default");
        if (c.missionFile) {
            ASSERT_TRUE(tool_WriteFile(c.missionFile, terrain_WriteTil(eight, c.magic, c.missionCount)));
        }
        readHere();
        // Set after the read: the mission's own file is looked for as m1.til while the settings
        // still name the sample.
        std::snprintf(mission_Name, sizeof mission_Name, "m1.bms");
        mp_IsHost = c.host;
        file_LooseFirst = 0;
        polytrn_TakeConfig(&polytrn_Read.config);
        polytrn_LoadTileInfo();
        EXPECT_EQ(polytrn_Maps.tileInfoCount, c.expected) << c.name;
        EXPECT_EQ(polytrn_Maps.tileInfo == nullptr, c.expected == 0) << c.name;
        EXPECT_EQ(file_LooseFirst, 0) << c.name;
        polytrn_FreeMaps();
    }
}

TEST_F(TerrainMapsLoad, HostileTileFilesGiveNoTileInformation) {
    for (const char* variant : {"til-magic", "til-count"}) {
        ASSERT_EQ(readVariant(variant), "");
        InVariant in(variant);
        polytrn_TakeConfig(&polytrn_Read.config);
        polytrn_LoadTileInfo();
        EXPECT_EQ(polytrn_Maps.tileInfo, nullptr) << variant;
        EXPECT_EQ(polytrn_Maps.tileInfoCount, 0u) << variant;
    }
}

// A tile file is a 16-byte header and 12 bytes a record, so two records need 16 + 24 = 40 bytes;
// the check returns the count, or -1. The count 0x15555556 times 12 is 2^32 + 8, which 32-bit
// arithmetic would take for 8 bytes.
TEST_F(TerrainMapsLoad, TileInfoCountsMustFitTheFile) {
    const std::vector<TerrainTileRecord> two(2, TerrainTileRecord{1, 2, 3, 4});
    struct Case {
        TerrainBytes file;
        int64_t size;
        int64_t count;
    } cases[] = {
        {terrain_WriteTil(two), 40, 2},
        {terrain_WriteTil(two), 39, -1},
        {terrain_WriteTil({}), 16, 0},
        {terrain_WriteTil({}), 15, -1},
        {terrain_WriteTil(two, "0lit", 0xFFFFFFFF), 40, -1},
        {terrain_WriteTil(two, "0lit", 0x15555556), 40, -1},  // 12 N wraps 32 bits to a small size
        {terrain_WriteTil(two, "lit0"), 40, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(polytrn_CheckTileInfo(c.file.data(), c.size), c.count) << c.size;
    EXPECT_EQ(polytrn_CheckTileInfo(nullptr, 40), -1);
}

// The blend is 0.25 + 0.75 x the clamped detail: 0.5 gives 0.625, and 0 still gives 0.25. A detail
// that is not a number counts as 0.
TEST(TerrainQuality, DetailIsClampedAndTheColourHalved) {
    struct Case {
        float detail, stored, blend;
    } cases[] = {{0.5f, 0.5f, 0.625f}, {-1.0f, 0.0f, 0.25f}, {1.32f, 1.0f, 1.0f}, {NAN, 0.0f, 0.25f}};
    for (const Case& c : cases) {
        polytrn_SetDetailLevel(c.detail, 1, 2, 3);
        EXPECT_EQ(polytrn_Quality.detail, c.stored) << c.detail;
        EXPECT_EQ(polytrn_Quality.detailBlend, c.blend) << c.detail;
    }
    EXPECT_EQ(polytrn_Quality.highDetail + polytrn_Quality.shadowQuality + polytrn_Quality.foliageMode, 6);
    polytrn_SetTerrainColor(0x12FF8001);
    EXPECT_EQ(polytrn_Quality.color, 0xFFFF8001u);
    // Alpha is FF in both colours, and the other channels are halved rounding down: FF to 7F, 80
    // to 40, 01 to 00.
    EXPECT_EQ(polytrn_Quality.halfColor, 0xFF7F4000u);
    process_Reset();
}

}  // namespace

/*
 * Checks how the terrain reader turns key lines into polytrn_Read: its config, sector map, foliage
 * blocks and the failure text it gives. Most tests pass strings to readTexts, one string per file
 * with the ".trn" text first, and compare the returned text, where an empty string means the read
 * succeeded. The last test writes real files and goes through polytrn_ReadTerrainFile, which also
 * takes the mission header's tile strip. Results and start-up options live in globals, so a test
 * sets its options before the read and looks at polytrn_Read before the next read replaces it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "runtime/game/gameloop.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"
#include "terrain_text.h"

using terraintest::kRequired;
using terraintest::readTexts;
using terraintest::sectorLine;

namespace {

// The reset runs on both sides of a test because the tests change globals such as
// game_DebugOptions and gamecfg_Config, which would otherwise leak into whichever test runs next.
class TerrainRead : public ::testing::Test {
protected:
    void SetUp() override { process_Reset(); }
    void TearDown() override { process_Reset(); }
};

// Pads a line to the 16 columns of a sector map line, so repeat({1, 3}, 3) is 1 followed by
// fifteen 3s. A head that already has 16 values comes back unchanged.
std::vector<uint32_t> repeat(std::vector<uint32_t> head, uint32_t fill) {
    while (head.size() < 16) head.push_back(fill);
    return head;
}

// Eight pairs make the same 16 columns, which is what a two-value line becomes when it wraps in x.
std::vector<uint32_t> alternate(uint32_t a, uint32_t b) {
    std::vector<uint32_t> out;
    for (int i = 0; i < 8; ++i) out.insert(out.end(), {a, b});
    return out;
}

// The first three rows each supply one more required name, so the failure moves on to the next
// check. The fourth shows that keys match in any letter case. A count of 32 is a power of 2 and so
// can fail only the limit, while -2 is under the limit and fails the power test. A sector value of
// 4 passes where 5 and -1 do not.
TEST_F(TerrainRead, ChecksFailInOrderWithTheFirstFailingText) {
    struct Case {
        bool names;  // the three required names first
        const char* text;
        const char* failure;
    } cases[] = {
        {false, "", "!Polytrn Color Map not specified"},
        {false, "polytrn_colormap c\n", "!Polytrn Detail Map not specified"},
        {false, "polytrn_colormap c\npolytrn_detailmap d\n", "!Polytrn PolyData not specified"},
        {false, "POLYTRN_COLORMAP c\npolytrn_DetailMap d\npolytrn_polydata p\n", ""},
        {true, "polytrn_sectorcount 32\n", "!Polytrn Sector Count exceeds 16"},
        {true, "polytrn_sectorcount 3\n", "!Polytrn Sector Count not power of 2"},
        {true, "polytrn_sectorcount -2\n", "!Polytrn Sector Count not power of 2"},
        {true, "polytrn_sectorcount 1\npolytrn_sectors 1\npolytrn_sectors 1\npolytrn_sectors 1\n",
         "!Polytrn Sector linecount not power of 2"},
        {true, "polytrn_sectorcount 1\npolytrn_sectors 5\n", "!Polytrn Sector Map error"},
        {true, "polytrn_sectorcount 1\npolytrn_sectors -1\n", "!Polytrn Sector Map error"},
        {true, "polytrn_sectorcount 1\npolytrn_sectors 4\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readTexts({(c.names ? std::string(kRequired) : std::string()) + c.text}), c.failure) << c.text;
    // Seventeen lines break both line rules, being over 16 and not a power of 2, so the expected
    // text also fixes that the limit is checked first.
    std::string lines = std::string(kRequired) + "polytrn_sectorcount 1\n";
    for (int i = 0; i < 17; ++i) lines += "polytrn_sectors 1\n";
    EXPECT_EQ(readTexts({lines}), "!Polytrn Sectors exceed 16 lines");
    // The line count is checked before the sector count.
    EXPECT_EQ(readTexts({lines + "polytrn_sectorcount 17\n"}), "!Polytrn Sectors exceed 16 lines");
}

TEST_F(TerrainRead, DefaultsAndEveryKey) {
    ASSERT_EQ(readTexts({kRequired}), "");
    // A reference into the global, so after the second read below it shows that read's values.
    const TerrainConfig& c = polytrn_Read.config;
    EXPECT_EQ(c.scale, 128);
    EXPECT_EQ(c.detailDensity, 128);
    EXPECT_EQ(c.sectorMap[0][0], 0u);  // no sector lines: no terrain anywhere
    EXPECT_EQ(polytrn_Read.sectorCount, 0);

    ASSERT_EQ(readTexts({std::string(kRequired) +
                         "polytrn_charmap ch.pcx\npolytrn_depthmap dp.raw\npolytrn_foliagemap fo.pcx\n"
                         "polytrn_tileinfo ti\npolytrn_tilestrip strip.tga\npolytrn_wrapx 1\npolytrn_wrapy 2\n"
                         "polytrn_detaildensity 64\npolytrn_scale 300x\npolytrn_origin -3 4\n"
                         "lock_topleft 1 0\nlock_topright 0 1\nlock_bottomleft 1 1\nlock_bottomright 7\n"
                         "polytrn_scale\n"}),
              "");
    EXPECT_STREQ(c.colorMapName, "c.tga");
    EXPECT_STREQ(c.detailMapName, "d.tga");
    EXPECT_STREQ(c.polyDataName, "p.pd");
    EXPECT_STREQ(c.charMapName, "ch.pcx");
    EXPECT_STREQ(c.depthMapName, "dp.raw");
    EXPECT_STREQ(c.foliageMapName, "fo.pcx");
    EXPECT_STREQ(c.tileInfoName, "ti");
    EXPECT_STREQ(c.tileStripImageName, "strip.tga");
    // No key sets this name: it is the strip image's name with the extension replaced by ".TSD".
    EXPECT_STREQ(c.tileStripSurfaceName, "strip.TSD");
    EXPECT_EQ(c.wrapX, 1);
    EXPECT_EQ(c.wrapY, 2);
    EXPECT_EQ(c.detailDensity, 64);
    EXPECT_EQ(c.scale, 0);  // given twice: the last, whose missing value reads 0
    EXPECT_EQ(c.originX, -3);
    EXPECT_EQ(c.originY, 4);
    EXPECT_EQ(c.lockTopLeft[0], 1);
    EXPECT_EQ(c.lockTopLeft[1], 0);
    EXPECT_EQ(c.lockTopRight[1], 1);
    EXPECT_EQ(c.lockBottomLeft[0] + c.lockBottomLeft[1], 2);
    EXPECT_EQ(c.lockBottomRight[0], 7);
    // The key gave only one value, and the missing second one reads 0.
    EXPECT_EQ(c.lockBottomRight[1], 0);
}

// 255 characters and the terminator are kept. Building a std::string from the field stops at that
// terminator, so the comparison would also catch one that was missing.
TEST_F(TerrainRead, LongNamesAreCutToTheField) {
    const std::string name(400, 'n');
    ASSERT_EQ(readTexts({std::string(kRequired) + "polytrn_charmap " + name + "\npolytrn_tilestrip " + name + "\n"}),
              "");
    EXPECT_EQ(std::string(polytrn_Read.config.charMapName), name.substr(0, 255));
    EXPECT_EQ(std::string(polytrn_Read.config.tileStripImageName), name.substr(0, 255));
}

TEST_F(TerrainRead, SectorLinesExpandByWrapOrRepeat) {
    const std::string twoByTwo = std::string(kRequired) + "polytrn_sectorcount 2\npolytrn_sectors 1 3\npolytrn_sectors 2 4\n";
    struct Case {
        const char* wrap;
        std::vector<uint32_t> line0, line1, line2, line3;
    } cases[] = {
        {"", repeat({1, 3}, 3), repeat({2, 4}, 4), repeat({2, 4}, 4), repeat({2, 4}, 4)},
        {"polytrn_wrapx 1\n", alternate(1, 3), alternate(2, 4), alternate(2, 4), alternate(2, 4)},
        {"polytrn_wrapy 1\n", repeat({1, 3}, 3), repeat({2, 4}, 4), repeat({1, 3}, 3), repeat({2, 4}, 4)},
        {"polytrn_wrapx 1\npolytrn_wrapy 1\n", alternate(1, 3), alternate(2, 4), alternate(1, 3), alternate(2, 4)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(readTexts({twoByTwo + c.wrap}), "") << c.wrap;
        EXPECT_EQ(sectorLine(0), c.line0) << c.wrap;
        EXPECT_EQ(sectorLine(1), c.line1) << c.wrap;
        EXPECT_EQ(sectorLine(2), c.line2) << c.wrap;
        EXPECT_EQ(sectorLine(15), c.line3) << c.wrap;
    }
    // Four values a line, two given: columns 2 and 3 read 0, which then repeats.
    ASSERT_EQ(readTexts({std::string(kRequired) + "polytrn_sectorcount 4\npolytrn_sectors 1 2\n"}), "");
    EXPECT_EQ(sectorLine(0), repeat({1, 2}, 0));
    EXPECT_EQ(sectorLine(9), repeat({1, 2}, 0));
    // Sector lines before the count store nothing but still count.
    ASSERT_EQ(readTexts({std::string(kRequired) + "polytrn_sectors 1 2\npolytrn_sectorcount 2\npolytrn_sectors 3 4\n"}),
              "");
    EXPECT_EQ(polytrn_Read.sectorLineCount, 2);
    EXPECT_EQ(sectorLine(0), repeat({0, 0}, 0));
    EXPECT_EQ(sectorLine(1), repeat({3, 4}, 4));
}

// The ".trn" text ends inside an open third block, and the ".env" text begins with that block's
// remaining keys.
TEST_F(TerrainRead, FoliageBlocksAcrossBothFiles) {
    const std::string trn = std::string(kRequired) +
                            "foliage\n graphic tree.gpm\n color_lower 10\n color_upper 20\n"
                            " match 1 2 3 4 5 6\n stampdown_file s.tga\n stampdown_color 7\n"
                            " stampdown_radius 1.25\n attrib big forceon\n polytrn_colormap ignored\n"
                            " match 9\nend\n"
                            "foliage\nend\n"
                            "foliage\n";
    const std::string env = " graphic grass.gpm\nend\nfoliage\n graphic four.gpm\nend\n";
    ASSERT_EQ(readTexts({trn, env}), "");
    const FoliageSpec& first = polytrn_Read.foliage[0];
    EXPECT_STREQ(first.graphic, "tree.gpm");
    EXPECT_EQ(first.colorLower, 10u);
    EXPECT_EQ(first.colorUpper, 20u);
    // The later "match 9" replaces only the first value; 2, 3 and 4 stay from the earlier line.
    EXPECT_EQ((std::vector<int>(first.match, first.match + 4)), (std::vector<int>{9, 2, 3, 4}));
    EXPECT_STREQ(first.stampdownFile, "s.tga");
    EXPECT_EQ(first.stampdownColor, 7u);
    // 16.16 fixed point: 1.25 x 65536 = 81920 = 0x14000.
    EXPECT_EQ(first.stampdownRadius, 0x14000);
    // Exact equality, so the word "big" before "forceon" must add no flag.
    EXPECT_EQ(first.flags, kFoliageForceOn);
    EXPECT_STREQ(polytrn_Read.config.colorMapName, "c.tga");  // a key inside a block is ignored
    EXPECT_STREQ(polytrn_Read.foliage[1].graphic, "");        // a block that sets nothing counts
    EXPECT_STREQ(polytrn_Read.foliage[2].graphic, "grass.gpm");  // the block carries into the ".env"
    EXPECT_STREQ(polytrn_Read.foliage[3].graphic, "four.gpm");
    EXPECT_EQ(polytrn_Read.foliageCount, 4);
}

// The count of 3 after the fifth block would fail the power of 2 check if it were read, so the
// empty failure text itself shows that the key was skipped. The depth map name shows that the
// ".env" text is skipped too.
TEST_F(TerrainRead, AFifthFoliageBlockEndsTheTerrainKeys) {
    std::string text = std::string(kRequired);
    for (int i = 0; i < 4; ++i) text += "foliage\n graphic g\nend\n";
    text += "foliage\n graphic five\nend\npolytrn_charmap late.pcx\npolytrn_sectorcount 3\n";
    ASSERT_EQ(readTexts({text, "polytrn_depthmap env.raw\nend\n"}), "");
    EXPECT_EQ(polytrn_Read.foliageCount, 4);
    EXPECT_STREQ(polytrn_Read.config.charMapName, "");
    EXPECT_STREQ(polytrn_Read.config.depthMapName, "");
    EXPECT_EQ(polytrn_Read.sectorCount, 0);
}

// Detail 3 turns large tiles on where 2 does not, and either option bit, 1 or 31, does so at a
// lower detail.
TEST_F(TerrainRead, LargeTilesFollowTheDetailAndTheStartUpOptions) {
    struct Case {
        int32_t detail;
        uint32_t options;
        int32_t large;
    } cases[] = {{0, 0, 0}, {2, 0, 0}, {3, 0, 1}, {0, 2, 1}, {1, 0x80000000u, 1}};
    for (const Case& c : cases) {
        // Both must be set before the read, which is when largeTiles is worked out.
        gamecfg_Config.terrain_detail = c.detail;
        game_DebugOptions = c.options;
        readTexts({kRequired});
        EXPECT_EQ(polytrn_Read.config.largeTiles, c.large) << c.detail << " " << c.options;
    }
}

}  // namespace

namespace {

// Returns void because ASSERT_NE needs that; a failed open leaves this helper only, not the
// calling test. Binary mode keeps the line ends exactly as given.
void writeText(const char* name, const std::string& text) {
    std::FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// With an empty or null header the last key read wins, so the ".env" strip replaces the ".trn"
// one. A header name beats both: its folder stays, and its extension is replaced, or added when it
// has none, as "base" becomes "base.TGA". An environment file that does not exist leaves the
// ".trn" values in place.
TEST_F(TerrainRead, TheMissionHeadersTileStripOverridesTheKeyAndTheEnvironmentFileIsRead) {
    ScratchFolder folder("terrain_read");
    GlobalHeaps heaps;
    ASSERT_TRUE(heaps.ok);
    writeText("land.trn", std::string(kRequired) + "polytrn_tilestrip mine.tga\n");
    writeText("sky.env", "polytrn_charmap fromenv.pcx\npolytrn_tilestrip late.tga\n");
    struct Case {
        const char* env;
        const char* header;
        const char* image;
        const char* surface;
        const char* charMap;
    } cases[] = {
        {"sky", "", "late.tga", "late.TSD", "fromenv.pcx"},
        {"", nullptr, "mine.tga", "mine.TSD", ""},
        {"sky", "strips/base.dat", "strips/base.TGA", "strips/base.TSD", "fromenv.pcx"},
        {"missing", "base", "base.TGA", "base.TSD", ""},
    };
    for (const Case& c : cases) {
        // The rows share one process state, so the empty charMap after a "sky" row also shows that
        // a read starts from a cleared config.
        polytrn_ReadTerrainFile("land", c.env, c.header);
        EXPECT_STREQ(polytrn_Read.config.tileStripImageName, c.image) << c.env;
        EXPECT_STREQ(polytrn_Read.config.tileStripSurfaceName, c.surface) << c.env;
        EXPECT_STREQ(polytrn_Read.config.charMapName, c.charMap) << c.env;
    }
}

}  // namespace

// The DDS fixtures the build writes with mkdds say in their headers what
// the loader tests expect of them, and hold exactly their levels.
#include <gtest/gtest.h>

#include <string>

#include "dds_header.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/gfx8.h"
#include "testkit/files.h"

namespace {

// What one file must declare: its name without the extension, its format and its number of levels.
struct Fixture {
    const char* name;
    gfx8::Format format;
    uint32_t levels;
};

// Seven levels are the full chain of a 64x64 image: 64, 32, 16, 8, 4, 2 and 1.
constexpr Fixture kFixtures[] = {
    {"a8r8g8b8", gfx8::FMT_A8R8G8B8, 7}, {"dxt1", gfx8::FMT_DXT1, 7},           {"dxt3", gfx8::FMT_DXT3, 7},
    {"dxt5", gfx8::FMT_DXT5, 7},         {"dxt1_one_level", gfx8::FMT_DXT1, 1},
};

std::string fixturePath(const char* name) { return std::string(KESTREL_DDS_FIXTURES) + "/" + name + ".dds"; }

}  // namespace

TEST(DdsFixtures, HeadersSayWhatTheFixturesAre) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const std::string bytes = readWholeFile(fixturePath(f.name));
        DdsHeaderFields h{};
        ASSERT_TRUE(ddsReadHeader(bytes, &h));
        EXPECT_STREQ(h.magic, "DDS ");
        EXPECT_EQ(h.width, 64u);
        EXPECT_EQ(h.height, 64u);
        EXPECT_EQ(h.mipMapCount, f.levels);
        // Both bits must be set for a chain and both clear for a single level; the mask leaves the
        // other caps bits unchecked.
        EXPECT_EQ(h.caps & 0x400008u, f.levels > 1 ? 0x400008u : 0u);  // COMPLEX | MIPMAP
        if (f.format == gfx8::FMT_A8R8G8B8) {
            EXPECT_EQ(h.pfFlags, 0x41u);  // RGB | ALPHAPIXELS
            EXPECT_EQ(h.rgbBits, 32u);
            EXPECT_EQ(h.aMask, 0xFF000000u);
            EXPECT_EQ(h.rMask, 0x00FF0000u);
            EXPECT_EQ(h.gMask, 0x0000FF00u);
            EXPECT_EQ(h.bMask, 0x000000FFu);
        } else {
            EXPECT_EQ(h.pfFlags, 0x4u);  // FOURCC
            // The DXT format values are themselves the four-character codes, so they compare
            // directly.
            EXPECT_EQ(h.fourCC, f.format);
        }
        // Start after the 128 bytes of magic and header. The DXT1 chain adds 2048 + 512 + 128 + 32
        // + 8 + 8 + 8 = 2744 bytes, since the levels below 4x4 still take a whole block; the file
        // is 2872 bytes long.
        uint64_t length = 128;
        for (uint32_t i = 0; i < f.levels; ++i)
            length +=
                gfx8::fmt_LevelSize(f.format, gfx8::fmt_LevelExtent(64, i), gfx8::fmt_LevelExtent(64, i));
        EXPECT_EQ(bytes.size(), length);
    }
}

// The loader's three-colour path needs a block with c0 <= c1 to read.
TEST(DdsFixtures, TheDxt1FixtureHoldsAThreeColourBlock) {
    const std::string bytes = readWholeFile(fixturePath("dxt1"));
    // Stops the test here if the first level is incomplete, because the loop reads words without a
    // bounds check.
    ASSERT_GE(bytes.size(), 128u + gfx8::fmt_LevelSize(gfx8::FMT_DXT1, 64, 64));
    int threeColour = 0, fourColour = 0;
    for (size_t at = 128; at < 128 + gfx8::fmt_LevelSize(gfx8::FMT_DXT1, 64, 64); at += 8) {
        // An 8-byte DXT1 block opens with its two end colours, c0 in the low half of this word and
        // c1 in the high half.
        const uint32_t colours = ddsWordAt(bytes, at);
        ((colours & 0xFFFF) <= colours >> 16 ? threeColour : fourColour)++;
    }
    // Both kinds must occur, so that a loader test on this file goes through both decoding paths.
    EXPECT_GT(threeColour, 0);
    EXPECT_GT(fourColour, 0);
}

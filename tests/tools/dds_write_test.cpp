// The DDS writer: its header for each format, the box-filtered levels below
// the first, their encoding, and the TGA files and patterns it reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dds_header.h"
#include "mkdds/dds_source.h"
#include "mkdds/dds_write.h"
#include "platform/gfx8/core/dxt.h"
#include "platform/gfx8/core/format.h"

namespace {

// The texel count always matches the sides here, so cases for a mismatch build their image by
// hand.
DdsImage solid(uint32_t width, uint32_t height, uint32_t argb) {
    return {width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb)};
}

// Writes an image that must be accepted and returns the file as a string, the form the header
// helpers read. A refusal is recorded as a failure, but the test goes on with whatever bytes came
// out.
std::string written(const DdsImage& image, gfx8::Format format, uint32_t levels) {
    std::vector<uint8_t> out;
    EXPECT_EQ(dds_Write(image, format, levels, &out), "");
    return std::string(out.begin(), out.end());
}

// The largest difference of the four channels, alpha included: 0xFF102030 against 0xFF142030 gives
// 4.
int channelGap(uint32_t a, uint32_t b) {
    int gap = 0;
    for (int shift = 0; shift < 32; shift += 8)
        gap = std::max(gap,
                       std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    return gap;
}

}  // namespace

// Checks each header field against values worked out by hand, then the file's length against the
// sum of its levels.
TEST(DdsWrite, HeaderFitsTheFormatAndLevels) {
    struct Case {
        gfx8::Format format;
        // For plain texels the pitch is the bytes of one row: 5 * 4 = 20 for the 5x3 image. For
        // DXT it is the size of the whole first level: 6x2 takes two blocks of 8 bytes, 16x4 four
        // blocks of 16. The wanted levels of 5x3 are 5x3, 2x1 and 1x1.
        uint32_t width, height, levels, wantLevels, pitchOrLinearSize, pitchFlag;
    } cases[] = {
        {gfx8::FMT_A8R8G8B8, 64, 64, 7, 7, 256, 0x8},
        {gfx8::FMT_A8R8G8B8, 5, 3, 0, 3, 20, 0x8},  // 0 is the full chain
        {gfx8::FMT_DXT1, 6, 2, 0, 3, 16, 0x80000},  // partial blocks take whole ones
        {gfx8::FMT_DXT3, 16, 4, 2, 2, 64, 0x80000},
        {gfx8::FMT_DXT5, 1, 1, 1, 1, 16, 0x80000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(gfx8::fmt_Name(c.format)) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        const std::string bytes = written(solid(c.width, c.height, 0x80402010), c.format, c.levels);
        DdsHeaderFields h{};
        ASSERT_TRUE(ddsReadHeader(bytes, &h));
        EXPECT_STREQ(h.magic, "DDS ");
        EXPECT_EQ(h.size, 124u);
        // The level count flag is expected even for a single level, unlike the caps bits further
        // down, which depend on having a chain.
        EXPECT_EQ(h.flags, 0x1007u | 0x20000u | c.pitchFlag);  // CAPS HEIGHT WIDTH PIXELFORMAT MIPMAPCOUNT
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
        EXPECT_EQ(h.pitchOrLinearSize, c.pitchOrLinearSize);
        EXPECT_EQ(h.mipMapCount, c.wantLevels);
        EXPECT_EQ(h.pfSize, 32u);
        EXPECT_EQ(h.caps, c.wantLevels > 1 ? 0x401008u : 0x1000u);
        if (c.format == gfx8::FMT_A8R8G8B8) {
            EXPECT_EQ(h.pfFlags, 0x41u);
            EXPECT_EQ(h.fourCC, 0u);
        } else {
            EXPECT_EQ(h.pfFlags, 0x4u);
            EXPECT_EQ(h.fourCC, c.format);
            // The words are or-ed together, so one comparison proves that all five are zero.
            EXPECT_EQ(h.rgbBits | h.rMask | h.gMask | h.bMask | h.aMask, 0u);
        }
        // The levels follow the header without gaps: 5x3 with its full chain has 15 + 2 + 1 = 18
        // texels, or 72 bytes after the header.
        uint64_t length = kDdsHeaderBytes;
        for (uint32_t i = 0; i < c.wantLevels; ++i)
            length += gfx8::fmt_LevelSize(c.format, gfx8::fmt_LevelExtent(c.width, i),
                                          gfx8::fmt_LevelExtent(c.height, i));
        EXPECT_EQ(bytes.size(), length);
    }
}

// Each case breaks one rule: an unsupported format, more levels than the sides allow (4x4 has 4, 2
// and 1), a side of zero or past the limit, and a texel count that disagrees with the size.
TEST(DdsWrite, RefusesWhatItCannotWrite) {
    struct Case {
        DdsImage image;
        gfx8::Format format;
        uint32_t levels;
        const char* says;
    } cases[] = {
        {solid(4, 4, 0), gfx8::FMT_R5G6B5, 1, "cannot write the format R5G6B5"},
        {solid(4, 4, 0), gfx8::FMT_DXT2, 1, "cannot write the format DXT2"},
        {solid(4, 4, 0), gfx8::FMT_DXT1, 4, "4 levels, but a 4x4 image has 3 at most"},
        {{0, 4, {}}, gfx8::FMT_DXT1, 1, "a size of 0x4"},
        {{kDdsMaxSide + 1, 1, std::vector<uint32_t>(kDdsMaxSide + 1)},
         gfx8::FMT_A8R8G8B8,
         1,
         "a size of 8193x1"},
        {{4, 4, std::vector<uint32_t>(15)}, gfx8::FMT_A8R8G8B8, 1, "the texels do not match the size"},
    };
    for (const Case& c : cases) {
        // The buffer starts with stale bytes, so finding it empty shows that a refusal clears it
        // and leaves no partial file.
        std::vector<uint8_t> out(3, 0xAB);
        EXPECT_NE(dds_Write(c.image, c.format, c.levels, &out).find(c.says), std::string::npos) << c.says;
        EXPECT_TRUE(out.empty()) << c.says;
    }
}

// Each texel below is the rounded mean of the 2x2 texels above it; at an
// odd edge the square is clamped to the level, and the last column or row
// of an odd side is dropped.
TEST(DdsWrite, LevelsBelowAreBoxFilteredWithRounding) {
    // The expected values can be traced by hand. In 4x1 the row counts twice: FF + 00 + FF + 00 is
    // 510, a quarter is 127.5, rounded up to 0x80. In 3x2 the blue sum is 10 + 20 + 30 + 40 = A0
    // in hex, a quarter of it 28.
    struct Case {
        const char* what;
        DdsImage above;
        std::vector<uint32_t> below;
    } cases[] = {
        // Sums of 2, 3, 1 and 4 in A, R, G, B: a half and three quarters
        // round up, a quarter down.
        {"2x2", {2, 2, {0x01010101, 0x01010001, 0x00010001, 0x00000001}}, {0x01010001}},
        {"1x2 repeats its column", {1, 2, {0x00000001, 0x02000000}}, {0x01000001}},
        {"3x2 drops its last column", {3, 2, {0x10, 0x20, 0xFFFFFFFF, 0x30, 0x40, 0xFFFFFFFF}}, {0x28}},
        {"4x1", {4, 1, {0xFF, 0x00, 0x10, 0x11}}, {0x80, 0x11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DdsImage below = dds_HalveLevel(c.above);
        EXPECT_EQ(below.texels, c.below);
        // The file holds the same level after the first.
        const std::string bytes = written(c.above, gfx8::FMT_A8R8G8B8, 2);
        // The second level starts right after the first, at four bytes a texel.
        const size_t at = kDdsHeaderBytes + c.above.texels.size() * 4;
        // Must hold before the words are read, since ddsWordAt does not check its offset.
        ASSERT_EQ(bytes.size(), at + c.below.size() * 4);
        for (size_t i = 0; i < c.below.size(); ++i) EXPECT_EQ(ddsWordAt(bytes, at + 4 * i), c.below[i]);
    }
}

// Covers an image with no size, one with a zero side and one whose 15 texels do not fill its 4x4
// size; each must give zero sides and no texels.
TEST(DdsWrite, HalvingNoImageGivesNoImage) {
    for (const DdsImage& image :
         {DdsImage{}, DdsImage{0, 4, {}}, DdsImage{4, 4, std::vector<uint32_t>(15)}}) {
        const DdsImage half = dds_HalveLevel(image);
        EXPECT_EQ(half.width | half.height, 0u);
        EXPECT_TRUE(half.texels.empty());
    }
}

// Every DXT level decodes to its box-filtered image within the encoder's
// error (on average: a 4x4 block of a ramp can miss by a tenth of its range),
// and the levels follow one another from the largest.
TEST(DdsWrite, DxtLevelsDecodeToTheirFilteredImages) {
    // The sides differ on purpose: the chain is 16x8, 8x4, 4x2, 2x1 and 1x1, so it goes through
    // levels smaller than a block and one side reaches 1 before the other.
    DdsImage image;
    ASSERT_EQ(dds_MakePattern("ramp", 16, 8, &image), "");
    for (gfx8::Format format : {gfx8::FMT_DXT1, gfx8::FMT_DXT3, gfx8::FMT_DXT5}) {
        SCOPED_TRACE(gfx8::fmt_Name(format));
        // Asking for 0 levels writes the full chain, the five levels walked below.
        const std::string bytes = written(image, format, 0);
        DdsImage level = image;
        size_t at = kDdsHeaderBytes;
        for (uint32_t i = 0; i < 5; ++i) {
            SCOPED_TRACE("level " + std::to_string(i));
            // Each level is halved from the filtered source and not from decoded texels, so
            // encoding errors do not add up down the chain.
            if (i > 0) level = dds_HalveLevel(level);
            std::vector<uint32_t> decoded(level.texels.size());
            // Keeps the decoder inside the file: the whole level must be present before a pointer
            // to it is passed on.
            ASSERT_LE(at + gfx8::fmt_LevelSize(format, level.width, level.height), bytes.size());
            ASSERT_TRUE(gfx8::fmt_ConvertRect(format, reinterpret_cast<const uint8_t*>(bytes.data() + at),
                                              gfx8::fmt_Pitch(format, level.width), gfx8::FMT_A8R8G8B8,
                                              reinterpret_cast<uint8_t*>(decoded.data()), level.width * 4,
                                              level.width, level.height));
            int gaps = 0, counted = 0;
            for (size_t t = 0; t < decoded.size(); ++t) {
                uint32_t want = level.texels[t], got = decoded[t];
                if (format == gfx8::FMT_DXT1) {
                    // One bit of alpha: below 128 a transparent black texel.
                    EXPECT_EQ(got >> 24, want >> 24 >= 128 ? 0xFFu : 0u) << "texel " << t;
                    // The colour of a transparent texel is not kept by the format, so there is
                    // nothing to compare.
                    if (want >> 24 < 128) continue;
                    // An opaque DXT1 texel decodes with full alpha, so the wanted alpha is raised
                    // to match and the gap measures colour alone.
                    want |= 0xFF000000u;
                }
                gaps += channelGap(got, want);
                ++counted;
            }
            // An average gap of 24 out of 255, written as a product so that a level with no
            // counted texels passes without a division by zero.
            EXPECT_LE(gaps, 24 * counted);
            at += gfx8::fmt_LevelSize(format, level.width, level.height);
        }
        // Nothing may follow the last level. For DXT1 the offsets advance by 64 + 16 + 8 + 8 + 8 =
        // 104 bytes after the header.
        EXPECT_EQ(at, bytes.size());
    }
}

namespace {

// Builds a TGA file in memory: the 18-byte header with its sizes little-endian, then the id field,
// then the texels. The texels are not checked against the sizes, which lets the refusal cases lie
// about them. The id length is stored in one byte, so an id must stay below 256 bytes.
std::vector<uint8_t> tga(uint8_t type, uint8_t bits, uint8_t descriptor, uint32_t width, uint32_t height,
                         const std::vector<uint8_t>& id, const std::vector<uint8_t>& texels) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(id.size()),
                                0,
                                type,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                static_cast<uint8_t>(width),
                                static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(height),
                                static_cast<uint8_t>(height >> 8),
                                bits,
                                descriptor};
    out.insert(out.end(), id.begin(), id.end());
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

// Two rows of two texels, B G R A each, in file order.
const std::vector<uint8_t> kRows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

}  // namespace

// Descriptor bit 0x20 puts the first row at the top; without it the same bytes must come out with
// their rows swapped. The low bits, 8, are the alpha depth. Only the bottom-up file has an id
// field, so a reader that did not skip it would shift the texels by two bytes.
TEST(DdsTga, ReadsEitherOriginAndSkipsTheIdField) {
    DdsImage bottomUp, topDown;
    ASSERT_EQ(dds_ReadTga(tga(2, 32, 0x08, 2, 2, {'i', 'd'}, kRows), &bottomUp), "");
    ASSERT_EQ(dds_ReadTga(tga(2, 32, 0x28, 2, 2, {}, kRows), &topDown), "");
    EXPECT_EQ(topDown.width, 2u);
    EXPECT_EQ(topDown.height, 2u);
    // The bytes 1, 2, 3, 4 are blue, green, red and alpha, which make the word 0x04030201.
    EXPECT_EQ(topDown.texels, (std::vector<uint32_t>{0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}));
    EXPECT_EQ(bottomUp.texels, (std::vector<uint32_t>{0x0C0B0A09, 0x100F0E0D, 0x04030201, 0x08070605}));
}

TEST(DdsTga, RefusesWhatIsNotAWhole32BitTrueColourImage) {
    std::vector<uint8_t> mapped = tga(2, 32, 0, 2, 2, {}, kRows);
    // Byte 1 of the header is the colour map type, which the helper leaves at zero.
    mapped[1] = 1;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a short header", std::vector<uint8_t>(17)},
        {"run-length coded", tga(10, 32, 0, 2, 2, {}, kRows)},
        {"24 bits", tga(2, 24, 0, 2, 2, {}, kRows)},
        {"a colour map", mapped},
        {"right to left", tga(2, 32, 0x10, 2, 2, {}, kRows)},
        {"a texel short", tga(2, 32, 0, 2, 2, {}, std::vector<uint8_t>(kRows.begin(), kRows.end() - 1))},
        {"an id field past the end", tga(2, 32, 0, 1, 1, std::vector<uint8_t>(200), {})},
        {"the largest size", tga(2, 32, 0, 0xFFFF, 0xFFFF, {}, kRows)},
    };
    for (const auto& c : cases) {
        DdsImage image;
        EXPECT_NE(dds_ReadTga(c.bytes, &image), "") << c.what;
        // A refusal must also leave the image without texels, so a caller cannot pick up half a
        // picture.
        EXPECT_TRUE(image.texels.empty()) << c.what;
    }
}

TEST(DdsPattern, CutoutHasTransparentAndOpaqueTexelsInOneBlock) {
    DdsImage image;
    ASSERT_EQ(dds_MakePattern("cutout", 8, 8, &image), "");
    int transparent = 0;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) transparent += image.texels[y * 8 + x + 4] >> 24 == 0;
    EXPECT_GT(transparent, 0);
    // Fewer than all 16, so at least one texel of the same block is not fully transparent.
    EXPECT_LT(transparent, 16);
    // An unknown pattern name must be answered with an error text.
    EXPECT_NE(dds_MakePattern("stripes", 8, 8, &image), "");
}

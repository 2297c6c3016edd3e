/*
 * Tests the DXT block codec from both sides. Decoding comes first, on blocks packed by hand: small
 * builders make the colour and alpha halves, and cases() pairs the bytes with the sixteen ARGB
 * texels that the palette rules give. Encoding is then judged mostly through roundTrip, which
 * encodes and decodes again, so those tests lean on the decoder being right. Exact comparisons are
 * used where the format can hold the input, and error limits where it can't.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gfx8/core/dxt.h"

using namespace gfx8;

namespace {

// A colour block with texel i taking palette entry index(i).
template <class F>
std::vector<uint8_t> colourBlock(uint16_t c0, uint16_t c1, F index) {
    // Two bits per texel, texel 0 lowest. Indices 0, 1, 2, 3 repeated make every byte 0xE4. index
    // must stay within 0 to 3, or it spills into the next texel.
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(index(i)) << (2 * i);
    // Both endpoints come first and then the indices, low byte first throughout.
    return {static_cast<uint8_t>(c0),         static_cast<uint8_t>(c0 >> 8),
            static_cast<uint8_t>(c1),         static_cast<uint8_t>(c1 >> 8),
            static_cast<uint8_t>(bits),       static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

struct BlockCase {
    const char* name;
    Format format;
    std::vector<uint8_t> block;
    uint32_t expected[16];
};

// The alpha half goes first, as the 16-byte formats store it.
std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> explicitAlpha() {  // texel i has alpha nibble i
    std::vector<uint8_t> a(8);
    // The even texel takes the low nibble: byte 1 holds texels 2 and 3 and reads 0x32.
    for (int i = 0; i < 8; ++i) a[i] = static_cast<uint8_t>((2 * i) | (2 * i + 1) << 4);
    return a;
}

std::vector<uint8_t> interpolatedAlpha(uint8_t a0, uint8_t a1) {  // texel i has index i % 8
    // Sixteen 3-bit indices are 48 bits and cross byte borders, so they are gathered in one word
    // and then cut into six bytes, low first. With the two endpoints that makes eight.
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(i % 8) << (3 * i);
    std::vector<uint8_t> a = {a0, a1};
    for (int i = 0; i < 6; ++i) a.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return a;
}

std::vector<BlockCase> cases() {
    std::vector<BlockCase> v;
    {
        // c0 > c1: white, black, two thirds and one third of the way.
        BlockCase c{
            "DXT1 four colours", FMT_DXT1, colourBlock(0xFFFF, 0x0000, [](int i) { return i % 4; }), {}};
        const uint32_t pal[4] = {0xFFFFFFFF, 0xFF000000, 0xFFAAAAAA, 0xFF555555};
        for (int i = 0; i < 16; ++i) c.expected[i] = pal[i % 4];
        v.push_back(c);
    }
    {
        // c0 <= c1: black, red, their mean and transparent black.
        BlockCase c{
            "DXT1 one-bit alpha", FMT_DXT1, colourBlock(0x0000, 0xF800, [](int i) { return i % 4; }), {}};
        const uint32_t pal[4] = {0xFF000000, 0xFFFF0000, 0xFF800000, 0x00000000};
        for (int i = 0; i < 16; ++i) c.expected[i] = pal[i % 4];
        v.push_back(c);
    }
    {
        // Equal endpoints are the three-colour mode too.
        BlockCase c{"DXT1 equal endpoints",
                    FMT_DXT1,
                    colourBlock(0x8410, 0x8410, [](int i) { return i < 8 ? 0 : 3; }),
                    {}};
        // 0x8410 is 16, 32, 16 in 5, 6 and 5 bits. Repeating the top bits below gives 132, 130,
        // 132, or 0x848284. Index 3 is transparent black in this mode.
        for (int i = 0; i < 16; ++i) c.expected[i] = i < 8 ? 0xFF848284 : 0;
        v.push_back(c);
    }
    {
        // DXT3 colours always use four entries, even with c0 <= c1.
        BlockCase c{"DXT3",
                    FMT_DXT3,
                    concat(explicitAlpha(), colourBlock(0x0000, 0x001F, [](int) { return 2; })),
                    {}};
        // A nibble times 17 spans 0 to 255, so 10 becomes 170. Entry 2 is two thirds black and one
        // third blue: 255 / 3 = 0x55.
        for (int i = 0; i < 16; ++i) c.expected[i] = static_cast<uint32_t>(i * 17) << 24 | 0x000055;
        v.push_back(c);
    }
    {
        BlockCase c{"DXT5 eight alphas",
                    FMT_DXT5,
                    concat(interpolatedAlpha(255, 0), colourBlock(0xFFFF, 0x0000, [](int) { return 0; })),
                    {}};
        // With a0 > a1, six values lie between the endpoints in sevenths, rounded: 255 x 6 / 7 =
        // 218.57 gives 219.
        const uint32_t pal[8] = {255, 0, 219, 182, 146, 109, 73, 36};
        for (int i = 0; i < 16; ++i) c.expected[i] = pal[i % 8] << 24 | 0xFFFFFF;
        v.push_back(c);
    }
    {
        BlockCase c{"DXT5 six alphas with 0 and 255",
                    FMT_DXT5,
                    concat(interpolatedAlpha(0, 255), colourBlock(0x0000, 0x0000, [](int) { return 1; })),
                    {}};
        // With a0 <= a1, four values lie between in fifths, 51 apart, and the last two entries are
        // fixed at 0 and 255.
        const uint32_t pal[8] = {0, 255, 51, 102, 153, 204, 0, 255};
        for (int i = 0; i < 16; ++i) c.expected[i] = pal[i % 8] << 24;
        v.push_back(c);
    }
    return v;
}

TEST(Gfx8Dxt, DecodesAnalyticBlocks) {
    for (const BlockCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // Checked before decoding, so a wrongly packed case can't make the decoder read past its
        // bytes.
        ASSERT_EQ(c.block.size(), dxt_BlockBytes(c.format));
        uint32_t out[16];
        dxt_DecodeBlock(c.format, c.block.data(), out);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], c.expected[i]) << "texel " << i;
    }
}

TEST(Gfx8Dxt, BlockSizes) {
    EXPECT_EQ(dxt_BlockBytes(FMT_DXT1), 8u);
    EXPECT_EQ(dxt_BlockBytes(FMT_DXT2), 16u);
    EXPECT_EQ(dxt_BlockBytes(FMT_DXT5), 16u);
    // A format without blocks has size 0.
    EXPECT_EQ(dxt_BlockBytes(FMT_A8R8G8B8), 0u);
}

// shift picks the channel: 0 blue, 8 green, 16 red, 24 alpha. The casts to int let the difference
// go below zero before abs.
int maxChannelError(const uint32_t a[16], const uint32_t b[16], int shift) {
    int worst = 0;
    for (int i = 0; i < 16; ++i)
        worst = std::max(
            worst, std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF)));
    return worst;
}

uint32_t roundTrip(Format f, const uint32_t in[16], uint32_t out[16]) {
    // Sixteen bytes hold the largest block; DXT1 uses the first eight.
    uint8_t block[16];
    dxt_EncodeBlock(f, in, block);
    dxt_DecodeBlock(f, block, out);
    return block[0] | block[1] << 8;
}

TEST(Gfx8Dxt, TwoExactColoursRoundTrip) {
    uint32_t in[16], out[16];
    // Every third texel is blue and the rest red. Both colours survive 5-6-5 bits unchanged, so
    // the result must be exact.
    for (int i = 0; i < 16; ++i) in[i] = (i * 7) % 3 ? 0xFFFF0000 : 0xFF0000FF;
    for (Format f : {FMT_DXT1, FMT_DXT3, FMT_DXT5}) {
        roundTrip(f, in, out);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], in[i]) << "format " << f << " texel " << i;
    }
}

TEST(Gfx8Dxt, Dxt1MarksLowAlphaTransparent) {
    uint32_t in[16], out[16];
    for (int i = 0; i < 16; ++i) in[i] = i < 5 ? 0x10FFFFFF : 0xFF00FF00;
    roundTrip(FMT_DXT1, in, out);
    // A transparent texel decodes to zero in every channel: its white is lost along with its
    // alpha.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], i < 5 ? 0u : 0xFF00FF00u) << i;
    // All transparent.
    for (uint32_t& t : in) t = 0x00123456;
    roundTrip(FMT_DXT1, in, out);
    for (uint32_t t : out) EXPECT_EQ(t, 0u);
}

TEST(Gfx8Dxt, AlphaPrecision) {
    uint32_t in[16], out[16];
    for (int i = 0; i < 16; ++i) in[i] = static_cast<uint32_t>(i * 16 + 5) << 24 | 0x808080;
    roundTrip(FMT_DXT3, in, out);
    for (int i = 0; i < 16; ++i) {
        const uint32_t a = in[i] >> 24;
        // The nearest of sixteen levels, widened again: alpha 21 gives (315 + 127) / 255 = 1,
        // which comes back as 17.
        EXPECT_EQ(out[i] >> 24, (a * 15 + 127) / 255 * 17) << i;  // explicit 4 bits
    }
    roundTrip(FMT_DXT5, in, out);
    // 255 / 14 + 1 is 19: half of a seventh of the full range, plus one for rounding.
    EXPECT_LE(maxChannelError(in, out, 24), 255 / 14 + 1);  // half a step of seven
}

TEST(Gfx8Dxt, GradientsStayClose) {
    // Four steps on a line whose red and green run against each other: the
    // palette's four entries fall on them.
    uint32_t in[16], out[16];
    for (int i = 0; i < 16; ++i) {
        const uint32_t t = (i % 4) * 85;
        in[i] = 0xFF000000 | t << 16 | (255 - t) << 8 | 0x40;
    }
    for (Format f : {FMT_DXT1, FMT_DXT5}) {
        roundTrip(f, in, out);
        // Blue, green and red in turn. Even the constant blue of 64 can't be exact: the nearest
        // 5-bit level, 8, comes back as 66.
        for (int shift : {0, 8, 16})
            EXPECT_LE(maxChannelError(in, out, shift), 4) << "format " << f << " shift " << shift;
    }
}

TEST(Gfx8Dxt, OpaqueDxt1UsesFourColours) {
    uint32_t in[16], out[16];
    for (int i = 0; i < 16; ++i) in[i] = 0xFF000000 | static_cast<uint32_t>(i * 17) << 8;
    uint8_t block[8];
    dxt_EncodeBlock(FMT_DXT1, in, block);
    const uint32_t c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
    // The order of the endpoints selects the mode. c0 > c1 gives four opaque colours; otherwise
    // index 3 would be transparent.
    EXPECT_GT(c0, c1);
    dxt_DecodeBlock(FMT_DXT1, block, out);
    for (uint32_t t : out) EXPECT_EQ(t >> 24, 0xFFu);
}

}  // namespace

/*
 * Checks the pixel format helpers on plain memory, with no device: sizes and mip chains, single
 * texels, whole rectangles, and depth-stencil words. Most tests are tables of inputs with results
 * worked out beforehand. The size functions checked first also supply buffer sizes and pitches to
 * the compressed round trip, so an error there can show up in both places. Output buffers of the
 * rectangle tests are larger than the image and hold known values, which exposes writes past its
 * edges.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx8/core/dxt.h"
#include "platform/gfx8/core/format.h"

using namespace gfx8;

namespace {

// The pitch is in bytes and, for block formats, covers one row of 4x4 blocks instead of one row of
// texels.
struct SizeCase {
    Format format;
    uint32_t width, height;
    uint32_t pitch;
    uint64_t size;
};

TEST(Gfx8Format, SizesAndPitches) {
    // Rows are packed without padding: five R8G8B8 texels take 15 bytes, not 16. Block formats
    // round both sides up, so 6x5 in DXT5 is 2 x 2 blocks of 16 bytes, with a pitch of 32 and a
    // size of 64.
    const SizeCase cases[] = {
        {FMT_A8R8G8B8, 64, 32, 256, 8192},
        {FMT_X8R8G8B8, 1, 1, 4, 4},
        {FMT_R8G8B8, 5, 2, 15, 30},
        {FMT_R5G6B5, 3, 3, 6, 18},
        {FMT_A4R4G4B4, 256, 1, 512, 512},
        {FMT_L8, 7, 3, 7, 21},
        {FMT_A8L8, 2, 2, 4, 8},
        {FMT_P8, 16, 16, 16, 256},
        {FMT_D16, 640, 480, 1280, 614400},
        {FMT_D24S8, 4, 4, 16, 64},
        {FMT_DXT1, 16, 16, 32, 128},  // 4x4 blocks of 8 bytes
        {FMT_DXT3, 16, 16, 64, 256},  // of 16 bytes
        {FMT_DXT5, 8, 4, 32, 32},
        {FMT_DXT1, 2, 2, 8, 8},  // below 4 a level still takes a whole block
        {FMT_DXT1, 1, 1, 8, 8},
        {FMT_DXT3, 1, 2, 16, 16},
        {FMT_DXT5, 6, 5, 32, 64},  // partial blocks round up
        {FMT_INDEX16, 10, 1, 20, 20},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::string(fmt_Name(c.format)) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        EXPECT_EQ(fmt_Pitch(c.format, c.width), c.pitch);
        EXPECT_EQ(fmt_LevelSize(c.format, c.width, c.height), c.size);
    }
    // A format the table does not know has pitch and size 0, which a caller can test for.
    EXPECT_EQ(fmt_Pitch(0x12345, 4), 0u);
    EXPECT_EQ(fmt_LevelSize(FMT_UNKNOWN, 4, 4), 0u);
}

TEST(Gfx8Format, FullChainsAndLevels) {
    EXPECT_EQ(fmt_FullChain(1, 1), 1u);
    EXPECT_EQ(fmt_FullChain(256, 256), 9u);
    // The longer side decides: 640 halves nine times before it reaches 1, so there are ten levels
    // with the top one. 1x1024 has eleven for the same reason.
    EXPECT_EQ(fmt_FullChain(640, 480), 10u);
    EXPECT_EQ(fmt_FullChain(1, 1024), 11u);
    EXPECT_EQ(fmt_LevelExtent(640, 9), 1u);
    EXPECT_EQ(fmt_LevelExtent(480, 3), 60u);
    // Extents never fall below 1. A level of 40 is more than the width of a uint32_t, where a bare
    // shift would be undefined in C++, so large levels need their own handling.
    EXPECT_EQ(fmt_LevelExtent(3, 40), 1u);
}

TEST(Gfx8Format, Names) {
    EXPECT_STREQ(fmt_Name(FMT_X8R8G8B8), "X8R8G8B8");
    EXPECT_STREQ(fmt_Name(FMT_DXT3), "DXT3");
    // An unknown format still gets a real string, so the result can be passed on to std::string or
    // a trace.
    EXPECT_STREQ(fmt_Name(0), "<Unknown>");
}

// Three views of one texel: the colour handed in, the bits it is stored as, and what those bits
// give back. The last differs from the first where the format drops bits or channels.
struct PixelCase {
    Format format;
    uint32_t argb;      // written
    uint32_t stored;    // the word in memory
    uint32_t readBack;  // read again as ARGB
};

TEST(Gfx8Format, PackAndUnpack) {
    // A4R4G4B4 keeps the high four bits of each channel and repeats them on reading, so 0x88 is
    // stored as 8 and returns as 0x88. A8 has no colour to return and reads as black.
    const PixelCase cases[] = {
        {FMT_A8R8G8B8, 0x80112233, 0x80112233, 0x80112233},
        {FMT_X8R8G8B8, 0x00112233, 0xFF112233, 0xFF112233},  // X written as ones, read as opaque
        {FMT_R5G6B5, 0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF},
        {FMT_R5G6B5, 0xFF000000, 0x0000, 0xFF000000},
        {FMT_R5G6B5, 0xFFFF0000, 0xF800, 0xFFFF0000},
        {FMT_A1R5G5B5, 0x7F00FF00, 0x03E0, 0x0000FF00},  // alpha below 128 is clear
        {FMT_A1R5G5B5, 0x8000FF00, 0x83E0, 0xFF00FF00},
        {FMT_X1R5G5B5, 0x000000FF, 0x801F, 0xFF0000FF},
        {FMT_A4R4G4B4, 0x88FF0011, 0x8F01, 0x88FF0011},
        {FMT_L8, 0xFFFFFFFF, 0xFF, 0xFFFFFFFF},
        {FMT_L8, 0xFF00FF00, 0xB6, 0xFFB6B6B6},  // 0.7152 of 255
        {FMT_A8, 0x40FFFFFF, 0x40, 0x40000000},
        {FMT_A8L8, 0x20101010, 0x2010, 0x20101010},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(fmt_Name(c.format));
        // Zeroed because formats narrower than four bytes fill just the front of the array.
        uint8_t p[4] = {};
        fmt_PackArgb(c.format, c.argb, p);
        // The word is put together low byte first, whatever the byte order of the host. The top
        // byte is cast before its shift because a promoted int would run into the sign bit.
        const uint32_t word =
            static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        const uint32_t bytes = fmt_Info(c.format)->bytes;
        // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined. Two
        // bytes give the mask 0xFFFF.
        const uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
        EXPECT_EQ(word & mask, c.stored);
        EXPECT_EQ(fmt_UnpackArgb(c.format, p), c.readBack);
    }
}

// Every 5- and 6-bit value widens by replication, as the snapshot does.
TEST(Gfx8Format, ChannelWideningIsReplication) {
    for (uint32_t f = 0; f < 32; ++f) {
        const uint8_t p[2] = {static_cast<uint8_t>(f), 0};  // blue of R5G6B5
        // The top bits are repeated at the bottom so that the ends of the range stay exact: 31
        // becomes 248 + 7 = 255, and 16 becomes 128 + 4 = 132.
        EXPECT_EQ(fmt_UnpackArgb(FMT_R5G6B5, p) & 0xFF, (f << 3) | (f >> 2));
    }
    for (uint32_t g = 0; g < 64; ++g) {
        // Green occupies bits 5 to 10 and so crosses the byte boundary, which is why both bytes
        // are filled from the shifted value.
        const uint16_t v = static_cast<uint16_t>(g << 5);
        const uint8_t p[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        EXPECT_EQ(fmt_UnpackArgb(FMT_R5G6B5, p) >> 8 & 0xFF, (g << 2) | (g >> 4));
    }
}

TEST(Gfx8Format, ConvertRectWithPitchesAndPalette) {
    // A 3x2 P8 area inside a wider row, to A8R8G8B8 with a padded pitch.
    const uint8_t src[2][5] = {{0, 1, 2, 9, 9}, {2, 1, 0, 9, 9}};
    uint32_t palette[256] = {};
    palette[0] = 0xFF000000;
    palette[1] = 0x80FF0000;
    palette[2] = 0x0000FF00;
    uint32_t dst[2][4] = {};
    // The source pitch of 5 and destination pitch of 16 are both wider than the three texels
    // converted, so a converter that stepped by width would read the wrong second row.
    ASSERT_TRUE(fmt_ConvertRect(FMT_P8, &src[0][0], 5, FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(dst), 16, 3,
                                2, palette));
    EXPECT_EQ(dst[0][0], 0xFF000000u);
    EXPECT_EQ(dst[0][1], 0x80FF0000u);
    EXPECT_EQ(dst[1][0], 0x0000FF00u);
    EXPECT_EQ(dst[0][3], 0u);  // past the width: untouched
    // The same call without a palette is refused, since P8 indices mean nothing without one.
    EXPECT_FALSE(
        fmt_ConvertRect(FMT_P8, &src[0][0], 5, FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(dst), 16, 3, 2));
    // V8U8 and, below, a depth format as the target are refused as well: the function reports
    // false for pairs it has no conversion for.
    EXPECT_FALSE(
        fmt_ConvertRect(FMT_V8U8, &src[0][0], 5, FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(dst), 16, 1, 1));
    EXPECT_FALSE(fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(dst), 16, FMT_D16,
                                 reinterpret_cast<uint8_t*>(dst), 16, 1, 1));
}

TEST(Gfx8Format, DxtThroughConvert) {
    // A 6x5 image of one colour encodes into 2x2 blocks and decodes back
    // exactly, without touching texels past the image.
    std::vector<uint32_t> img(6 * 5, 0xFF0000FF);  // pure blue is exact in 565
    // Two by two blocks of 8 bytes, 32 in total, though the image fills just part of the right and
    // bottom ones.
    std::vector<uint8_t> blocks(fmt_LevelSize(FMT_DXT1, 6, 5));
    ASSERT_TRUE(fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(img.data()), 24, FMT_DXT1,
                                blocks.data(), fmt_Pitch(FMT_DXT1, 6), 6, 5));
    // Two columns and one row larger than the image and filled with a marker, so decoding a whole
    // block past the edge would overwrite it.
    std::vector<uint32_t> back(8 * 6, 0x12345678);
    ASSERT_TRUE(fmt_ConvertRect(FMT_DXT1, blocks.data(), fmt_Pitch(FMT_DXT1, 6), FMT_A8R8G8B8,
                                reinterpret_cast<uint8_t*>(back.data()), 32, 6, 5));
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(back[y * 8 + x], x < 6 && y < 5 ? 0xFF0000FFu : 0x12345678u) << x << "," << y;
}

TEST(Gfx8Format, DxtBlocksDecodeToArgbTexelByTexel) {
    // Blocks of every kind of bits, whole ones and ones cut by the right and
    // bottom edges, each texel the block decoder's own; nothing past the
    // image is written.
    constexpr uint32_t kWidth = 10, kHeight = 7, kBlocksAcross = 3, kBlocksDown = 2, kPitch = 12 * 4;
    for (Format f : {FMT_DXT1, FMT_DXT3, FMT_DXT5}) {
        SCOPED_TRACE(f);
        const uint32_t blockBytes = f == FMT_DXT1 ? 8 : 16;
        std::vector<uint8_t> blocks(kBlocksAcross * kBlocksDown * blockBytes);
        // The bytes depend on the index alone, so a failure repeats exactly on the next run.
        for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>((i * 151 + 17) ^ (i >> 3));
        std::vector<uint32_t> out(12 * 8, 0x12345678);
        ASSERT_TRUE(fmt_ConvertRect(f, blocks.data(), kBlocksAcross * blockBytes, FMT_A8R8G8B8,
                                    reinterpret_cast<uint8_t*>(out.data()), kPitch, kWidth, kHeight));
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 12; ++x) {
                uint32_t want = 0x12345678;
                if (x < kWidth && y < kHeight) {
                    uint32_t texels[16];
                    // Finds the block first and then the texel inside it: x = 9, y = 6 lies in
                    // block 1 x 3 + 2 = 5, at texel 2 x 4 + 1 = 9.
                    dxt_DecodeBlock(f, blocks.data() + (y / 4 * kBlocksAcross + x / 4) * blockBytes, texels);
                    want = texels[y % 4 * 4 + x % 4];
                }
                EXPECT_EQ(out[y * 12 + x], want) << x << "," << y;
            }
        }
    }
}

struct DepthCase {
    Format format;
    float z;
    uint32_t stencil;
    uint32_t word;
};

TEST(Gfx8Format, DepthStencilWords) {
    // D16 at 0.5 is 32767.5, which rounds up to 0x8000. D15S1 keeps depth in the upper 15 bits and
    // stencil in bit 0. D24X4S4 keeps the low four bits of the stencil, so 0xF7 is stored as 7,
    // and D24X8 drops the stencil altogether.
    const DepthCase cases[] = {
        {FMT_D16, 1.0f, 0, 0xFFFF},          {FMT_D16, 0.5f, 0, 0x8000},
        {FMT_D24S8, 1.0f, 0x5A, 0xFFFFFF5A}, {FMT_D24S8, 0.0f, 0xFF, 0x000000FF},
        {FMT_D24X8, 1.0f, 0xFF, 0xFFFFFF00}, {FMT_D15S1, 1.0f, 1, 0xFFFF},
        {FMT_D15S1, 0.0f, 1, 0x0001},        {FMT_D24X4S4, 1.0f, 0xF7, 0xFFFFFF07},
        {FMT_D32, 1.0f, 0, 0xFFFFFFFF},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(fmt_Name(c.format));
        uint8_t p[4] = {};
        // Each flag enables the value after it, so depth and stencil can be written together or
        // one at a time.
        fmt_WriteDepthStencil(c.format, p, true, c.z, true, c.stencil);
        const uint32_t word =
            static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        EXPECT_EQ(word, c.word);
        // The tolerance covers the coarsest format here: one step of 15-bit depth is about
        // 0.00003.
        EXPECT_NEAR(fmt_ReadDepth(c.format, p), c.z, 1e-4);
    }
    // Depth alone keeps the stencil bits, stencil alone keeps depth.
    uint8_t p[4] = {};
    fmt_WriteDepthStencil(FMT_D24S8, p, true, 1.0f, true, 7);
    fmt_WriteDepthStencil(FMT_D24S8, p, true, 0.0f, false, 0);
    EXPECT_EQ(fmt_ReadStencil(FMT_D24S8, p), 7u);
    // The depth passed here is 1.0 but its flag is off, so the 0.0 written before must survive.
    fmt_WriteDepthStencil(FMT_D24S8, p, false, 1.0f, true, 3);
    EXPECT_EQ(fmt_ReadDepth(FMT_D24S8, p), 0.0f);
    EXPECT_EQ(fmt_ReadStencil(FMT_D24S8, p), 3u);
}

}  // namespace

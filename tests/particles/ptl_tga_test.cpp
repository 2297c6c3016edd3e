/*
 * Checks three steps that turn picture files into particle texture pages: decoding TGA bytes,
 * placing textures on a page and turning heights into normals. The decoder tests build small files
 * in memory, where each byte can be traced to a pixel, then read fixture files from disk and
 * compare them with the formula for their picture. Expected pixels are 0xAARRGGBB with the top row
 * first, while the files store the bottom row first. The page tests place textures one after
 * another on one page, so each result depends on the earlier ones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "particles/ptl_page.h"
#include "particles/ptl_tga.h"
#include "testkit/fixtures.h"

namespace {

// A TGA file: the header, an ID of idLength bytes, then body as given.
std::vector<uint8_t> tga(uint8_t type, uint8_t bits, uint16_t width, uint16_t height, std::vector<uint8_t> body,
                         uint8_t mapBits = 0, uint16_t mapLength = 0, uint8_t idLength = 0) {
    // Bytes not set below stay 0. Among them is the descriptor, byte 17, where 0 means that rows
    // are stored from the bottom up.
    std::vector<uint8_t> f(kPtlTgaHeaderSize + idLength, 0);
    f[0] = idLength;
    f[1] = mapLength ? 1 : 0;
    f[2] = type;
    f[5] = static_cast<uint8_t>(mapLength);
    f[6] = static_cast<uint8_t>(mapLength >> 8);
    f[7] = mapBits;
    f[12] = static_cast<uint8_t>(width);
    f[13] = static_cast<uint8_t>(width >> 8);
    // Sizes are little-endian: a height of 8193 (0x2001) is stored as 0x01, 0x20.
    f[14] = static_cast<uint8_t>(height);
    f[15] = static_cast<uint8_t>(height >> 8);
    f[16] = bits;
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// Passing false asks for the pixels, and state 2 says they were decoded. A call with true stops at
// the size and leaves state 1.
RgbaImage decoded(const std::vector<uint8_t>& file) {
    RgbaImage image;
    EXPECT_TRUE(ptl_DecodeTga(file.data(), file.size(), false, &image));
    EXPECT_EQ(image.state, 2);
    return image;
}

TEST(PtlTga, EachTypeReadsItsPixelsBottomRowFirst) {
    // 2 x 2 pictures, stored bottom row first: the top row comes out first.
    const struct {
        // File bytes run blue, green, red, so 1, 2, 3 becomes 0xFF030201; a fourth byte is the
        // alpha. In the mapped case the indices 1, 0, 0, 1 follow two 3-byte map entries. In a
        // run-length packet the top bit marks a run and the low seven bits hold the count less
        // one: 0x82 repeats a pixel three times, here across the end of the bottom row, and 0x00
        // brings one literal pixel.
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint32_t> want;
    } cases[] = {
        {"true colour 24", tga(2, 24, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         {0xFF090807, 0xFF0C0B0A, 0xFF030201, 0xFF060504}},
        {"true colour 32", tga(2, 32, 2, 2, {1, 2, 3, 0x40, 4, 5, 6, 0x80, 7, 8, 9, 0, 10, 11, 12, 0xFF}),
         {0x00090807, 0xFF0C0B0A, 0x40030201, 0x80060504}},
        {"grey", tga(3, 8, 2, 2, {1, 2, 3, 4}), {0xFF030303, 0xFF040404, 0xFF010101, 0xFF020202}},
        {"mapped", tga(1, 8, 2, 2, {10, 20, 30, 40, 50, 60, 1, 0, 0, 1}, 24, 2, 3),
         {0xFF1E140A, 0xFF3C3228, 0xFF3C3228, 0xFF1E140A}},
        {"run-length 24", tga(10, 24, 2, 2, {0x82, 1, 2, 3, 0x00, 4, 5, 6}), {0xFF030201, 0xFF060504, 0xFF030201, 0xFF030201}},
        {"run-length 32", tga(10, 32, 2, 2, {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x81, 9, 10, 11, 12}),
         {0x0C0B0A09, 0x0C0B0A09, 0x04030201, 0x08070605}},
    };
    for (const auto& c : cases) {
        const RgbaImage image = decoded(c.file);
        EXPECT_EQ(image.width, 2) << c.name;
        EXPECT_EQ(image.pixels, c.want) << c.name;
    }
}

// Blue holds the column and green the stored row, so a swap of width and height or a missed flip
// shows in the value. The top left pixel was stored in row 31 and must read 0xFF001F00.
TEST(PtlTga, ANonSquarePictureKeepsItsRowsWhenFlipped) {
    std::vector<uint8_t> body;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) body.insert(body.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255});
    const RgbaImage image = decoded(tga(2, 32, 64, 32, body));
    ASSERT_EQ(image.pixels.size(), 64u * 32u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(image.pixels[y * 64 + x], 0xFF000000u | static_cast<uint32_t>(31 - y) << 8 | x) << x << "," << y;
}

// Damaged pixel data does not fail the decode: pixels that can't be read come out as 0. Only a bad
// size or a header cut short is refused.
TEST(PtlTga, HostileFilesStayInsideTheirBytes) {
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        // In "short data" five bytes hold one whole pixel and two thirds of the next, so just the
        // bottom left pixel is set. The counts 0xFF and 0x7F both stand for 128 pixels in a
        // picture of two, and must stop at its end.
        std::vector<uint32_t> want;  // top row first
    } cases[] = {
        {"short data", tga(2, 24, 2, 2, {1, 2, 3, 4, 5}), {0, 0, 0xFF030201, 0}},
        {"index past the map", tga(1, 8, 2, 1, {10, 20, 30, 0, 7}, 24, 1), {0xFF1E140A, 0}},
        {"map past the file", tga(1, 8, 2, 1, {0, 1}, 24, 200), {0, 0}},
        {"run past the picture", tga(10, 24, 2, 1, {0xFF, 1, 2, 3, 0x7F, 9, 9, 9}), {0xFF030201, 0xFF030201}},
        {"literal past the picture", tga(10, 24, 2, 1, {0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9}), {0xFF030201, 0xFF060504}},
        {"run-length data ends", tga(10, 32, 2, 1, {0x81, 1, 2}), {0, 0}},
        {"type 11", tga(11, 8, 2, 1, {0x81, 1}), {0, 0}},
        {"mapped of 16-bit entries", tga(1, 8, 1, 1, {1, 2, 0}, 16, 1), {0}},
        {"16 bits", tga(2, 16, 1, 1, {1, 2}), {0}},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.file).pixels, c.want) << c.name;
    std::vector<uint8_t> idPastTheFile = tga(2, 24, 1, 1, {1, 2, 3});
    // The pixels would now start at byte 218 of a 21-byte file, so the one pixel reads as 0.
    idPastTheFile[0] = 200;
    EXPECT_EQ(decoded(idPastTheFile).pixels, std::vector<uint32_t>{0});

    RgbaImage image;
    // A mark to show that refused files leave the image untouched; it is checked after the three
    // refusals.
    image.width = 7;
    const std::vector<uint8_t> wide = tga(2, 32, 65535, 1, {});
    EXPECT_FALSE(ptl_DecodeTga(wide.data(), wide.size(), true, &image));
    // One more than 8192, the width accepted below. Missing pixel data alone would not be refused,
    // so the size is what fails here.
    const std::vector<uint8_t> tall = tga(2, 32, 1, 8193, {});
    EXPECT_FALSE(ptl_DecodeTga(tall.data(), tall.size(), false, &image));
    EXPECT_FALSE(ptl_DecodeTga(wide.data(), 17, false, &image));
    EXPECT_EQ(image.width, 7);

    // With true the header is enough: the file has no pixel data, yet the size is reported and no
    // pixels are allocated.
    const std::vector<uint8_t> big = tga(2, 32, 8192, 600, {});
    EXPECT_TRUE(ptl_DecodeTga(big.data(), big.size(), true, &image));
    EXPECT_EQ(image.state, 1);
    EXPECT_EQ(image.width, 8192);
    EXPECT_EQ(image.height, 600);
    EXPECT_TRUE(image.pixels.empty());
}

// mkptl's TGA fixtures: the picture each file was made of, pixel (x, y)
// from the top.
uint32_t fixturePixel(uint32_t x, uint32_t y) {
    // Each channel wraps at 256, red every 64 columns and green every 32 rows. Pixel (63, 31) has
    // red 252, green 248 and blue 94.
    return 0xFF000000u | ((4 * x) & 255u) << 16 | ((8 * y) & 255u) << 8 | ((x + y) & 255u);
}

TEST(PtlFixtureTga, EachWrittenFileReadsAsItsPicture) {
    const std::string folder = fixture_Folder("KESTREL_PTL_FIXTURES", KESTREL_PTL_FIXTURES);
    // Replaces the alpha with three times the column, wrapped: column 85 has 255 and column 86 has
    // 2.
    const auto alpha3 = [](uint32_t x, uint32_t y) { return (fixturePixel(x, y) & 0xFFFFFFu) | ((x * 3) & 255u) << 24; };
    // The top row is one colour, which gives the run-length files a long run. At 300 pixels it is
    // more than one packet of 128 can hold.
    const auto runTop = [](uint32_t x, uint32_t y) { return y == 0 ? fixturePixel(0, 0) : fixturePixel(x, y); };
    const struct {
        const char* file;
        int32_t width, height;
        // Gives the expected colour at (x, y) from the top. In truncated.tga the five rows from 27
        // down survive, as the bottom rows are stored first. Pixel (0, 31) of index_past_map.tga
        // is the first one stored.
        std::function<uint32_t(uint32_t, uint32_t)> pixel;
    } cases[] = {
        {"true24.tga", 64, 32, fixturePixel},
        {"true32.tga", 64, 32, alpha3},
        {"grey8.tga", 64, 32, [](uint32_t x, uint32_t y) { return 0xFF000000u | ((x + y) & 255u) * 0x010101u; }},
        {"mapped.tga", 64, 32, [](uint32_t x, uint32_t) { return fixturePixel(x & 63, 0); }},
        {"rle24.tga", 64, 32, runTop},
        {"rle32.tga", 300, 4, runTop},
        {"side256x128.tga", 256, 128, alpha3},
        {"side600x8.tga", 600, 8, alpha3},
        {"side8x600.tga", 8, 600, alpha3},
        {"index_past_map.tga", 64, 32,
         [](uint32_t x, uint32_t y) { return x == 0 && y == 31 ? 0u : fixturePixel(x & 63, 0); }},
        {"run_past_picture.tga", 4, 2, [](uint32_t, uint32_t) { return 0xFF030201u; }},
        {"type11.tga", 8, 8, [](uint32_t, uint32_t) { return 0u; }},
        {"truncated.tga", 64, 32, [=](uint32_t x, uint32_t y) { return y >= 27 ? alpha3(x, y) : 0u; }},
    };
    for (const auto& c : cases) {
        std::ifstream in(folder + "/" + c.file, std::ios::binary);
        ASSERT_TRUE(in) << folder << "/" << c.file;
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        RgbaImage image;
        ASSERT_TRUE(ptl_DecodeTga(bytes.data(), bytes.size(), false, &image)) << c.file;
        ASSERT_EQ(image.width, c.width) << c.file;
        ASSERT_EQ(image.height, c.height) << c.file;
        // Mismatches are counted so that a bad file gives one failure and not up to thousands.
        int wrong = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                wrong += image.pixels[static_cast<size_t>(y) * c.width + x] != c.pixel(x, y);
        EXPECT_EQ(wrong, 0) << c.file;
    }
    std::ifstream in(folder + "/wide65535.tga", std::ios::binary);
    ASSERT_TRUE(in) << folder << "/wide65535.tga";
    const std::vector<uint8_t> wide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RgbaImage image;
    // The file is a bare header, and its width is refused even when only the size is asked for.
    EXPECT_EQ(wide.size(), kPtlTgaHeaderSize);
    EXPECT_FALSE(ptl_DecodeTga(wide.data(), wide.size(), true, &image));
}

ParticleTexture textureOf(int32_t w, int32_t h, uint32_t mode = 0) {
    ParticleTexture t{};
    t.width = w;
    t.height = h;
    t.blendMode = mode;
    return t;
}

TEST(PtlPage, PlacesAtTheLeastHeightThenLeftmost) {
    const struct {
        const char* name;
        // In "squares" the third texture goes to (256, 128), since the left half is already filled
        // to 256. In "stacking" the second reaches 300 + 212 = 512, just the page's height, so the
        // third goes beside it at 300.
        std::vector<std::pair<int32_t, int32_t>> sizes;
        std::vector<std::pair<int32_t, int32_t>> at;  // -1: not placed
    } cases[] = {
        {"squares", {{256, 256}, {256, 128}, {256, 128}}, {{0, 0}, {256, 0}, {256, 128}}},
        {"least height", {{100, 50}, {400, 10}}, {{0, 0}, {100, 0}}},
        {"full width", {{512, 512}, {1, 1}}, {{0, 0}, {-1, -1}}},
        {"too wide or tall", {{600, 8}, {8, 600}, {0, 5}}, {{-1, -1}, {-1, -1}, {-1, -1}}},
        {"stacking", {{512, 300}, {200, 212}, {200, 1}}, {{0, 0}, {0, 300}, {200, 300}}},
    };
    for (const auto& c : cases) {
        ParticlePage page;
        page.Init(0);
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            ParticleTexture t = textureOf(c.sizes[i].first, c.sizes[i].second);
            const bool placed = page.Place(&t);
            EXPECT_EQ(placed, c.at[i].first >= 0) << c.name << " " << i;
            if (!placed) {
                EXPECT_EQ(t.page, nullptr);
                continue;
            }
            EXPECT_EQ(t.page, &page);
            // Exact comparison works because whole numbers this small divided by 512, a power of
            // two, have exact float values.
            EXPECT_EQ(t.uStart * 512, c.at[i].first) << c.name << " " << i;
            EXPECT_EQ(t.vStart * 512, c.at[i].second) << c.name << " " << i;
            EXPECT_EQ(t.uEnd * 512, c.at[i].first + c.sizes[i].first);
            EXPECT_EQ(t.vEnd * 512, c.at[i].second + c.sizes[i].second);
            // The inset is 2.5 texels and is kept apart: the start and end coordinates still span
            // the full rectangle.
            EXPECT_EQ(t.inset, 2.5f / 512);
        }
    }
}

TEST(PtlPage, TakesOnlyItsOwnBlendMode) {
    ParticlePage page;
    page.Init(1);
    ParticleTexture other = textureOf(64, 64, 0), own = textureOf(64, 64, 1);
    EXPECT_FALSE(page.Place(&other));
    EXPECT_TRUE(page.Place(&own));
    // The refused texture took up no room, so this one starts at the left edge.
    EXPECT_EQ(own.uStart, 0.0f);
}

uint32_t rgb(uint32_t p) { return p & 0xFFFFFFu; }

TEST(PtlNormalMap, SlopesTurnIntoNormalsWrappingAtTheEdges) {
    std::vector<uint32_t> flat(16 * 8, 0x7F000040u);
    ptl_HeightToNormalMap(flat.data(), 16, 8, 0.125f);
    // Equal heights give the normal (0, 0, 1), stored as 7F, 7F, FF. The alpha 7F is carried over
    // from the input.
    for (uint32_t p : flat) ASSERT_EQ(p, 0x7F7F7FFFu);

    // Column x has height 8 x & 255: a pixel's right neighbour is 16 above
    // its left, but where the heights wrap to 0 every 32 columns.
    const int32_t w = 512, h = 4;
    // All four rows are alike, so there is no vertical slope, even across the wrap, and green
    // stays at 127.
    std::vector<uint32_t> ramp(w * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) ramp[y * w + x] = 0xFF000000u | static_cast<uint32_t>(x * 8 & 255);
    ptl_HeightToNormalMap(ramp.data(), w, h, 0.125f);
    // The height rises 8 a column, and 8 * 0.125 is a slope of 1, so the normal is (-1, 0, 1) /
    // sqrt(2). Mapping -1..1 to 0..255 takes -0.707 to 37, 0 to 127 and 0.707 to 217, fractions
    // dropped.
    EXPECT_EQ(rgb(ramp[1 * w + 5]), (37u << 16) | (127u << 8) | 217u);
    EXPECT_EQ(ramp[1 * w + 5] >> 24, 0xFFu);
    // Column 511 (248) has column 0 (0) on its right and 510 (240) on its
    // left, as column 31 has 32 and 30.
    EXPECT_NE(rgb(ramp[31]), rgb(ramp[5]));
    EXPECT_EQ(rgb(ramp[2 * w + 511]), rgb(ramp[2 * w + 31]));
    // Column 0 has column 511 (248) on its left, as column 32 has 31.
    EXPECT_EQ(rgb(ramp[3 * w]), rgb(ramp[3 * w + 32]));
}

}  // namespace

// Our TGA files: what the writer writes the reader reads back; files that
// are cut short or of another kind are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/tga.h"

using gfx8test::Image;

namespace {

std::string TempPath(const char* name) { return ::testing::TempDir() + name; }

// istreambuf_iterator copies raw bytes without skipping whitespace, and binary mode keeps newline
// bytes unchanged. A file that does not open gives an empty vector.
std::vector<char> Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Opening for output truncates, so a shorter file never keeps the tail of the one before it. The
// stream closes on return, which flushes the bytes before the reader opens the path.
void Put(const std::string& path, const std::vector<char>& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(b.data(), static_cast<std::streamsize>(b.size()));
}

TEST(Tga, RoundTripAndRefusals) {
    Image img{3, 2, {0x80FF0000, 0xFF00FF00, 0x000000FF, 0x12345678, 0xFFFFFFFF, 0}};
    const std::string path = TempPath("gfx8_tga_roundtrip.tga");
    ASSERT_TRUE(gfx8test::tga_Write(path, img));
    Image back;
    ASSERT_TRUE(gfx8test::tga_Read(path, &back));
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    EXPECT_EQ(back.argb, img.argb);
    const std::vector<char> good = Bytes(path);
    // An 18-byte header, then 3 x 2 pixels of 4 bytes. The edits below rely on this fixed layout.
    ASSERT_EQ(good.size(), 18u + 24u);
    // Bottom-up rows, 24 bits.
    std::vector<char> bottomUp(good.begin(), good.begin() + 18);
    // Byte 16 holds the bits per pixel.
    bottomUp[16] = 24;
    // Byte 17 is the descriptor; with it zero, the first stored row is the bottom one.
    bottomUp[17] = 0;
    for (int y = 1; y >= 0; --y)
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 3; ++k) bottomUp.push_back(static_cast<char>(img.argb[y * 3 + x] >> (8 * k)));
    Put(path, bottomUp);
    ASSERT_TRUE(gfx8test::tga_Read(path, &back));
    // Three-byte pixels carry no alpha, so the reader fills in 0xFF: 0x12345678 comes back as
    // 0xFF345678.
    for (size_t i = 0; i < img.argb.size(); ++i) EXPECT_EQ(back.argb[i], img.argb[i] | 0xFF000000u) << i;
    const struct {
        const char* what;
        size_t offset;  // byte changed, or the length cut to with value 0
        int value;
    } bad[] = {
        {"cut in the pixels", good.size() - 1, -1},
        {"cut in the header", 10, -1},
        {"colour-mapped", 1, 1},
        {"run-length coded", 2, 10},
        {"16 bits", 16, 16},
        {"zero width", 12, 0},
        {"an id longer than the file", 0, 200},
    };
    for (const auto& b : bad) {
        std::vector<char> d = good;
        // A negative value cuts the file to offset bytes; zero or more overwrites one byte, so the
        // zero width case edits byte 12.
        if (b.value < 0)
            d.resize(b.offset);
        else
            d[b.offset] = static_cast<char>(b.value);
        Put(path, d);
        EXPECT_FALSE(gfx8test::tga_Read(path, &back)) << b.what;
    }
    std::remove(path.c_str());
    EXPECT_FALSE(gfx8test::tga_Read(path, &back));
}

}  // namespace

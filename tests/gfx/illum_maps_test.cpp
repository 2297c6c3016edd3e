// The illumination maps mkimage writes into the sample game folder: the
// files are the generated images, and the images light as the materials
// expect them to.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mkimage/illum_maps.h"
#include "mkimage/tga_write.h"
#include "testkit/files.h"

namespace {

constexpr uint32_t kSize = kIllumMapSize;

uint32_t Grey(uint32_t p) { return p & 0xFF; }
uint32_t Alpha(uint32_t p) { return p >> 24; }
uint32_t At(const std::vector<uint32_t>& img, uint32_t x, uint32_t y) { return img[y * kSize + x]; }
bool IsGrey(uint32_t p) { return (p >> 16 & 0xFF) == Grey(p) && (p >> 8 & 0xFF) == Grey(p); }

TEST(IllumMaps, TheGreyGradientRisesWithTheLightAndItsAlphaWithTheHalfVector) {
    const std::vector<uint32_t> img = illum_GrayGradient();
    ASSERT_EQ(img.size(), kSize * kSize);
    for (uint32_t y = 0; y < kSize; y += 17)
        for (uint32_t x = 1; x < kSize; ++x) {
            ASSERT_TRUE(IsGrey(At(img, x, y)));
            ASSERT_GE(Grey(At(img, x, y)), Grey(At(img, x - 1, y))) << x << "," << y;
            ASSERT_EQ(Alpha(At(img, x, y)), Alpha(At(img, 0, y)));  // alpha depends on v only
        }
    EXPECT_LE(Grey(At(img, 0, 0)), 2u);
    EXPECT_GE(Grey(At(img, kSize - 1, 0)), 253u);
    EXPECT_EQ(Alpha(At(img, 5, 0)), 0u);
    EXPECT_GE(Alpha(At(img, 5, kSize - 1)), 240u);
    EXPECT_LT(Alpha(At(img, 5, kSize / 2)), 8u);  // a narrow highlight
}

TEST(IllumMaps, TheAnisotropicMapPeaksAcrossTheGrainAndIsSymmetric) {
    const std::vector<uint32_t> img = illum_Anisotropic();
    ASSERT_EQ(img.size(), kSize * kSize);
    const uint32_t mid = kSize / 2;
    EXPECT_GE(Grey(At(img, mid, 0)), 254u);
    EXPECT_LE(Grey(At(img, 0, 0)), 40u);
    EXPECT_GE(Alpha(At(img, mid, mid)), 250u);
    EXPECT_LE(Alpha(At(img, 0, 0)), 2u);
    for (uint32_t y = 0; y < kSize; y += 9)
        for (uint32_t x = 0; x < kSize; x += 7) {
            ASSERT_TRUE(IsGrey(At(img, x, y)));
            // Light and half vector swapped in sign together give the same light.
            ASSERT_EQ(At(img, x, y), At(img, kSize - 1 - x, kSize - 1 - y)) << x << "," << y;
        }
}

// Bottom row first, as the game's image reader takes every file.
TEST(IllumMaps, TheSampleGameFolderHoldsBothAsOurTgaFiles) {
    const struct {
        const char* file;
        std::vector<uint32_t> image;
    } kFiles[] = {{"IllumMap_GrayGradient.tga", illum_GrayGradient()}, {"IllumMap_Aniso.tga", illum_Anisotropic()}};
    for (const auto& f : kFiles) {
        const std::string bytes = readWholeFile(std::string(KESTREL_SAMPLE_GAME_DIR) + "/" + f.file);
        const std::vector<uint8_t> expected = tga_EncodeBottomUp(kSize, kSize, f.image);
        ASSERT_EQ(bytes.size(), expected.size()) << f.file;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin(),
                               [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
            << f.file;
    }
}

TEST(TgaWrite, RefusesImagesItCannotDescribe) {
    EXPECT_TRUE(tga_Encode(0, 4, {}).empty());
    EXPECT_TRUE(tga_Encode(65536, 1, std::vector<uint32_t>(65536)).empty());
    EXPECT_TRUE(tga_Encode(2, 2, std::vector<uint32_t>(3)).empty());
    EXPECT_EQ(tga_Encode(2, 1, {0x80112233, 0xFF445566}),
              (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28,  //
                                    0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF}));
    // Bottom up: the last row first and the origin bit clear.
    EXPECT_EQ(tga_EncodeBottomUp(1, 2, {0x80112233, 0xFF445566}),
              (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 32, 0x08,  //
                                    0x66, 0x55, 0x44, 0xFF, 0x33, 0x22, 0x11, 0x80}));
    EXPECT_TRUE(tga_EncodeBottomUp(2, 2, std::vector<uint32_t>(3)).empty());
}

}  // namespace

// Screenshots on the null executor: back buffers painted with cleared
// rectangles, their files compared byte for byte with a writer of the
// test's own and read back through the graphics layer's image readers; the
// numbering, planted links and files that appear late.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/image.h"
#include "image_layer.h"
#include "mission/mission.h"
#include "mission/overlay.h"
#include "runtime/file.h"
#include "runtime/game/gameloop.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// The PCX the game writes, built the plain way: each plane of a row coded on
// its own.
Bytes ExpectedPcx(const std::vector<uint32_t>& px, uint32_t w, uint32_t h) {
    Bytes b = {10, 5, 1, 8, 0, 0, 0, 0};
    Put16(b, w - 1);
    Put16(b, h - 1);
    Put16(b, 75);
    Put16(b, 75);
    for (int grey = 15; grey >= 0; --grey) b.insert(b.end(), 3, static_cast<uint8_t>(grey * 17));
    b.push_back(0);
    b.push_back(3);
    const uint32_t plane = w % 2 == 0 ? w : w + 1;
    Put16(b, plane);
    Put16(b, 1);
    b.resize(128, 0);
    for (uint32_t y = 0; y < h; ++y) {
        for (int shift : {16, 8, 0}) {
            Bytes line(plane, 0);
            for (uint32_t x = 0; x < w; ++x) line[x] = static_cast<uint8_t>(px[y * w + x] >> shift);
            size_t i = 0;
            while (i < line.size()) {
                size_t j = i;
                while (j < line.size() && line[j] == line[i] && j - i < 63) ++j;
                const size_t run = j - i;
                if (run == 1 && line[i] < 0xC0) {
                    b.push_back(line[i]);
                } else {
                    b.push_back(static_cast<uint8_t>(0xC0 + run));
                    b.push_back(line[i]);
                }
                i = j;
            }
        }
    }
    return b;
}

// The TGA: the pixels bottom row first as one sequence cut into maximal
// runs; runs of two or more become run packets (128 at most each), the
// single pixels between them raw packets of at most 128.
Bytes ExpectedTga(const std::vector<uint32_t>& px, uint32_t w, uint32_t h) {
    Bytes b(12, 0);
    b[2] = 10;
    Put16(b, w);
    Put16(b, h);
    b.push_back(24);
    b.push_back(0);
    std::vector<uint32_t> seq;
    for (uint32_t y = h; y-- > 0;)
        for (uint32_t x = 0; x < w; ++x) seq.push_back(px[y * w + x]);
    auto pixel = [&b](uint32_t p) {
        b.push_back(static_cast<uint8_t>(p));
        b.push_back(static_cast<uint8_t>(p >> 8));
        b.push_back(static_cast<uint8_t>(p >> 16));
    };
    std::vector<uint32_t> singles;
    auto flushSingles = [&] {
        for (size_t i = 0; i < singles.size(); i += 128) {
            const size_t n = std::min<size_t>(128, singles.size() - i);
            b.push_back(static_cast<uint8_t>(n - 1));
            for (size_t k = 0; k < n; ++k) pixel(singles[i + k]);
        }
        singles.clear();
    };
    for (size_t i = 0; i < seq.size();) {
        size_t j = i;
        while (j < seq.size() && seq[j] == seq[i]) ++j;
        size_t run = j - i;
        while (run >= 2) {
            const size_t n = std::min<size_t>(128, run);
            flushSingles();
            b.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
            pixel(seq[i]);
            run -= n;
        }
        if (run == 1) singles.push_back(seq[i]);
        i = j;
    }
    flushSingles();
    return b;
}

// A picture given pixel by pixel, its pixels opaque.
struct Shot {
    const char* name;
    uint32_t width, height;
    std::function<uint32_t(uint32_t x, uint32_t y)> colour;
};

// Bytes of 0xC0 and above, equal neighbours, padding.
const Shot kShots[] = {
    {"3x2", 3, 2, [](uint32_t x, uint32_t y) { return y == 0 ? (x < 2 ? 0xFF102030u : 0xFFC0C1FFu) : 0xFFC0C1FFu; }},
    {"1x1", 1, 1, [](uint32_t, uint32_t) { return 0xFFC8C8C8u; }},
    // red runs 63, 64 (63 and 1), then three bytes past 0xC0; the TGA's runs
    // of 63 and 64 and a raw packet
    {"130x1 runs", 130, 1,
     [](uint32_t x, uint32_t) {
         if (x < 63) return 0xFF010203u;
         if (x < 127) return 0xFF040506u;
         return 0xFFF0F0F0u - x;
     }},
    // one colour: TGA run packets of 128 then 2, PCX runs of 63, 63, 4
    {"130x1 flat", 130, 1, [](uint32_t, uint32_t) { return 0xFF7F7F7Fu; }},
    // every pixel new: TGA raw packets of 128 then 2
    {"130x1 raw", 130, 1, [](uint32_t x, uint32_t) { return 0xFF000000u | x * 0x010203u; }},
    // one colour over two rows: a TGA run packet across the row boundary
    {"130x2", 130, 2, [](uint32_t x, uint32_t y) { return y == 1 && x > 64 ? 0xFF112233u : 0xFF445566u; }},
};

class Screenshot : public imgtest::ImageLayerTest {
protected:
    void SetUp() override {
        ImageLayerTest::SetUp();
        screenshot_Reset();
        game_DebugOptions = 0;
    }
    void TearDown() override {
        game_DebugOptions = 0;
        screenshot_Reset();
        ImageLayerTest::TearDown();
    }
    // A device of the shot's size in place of the fixture's, its back
    // buffer painted with the shot.
    std::vector<uint32_t> Paint(const Shot& s) {
        ghw_ResetProcess();
        Ghw::SetSystem(&ghwtest::kFakeSystem);
        Open(s.width, s.height);
        std::vector<uint32_t> px;
        for (uint32_t y = 0; y < s.height; ++y)
            for (uint32_t x = 0; x < s.width; ++x) {
                const uint32_t c = s.colour(x, y);
                px.push_back(c);
                const GhwRect r{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + 1),
                                static_cast<int32_t>(y + 1)};
                Ghw::SetClearColor(c);
                Ghw::Clear(&r, 1);
            }
        return px;
    }
    // The file read back by the layer's reader, opaque.
    static std::vector<uint32_t> ReadBack(const char* name, bool tga, uint32_t w, uint32_t h) {
        ImageDesc d;
        img_InitImage(&d);
        EXPECT_EQ(tga ? img_LoadTga(&d, name) : img_LoadPcx(&d, name), kImgOk) << name;
        std::vector<uint32_t> px;
        if (d.pixels != nullptr && d.width == static_cast<int16_t>(w) && d.height == static_cast<int16_t>(h)) {
            const uint32_t* p = static_cast<const uint32_t*>(d.pixels);
            for (uint32_t i = 0; i < w * h; ++i) px.push_back(p[i] | 0xFF000000u);
        }
        img_FreeImage(&d);
        return px;
    }
};

TEST_F(Screenshot, BothFormatsMatchTheirWriterAndReadBack) {
    for (const Shot& s : kShots) {
        for (const bool tga : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (tga ? " tga" : " pcx"));
            const std::vector<uint32_t> px = Paint(s);
            game_DebugOptions = tga ? kDebugFixedStep : 0;
            ASSERT_EQ(screenshot_Save(), 1);
            const char* name = tga ? "SS00000.tga" : "SS00000.pcx";
            EXPECT_EQ(ReadFile(name), tga ? ExpectedTga(px, s.width, s.height) : ExpectedPcx(px, s.width, s.height));
            EXPECT_EQ(ReadBack(name, tga, s.width, s.height), px);
            std::filesystem::remove(name);
            screenshot_Reset();
        }
    }
}

TEST_F(Screenshot, TheFileTakesThePicturesSizeNotTheViewports) {
    const std::vector<uint32_t> px = Paint(kShots[0]);
    const gfx8::Viewport small{0, 0, 1, 1, 0.0f, 1.0f};
    ASSERT_EQ(Ghw::GetDevice()->SetViewport(&small), 0);
    for (const uint32_t options : {0u, kDebugFixedStep}) {
        game_DebugOptions = options;
        ASSERT_EQ(screenshot_Save(), 1);
    }
    EXPECT_EQ(ReadFile("SS00000.pcx"), ExpectedPcx(px, 3, 2));
    EXPECT_EQ(ReadFile("SS00000.tga"), ExpectedTga(px, 3, 2));
}

TEST_F(Screenshot, NumbersGoOnPastTakenNamesLinksAndLateFiles) {
    Paint(kShots[1]);
    std::ofstream("SS00000.pcx") << "kept";
    std::ofstream("SS00001.pcx") << "kept";
    // A link planted under the next name, pointing where nothing is yet.
    ASSERT_EQ(symlink("victim.pcx", "SS00002.pcx"), 0);
    game_SaveScreenshot();
    EXPECT_TRUE(std::filesystem::exists("SS00003.pcx"));
    EXPECT_FALSE(std::filesystem::exists("victim.pcx"));
    // Freed names behind the last shot are not searched again; a file that
    // appears under the next name after it is never written over.
    std::filesystem::remove("SS00000.pcx");
    std::ofstream("SS00004.pcx") << "late";
    game_SaveScreenshot();
    EXPECT_FALSE(std::filesystem::exists("SS00000.pcx"));
    EXPECT_EQ(ReadFile("SS00004.pcx"), (Bytes{'l', 'a', 't', 'e'}));
    EXPECT_EQ(ReadFile("SS00001.pcx"), (Bytes{'k', 'e', 'p', 't'}));
    EXPECT_EQ(ReadFile("SS00005.pcx"), ExpectedPcx({0xFFC8C8C8u}, 1, 1));
    // The TGA numbers count on their own.
    game_DebugOptions = kDebugFixedStep;
    game_SaveScreenshot();
    EXPECT_TRUE(std::filesystem::exists("SS00000.tga"));
}

TEST_F(Screenshot, NothingIsWrittenWithoutADeviceOrPastTheLastNumber) {
    ghw_ResetProcess();
    EXPECT_EQ(screenshot_Save(), 0);
    Ghw::SetSystem(&ghwtest::kFakeSystem);
    Paint(kShots[1]);
    screenshot_Next.pcx = kScreenshotNumbers;
    EXPECT_EQ(screenshot_Save(), 0);
    EXPECT_FALSE(std::filesystem::exists("SS99999.pcx"));
}

TEST_F(Screenshot, ThePcxLineGrowsWithTheWidth) {
    // Past 2730 pixels three planes no longer fit 8192 bytes.
    EXPECT_GE(screenshot_WorkBytes(4000, 0), 9u * 4000);
    EXPECT_EQ(screenshot_WorkBytes(3, 0), 9u * 4);
    const Shot wide{"4000x1", 4000, 1, [](uint32_t x, uint32_t) { return 0xFF000000u | (x * 7919u) % 0xFFFFFFu; }};
    const std::vector<uint32_t> px = Paint(wide);
    ASSERT_EQ(screenshot_Save(), 1);
    EXPECT_EQ(ReadFile("SS00000.pcx"), ExpectedPcx(px, 4000, 1));
}

// A shot that cannot be written whole (here the file size limit stands for a
// full disk) leaves no broken file behind and frees its number.
TEST_F(Screenshot, AShotCutShortLeavesNoFileAndFreesItsNumber) {
    const std::vector<uint32_t> px = Paint(kShots[0]);
    for (const uint32_t options : {0u, kDebugFixedStep}) {
        game_DebugOptions = options;
        const char* name = options == 0 ? "SS00000.pcx" : "SS00000.tga";
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = old;
        tiny.rlim_cur = 8;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        const int32_t cut = screenshot_Save();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(cut, 0) << name;
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
        ASSERT_EQ(screenshot_Save(), 1) << name;
        EXPECT_EQ(ReadFile(name), options == 0 ? ExpectedPcx(px, 3, 2) : ExpectedTga(px, 3, 2)) << name;
    }
}

}  // namespace

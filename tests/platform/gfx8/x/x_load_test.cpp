/*
 * Checks that textures load from DDS, TGA and BMP images, both from bytes in memory and from files
 * by name. The in-memory tests decode the texture's levels to ARGB and compare them with a
 * reference: the file parsed separately, a box filter worked out here, or a small table of texels.
 * The reported image information is checked against the file, which can differ from the texture
 * made from it. The by-name test sets a resolver that works through two globals, and the fixture
 * clears it after each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../gfx8_fixture.h"
#include "image_bytes.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/gfx8x.h"
#include "platform/gfx8/x/image_file.h"

namespace {

using gfx8::Format;
using gfx8::Texture;
using ximg::Bytes;

class Gfx8xLoad : public gfx8test::Gfx8Test {
protected:
    // The resolver is set without naming a device, so one left in place could still be called by
    // later tests in this process.
    void TearDown() override {
        gfx8::gfx8x_SetFileResolver(nullptr);
        Gfx8Test::TearDown();
    }

    // Leaves size and filters to the loader's defaults. A failure is recorded with EXPECT, since
    // ASSERT cannot be used in a function that returns a value, so callers must check for null.
    // The caller owns the returned reference and has to release it.
    Texture* Load(const Bytes& file, uint32_t levels, Format format, uint32_t pool, gfx8::ImageInfo* info) {
        Texture* t = nullptr;
        EXPECT_EQ(gfx8::gfx8x_CreateTextureFromFileInMemoryEx(
                      dev, file.data(), uint32_t(file.size()), gfx8::X_DEFAULT, gfx8::X_DEFAULT, levels, 0,
                      format, pool, gfx8::X_DEFAULT, gfx8::X_DEFAULT, 0, info, nullptr, &t),
                  gfx8::OK);
        return t;
    }
};

// KESTREL_DDS_FIXTURES is a string the build must define. A missing file records a failure and
// gives an empty result; it does not stop the test.
Bytes readFixture(const char* name) {
    std::ifstream in(std::string(KESTREL_DDS_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

gfx8::SurfaceDesc levelDesc(Texture* t, uint32_t level) {
    gfx8::SurfaceDesc d{};
    EXPECT_EQ(t->GetLevelDesc(level, &d), gfx8::OK);
    return d;
}

// A level of t as ARGB, through the core's decode.
std::vector<uint32_t> levelArgb(Texture* t, uint32_t level) {
    const gfx8::SurfaceDesc d = levelDesc(t, level);
    gfx8::LockedRect lr{};
    EXPECT_EQ(t->LockRect(level, &lr, nullptr, gfx8::LOCK_READONLY), gfx8::OK);
    // Packed without row gaps: texel (x, y) is at y * Width + x, whatever pitch the lock reports.
    std::vector<uint32_t> out(size_t(d.Width) * d.Height);
    EXPECT_TRUE(gfx8::fmt_ConvertRect(d.Format, static_cast<const uint8_t*>(lr.pBits), uint32_t(lr.Pitch),
                                      gfx8::FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(out.data()), d.Width * 4,
                                      d.Width, d.Height));
    t->UnlockRect(level);
    return out;
}

// Uses the same conversion as levelArgb, so a difference between the two results comes from the
// stored texels and not from two decoders.
std::vector<uint32_t> fileLevelArgb(const gfx8::ImageFile& img, uint32_t level) {
    const gfx8::ImageLevel& l = img.level[level];
    std::vector<uint32_t> out(size_t(l.width) * l.height);
    EXPECT_TRUE(gfx8::fmt_ConvertRect(img.format, l.bits, l.pitch, gfx8::FMT_A8R8G8B8,
                                      reinterpret_cast<uint8_t*>(out.data()), l.width * 4, l.width,
                                      l.height));
    return out;
}

// Largest difference in one channel of one texel: 0xFF102030 against 0xFF132030 gives 3. b must be
// at least as long as a.
uint32_t maxChannelError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    uint32_t worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (uint32_t shift = 0; shift < 32; shift += 8) {
            const int d = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
            worst = std::max(worst, uint32_t(d < 0 ? -d : d));
        }
    return worst;
}

TEST_F(Gfx8xLoad, DdsFixturesKeepTheirFormatAndLevelsOrConvertExactly) {
    Open();
    struct Case {
        const char* name;
        Format format;
    };
    for (const Case& c : {Case{"a8r8g8b8.dds", gfx8::FMT_A8R8G8B8}, Case{"dxt1.dds", gfx8::FMT_DXT1},
                          Case{"dxt3.dds", gfx8::FMT_DXT3}, Case{"dxt5.dds", gfx8::FMT_DXT5}}) {
        SCOPED_TRACE(c.name);
        const Bytes file = readFixture(c.name);
        gfx8::ImageFile img;
        ASSERT_EQ(gfx8::imgfile_Read(file.data(), file.size(), 8192, &img), gfx8::OK);
        for (Format asked : {gfx8::FMT_UNKNOWN, gfx8::FMT_A8R8G8B8}) {
            gfx8::ImageInfo info{};
            Texture* t = Load(file, gfx8::X_DEFAULT, asked, gfx8::POOL_MANAGED, &info);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(info.Width, 64u);
            EXPECT_EQ(info.Height, 64u);
            EXPECT_EQ(info.MipLevels, 7u);
            // info describes the file, so its format stays the file's even when the texture is
            // converted.
            EXPECT_EQ(info.Format, uint32_t(c.format));
            EXPECT_EQ(info.ImageFileFormat, gfx8::XIFF_DDS);
            ASSERT_EQ(t->GetLevelCount(), 7u);
            for (uint32_t level = 0; level < 7; ++level) {
                const gfx8::SurfaceDesc d = levelDesc(t, level);
                EXPECT_EQ(d.Format, asked == gfx8::FMT_UNKNOWN ? c.format : gfx8::FMT_A8R8G8B8);
                EXPECT_EQ(d.Width, 64u >> level);
                EXPECT_EQ(levelArgb(t, level), fileLevelArgb(img, level)) << "level " << level;
            }
            t->Release();
        }
    }
}

// Level 0 must keep the file's texels. The generated levels are lossy, so each is allowed the
// error that encoding the ideal level once would cause.
TEST_F(Gfx8xLoad, OneLevelDxt1GainsItsChainWithinTheEncodersError) {
    Open();
    const Bytes file = readFixture("dxt1_one_level.dds");
    gfx8::ImageFile img;
    ASSERT_EQ(gfx8::imgfile_Read(file.data(), file.size(), 8192, &img), gfx8::OK);
    gfx8::ImageInfo info{};
    Texture* t = Load(file, 0, gfx8::FMT_UNKNOWN, gfx8::POOL_MANAGED, &info);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(info.MipLevels, 1u);
    ASSERT_EQ(t->GetLevelCount(), 7u);
    std::vector<uint32_t> above = fileLevelArgb(img, 0);
    EXPECT_EQ(levelArgb(t, 0), above);
    // side runs from 32 down to 1, so the level above is exactly twice as wide and high and the
    // filter needs no edge handling.
    for (uint32_t level = 1, side = 32; level < 7; ++level, side /= 2) {
        SCOPED_TRACE(level);
        EXPECT_EQ(levelDesc(t, level).Format, gfx8::FMT_DXT1);
        // The box-filtered level: each channel the rounded mean of the 2x2 above.
        std::vector<uint32_t> box(size_t(side) * side);
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                uint32_t v = 0;
                for (uint32_t shift = 0; shift < 32; shift += 8) {
                    // Starting at 2, half the divisor, rounds to nearest: 1, 2, 2, 2 sum to 7, and
                    // (7 + 2) / 4 is 2 where 7 / 4 would give 1.
                    uint32_t sum = 2;
                    for (uint32_t k = 0; k < 4; ++k)
                        sum += (above[size_t(2 * y + k / 2) * side * 2 + 2 * x + k % 2] >> shift) & 0xFF;
                    v |= (sum / 4) << shift;
                }
                box[size_t(y) * side + x] = v;
            }
        // The encoder's own error on that level bounds the loaded level's.
        std::vector<uint8_t> blocks(gfx8::fmt_LevelSize(gfx8::FMT_DXT1, side, side));
        std::vector<uint32_t> roundTrip(box.size());
        ASSERT_TRUE(gfx8::fmt_ConvertRect(gfx8::FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(box.data()),
                                          side * 4, gfx8::FMT_DXT1, blocks.data(),
                                          gfx8::fmt_Pitch(gfx8::FMT_DXT1, side), side, side));
        ASSERT_TRUE(gfx8::fmt_ConvertRect(
            gfx8::FMT_DXT1, blocks.data(), gfx8::fmt_Pitch(gfx8::FMT_DXT1, side), gfx8::FMT_A8R8G8B8,
            reinterpret_cast<uint8_t*>(roundTrip.data()), side * 4, side, side));
        EXPECT_LE(maxChannelError(levelArgb(t, level), box), std::max(maxChannelError(roundTrip, box), 1u));
        // The next mean is taken from the unencoded texels, so encoding errors do not pile up in
        // the reference.
        above = box;
    }
    t->Release();
}

// The 3x2 image both TGAs and the BMP hold, top row first.
const uint32_t kUpright[6] = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0x7FD0E0F0, 0x01020304};

// r counts rows in file order. With topFirst false, r = 0 takes texels 3 to 5, so the bottom row
// is written first.
Bytes tgaRows(bool topFirst) {
    Bytes rows;
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 3; ++x) ximg::put32(rows, kUpright[(topFirst ? r : 1 - r) * 3 + x]);
    return rows;
}

TEST_F(Gfx8xLoad, TgaAndBmpLoadUprightAndReportTheFile) {
    Open();
    // The 8-bit BMP: bottom row first, indices into a palette of six.
    Bytes palette, bmpRows;
    for (uint32_t c : kUpright) ximg::put32(palette, c & 0xFFFFFF);
    // BMP rows are padded to four bytes, so each row of three indices ends in a 0 that is not a
    // texel.
    for (uint8_t i : {3, 4, 5, 0, 0, 1, 2, 0}) bmpRows.push_back(i);
    struct Case {
        const char* what;
        Bytes file;
        uint32_t fileFormat;
        Format format;
        bool opaque;
    };
    // In a TGA descriptor bit 5 puts the top row first and the low four bits count the alpha bits,
    // so 0x28 and 0x08 differ only in row order. All three files must load to the same upright
    // picture.
    const Case cases[] = {
        {"TGA top first",
         ximg::makeTga({.type = 2, .w = 3, .h = 2, .bits = 32, .descriptor = 0x28}, tgaRows(true)),
         gfx8::XIFF_TGA, gfx8::FMT_A8R8G8B8, false},
        {"TGA bottom first",
         ximg::makeTga({.type = 2, .w = 3, .h = 2, .bits = 32, .descriptor = 0x08}, tgaRows(false)),
         gfx8::XIFF_TGA, gfx8::FMT_A8R8G8B8, false},
        {"BMP 8 bits", ximg::makeBmp(3, 2, 8, 6, palette, bmpRows), gfx8::XIFF_BMP, gfx8::FMT_P8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gfx8::ImageInfo info{};
        Texture* t = Load(c.file, 1, gfx8::FMT_UNKNOWN, gfx8::POOL_MANAGED, &info);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(info.Width, 3u);
        EXPECT_EQ(info.Height, 2u);
        EXPECT_EQ(info.MipLevels, 1u);
        EXPECT_EQ(info.Format, uint32_t(c.format));
        EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
        const std::vector<uint32_t> got = levelArgb(t, 0);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], c.opaque ? kUpright[i] | 0xFF000000 : kUpright[i]) << i;
        t->Release();
    }
}

// The managed texture comes out at half of both sides, which keeps the image's shape, while the
// system-memory one keeps the full size. info gives the file's size in both cases.
TEST_F(Gfx8xLoad, AnImageAboveTheDeviceLimitIsHalvedOnlyInTheVideoPools) {
    Open();
    // Columns alternate two greys whose mean is 0xFF010101.
    Bytes rows;
    for (uint32_t i = 0; i < 4096 * 16; ++i) ximg::put32(rows, i % 2 ? 0xFF020202 : 0xFF000000);
    const Bytes file = ximg::makeTga({.type = 2, .w = 4096, .h = 16, .bits = 32, .descriptor = 0x28}, rows);
    struct Case {
        uint32_t pool, w, h;
    };
    for (const Case& c : {Case{gfx8::POOL_MANAGED, 2048, 8}, Case{gfx8::POOL_SYSTEMMEM, 4096, 16}}) {
        SCOPED_TRACE(c.pool);
        gfx8::ImageInfo info{};
        Texture* t = Load(file, 1, gfx8::FMT_UNKNOWN, c.pool, &info);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(info.Width, 4096u);
        EXPECT_EQ(info.Height, 16u);
        const gfx8::SurfaceDesc d = levelDesc(t, 0);
        EXPECT_EQ(d.Width, c.w);
        EXPECT_EQ(d.Height, c.h);
        EXPECT_EQ(d.Pool, c.pool);
        // Texel 1 tells the two apart: at full size it is an odd column; halved, it is the mean of
        // columns 2 and 3, (0 + 2 + 0 + 2) / 4 = 1 in each grey channel.
        EXPECT_EQ(levelArgb(t, 0)[1], c.w == 4096 ? 0xFF020202u : 0xFF010101u);
        t->Release();
    }
}

// The resolver maps every name into the folder the test writes.
std::string gResolvedFolder;
std::string gResolvedName;
bool resolveIntoFolder(const char* name, char* path, size_t pathSize) {
    gResolvedName = name;
    // snprintf returns the length it needed without the terminator, so only a value below pathSize
    // means the whole path fitted.
    return size_t(snprintf(path, pathSize, "%s/%s", gResolvedFolder.c_str(), name)) < pathSize;
}

TEST_F(Gfx8xLoad, FromFileReadsRelativeNamesAndRefusesOthers) {
    Open();
    // Relative to the working folder: a folder of this process's own.
    const std::string folder = "x_load_test_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const Bytes file =
        ximg::makeTga({.type = 2, .w = 3, .h = 2, .bits = 32, .descriptor = 0x28}, tgaRows(true));
    const std::string path = folder + "/a.tga";
    {
        // The stream closes at the end of this scope, which flushes the bytes before the loads
        // below read the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    auto load = [&](const char* name) {
        Texture* t = reinterpret_cast<Texture*>(0x1);
        const int32_t r = gfx8::gfx8x_CreateTextureFromFileEx(
            dev, name, gfx8::X_DEFAULT, gfx8::X_DEFAULT, 1, 0, gfx8::FMT_UNKNOWN, gfx8::POOL_MANAGED,
            gfx8::X_DEFAULT, gfx8::X_DEFAULT, 0, nullptr, nullptr, &t);
        if (t) t->Release();
        // 1 is success with a texture, 0 is failure without one, and -1 is a result code and
        // pointer that disagree.
        return r == gfx8::OK ? (t ? 1 : -1) : (t ? -1 : 0);
    };
    const std::string backslashed = folder + "\\a.tga";
    EXPECT_EQ(load(backslashed.c_str()), 1);
    EXPECT_EQ(load(folder.c_str()), 0);  // a folder is no file
    EXPECT_EQ(load("/etc/x"), 0);
    EXPECT_EQ(load("../x"), 0);
    // This becomes folder/../folder/a.tga, which names a file that does exist, so it is the ..
    // that gets it refused and not a missing file.
    EXPECT_EQ(load((folder + "/../" + path).c_str()), 0);

    gResolvedFolder = folder;
    gfx8::gfx8x_SetFileResolver(resolveIntoFolder);
    EXPECT_EQ(load("sub\\..\\x"), 0);
    EXPECT_TRUE(gResolvedName.empty());  // refused before the resolver sees it
    EXPECT_EQ(load("A.TGA\\..\\a.tga"), 0);
    EXPECT_EQ(load("a.tga"), 1);
    EXPECT_EQ(gResolvedName, "a.tga");
    // The resolver accepts this name, so the failure comes from the file not being there.
    EXPECT_EQ(load("missing.tga"), 0);

    unlink(path.c_str());
    rmdir(folder.c_str());
}

TEST_F(Gfx8xLoad, BadDataFailsWithNoTexture) {
    Open();
    Bytes tooWide;
    for (uint32_t i = 0; i < 8193; ++i) ximg::put32(tooWide, 0xFF000000);
    Bytes shortDds = readFixture("dxt1.dds");
    // pop_back on an empty vector is undefined, so a missing fixture has to stop the test here.
    ASSERT_FALSE(shortDds.empty());
    shortDds.pop_back();
    const Bytes tga = ximg::makeTga({.type = 2, .w = 3, .h = 2, .bits = 32}, tgaRows(true));
    struct Case {
        const char* what;
        Bytes file;
    };
    // A TGA header is 18 bytes and has no signature. The text case is padded to exactly 18, so its
    // contents and not its length must rule it out, while the cut header stops at 10.
    const Case cases[] = {
        {"no bytes", {}},
        {"not an image", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', 0, 0, 0, 0, 0, 0}},
        {"a DDS whose last level is cut", shortDds},
        {"a TGA header cut", Bytes(tga.begin(), tga.begin() + 10)},
        {"a TGA above the system-memory limit",
         ximg::makeTga({.type = 2, .w = 8193, .h = 1, .bits = 32}, tooWide)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Format asked : {gfx8::FMT_UNKNOWN, gfx8::FMT_A8R8G8B8}) {
            // Starts non-null to show that a failing call clears the pointer itself.
            Texture* t = reinterpret_cast<Texture*>(0x1);
            EXPECT_EQ(gfx8::gfx8x_CreateTextureFromFileInMemoryEx(
                          dev, c.file.data(), uint32_t(c.file.size()), gfx8::X_DEFAULT, gfx8::X_DEFAULT,
                          gfx8::X_DEFAULT, 0, asked, gfx8::POOL_SYSTEMMEM, gfx8::X_DEFAULT, gfx8::X_DEFAULT,
                          0, nullptr, nullptr, &t),
                      gfx8::XERR_INVALIDDATA);
            EXPECT_EQ(t, nullptr);
        }
    }
}

}  // namespace

// Textures from pixels, indices, files and memory on the null executor:
// the size rules and their 2x2 reduction, the mip-level counts, the 16-bit
// formats, the two ways a memory load halves a file, reading levels back,
// the cache by name and the texture-memory statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/glib2/gtexture.h"
#include "ghw_fixture.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/image_file.h"

namespace {

using gfx8::rec::Entry;
using ghwtest::GhwTest;
using Bytes = std::vector<uint8_t>;

// A missing fixture is a failed check and gives an empty vector, so the test goes on and fails
// where the bytes are used.
Bytes readFixture(const std::string& name) {
    std::ifstream in(std::string(KESTREL_DDS_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    // Stream buffer iterators take the bytes as they are, where formatted reading would skip those
    // that look like white space.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Level `level` of a DDS file as the core decodes it, in 0xAARRGGBB.
std::vector<uint32_t> fileLevelArgb(const Bytes& file, uint32_t level) {
    gfx8::ImageFile img;
    EXPECT_EQ(gfx8::imgfile_Read(file.data(), file.size(), 8192, &img), gfx8::OK);
    // A level the file does not have comes back empty and so differs from any texture level that
    // holds pixels.
    if (level >= img.levels) return {};
    const gfx8::ImageLevel& l = img.level[level];
    std::vector<uint32_t> out(size_t(l.width) * l.height);
    // Written with a pitch of width * 4, without gaps between rows, which is the layout of the
    // pixels read back from a texture.
    EXPECT_TRUE(gfx8::fmt_ConvertRect(img.format, l.bits, l.pitch, gfx8::FMT_A8R8G8B8,
                                      reinterpret_cast<uint8_t*>(out.data()), l.width * 4, l.width,
                                      l.height));
    return out;
}

// A 32-bit TGA stored top row first.
Bytes tga32(uint16_t w, uint16_t h, const std::vector<uint32_t>& px) {
    // The 18-byte header: type 2 is uncompressed colour, width and height are stored low byte
    // first, and 0x28 stands for 8 alpha bits plus the bit for a top-left origin.
    Bytes b = {
        0,  0,   2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
        32, 0x28};
    for (uint32_t p : px)
        for (uint32_t shift = 0; shift < 32; shift += 8) b.push_back(uint8_t(p >> shift));  // B, G, R, A
    return b;
}

std::vector<uint32_t> filled(int32_t w, int32_t h, uint32_t colour) {
    return std::vector<uint32_t>(size_t(w) * h, colour);
}

// A pixel of its own at every place, so that a wrong source pixel shows.
std::vector<uint32_t> numbered(int32_t w, int32_t h) {
    std::vector<uint32_t> p(size_t(w) * h);
    // Pixel 2, for example, is 0xFF02060A. The factor is odd, so the low 24 bits differ for up to
    // 2^24 pixels; what spills into the top byte is covered by the alpha of 0xFF.
    for (size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000u | uint32_t(i * 0x010305u);
    return p;
}

class GTextureTest : public GhwTest {
protected:
    // The textures made since the last ClearLog: {id, width, height,
    // levels, usage, format, pool}.
    std::vector<std::vector<uint32_t>> Made() const {
        std::vector<std::vector<uint32_t>> out;
        for (const Entry& e : Calls())
            if (e.method == gfx8::Method::CreateTexture) out.push_back(e.args);
        return out;
    }
    // The last texture made in the managed pool, which is the one kept.
    std::vector<uint32_t> Kept() const {
        // Staging textures are in system memory and are passed over. With no managed texture the
        // result is empty, so callers check its size before indexing.
        std::vector<uint32_t> last;
        for (const auto& m : Made())
            if (m[6] == gfx8::POOL_MANAGED) last = m;
        return last;
    }
    static gfx8::SurfaceDesc Desc(GTexture* t, uint32_t level) {
        gfx8::SurfaceDesc d{};
        EXPECT_EQ(t->texture->GetLevelDesc(level, &d), gfx8::OK);
        return d;
    }
    // Level `level` read back through the entry point.
    static std::vector<uint32_t> Read(GTexture* t, int32_t level) {
        // Filled with a marker first, so that pixels the read leaves out are seen. The sides are
        // plain shifts: a 2x8 texture has width 0 at level 2, and callers stop before that.
        std::vector<uint32_t> out(size_t(t->width >> level) * (t->height >> level), 0xDEADBEEFu);
        EXPECT_EQ(GTexture::ReadPixels(t, out.data(), level), kGhwOk);
        return out;
    }
    // The stream closes on return, so a load that follows finds the whole file. The names are
    // relative and land in the current directory.
    void WriteFile(const std::string& name, const Bytes& bytes) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

// ---------------------------------------------------------------------------
// Size rules and level counts

struct SizeCase {
    const char* name;
    int32_t width, height;
    // Flags as given by the caller; the texture must still report them unchanged afterwards.
    uint32_t flags;
    // The size after the halving steps. Both sides are halved together, so the shape is kept up to
    // rounding.
    int32_t wantWidth, wantHeight;
    int32_t mipLevels;    // as asked
    // Differs from the count asked for where that is 0, as the device then makes the full chain.
    uint32_t levelsMade;  // the texture's own count
};

class GTextureSizes : public GTextureTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(GTextureSizes, FromPixels) {
    const SizeCase& c = GetParam();
    Open();
    // One colour throughout: any mean of equal pixels is the same colour, so every level can be
    // predicted without knowing the filter.
    const std::vector<uint32_t> px = filled(c.width, c.height, 0xFF204060u);
    GTexture* t = GTexture::CreateFromPixels("t", px.data(), c.width, c.height, 0, c.flags);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->width, c.wantWidth);
    EXPECT_EQ(t->height, c.wantHeight);
    EXPECT_EQ(t->mipLevels, c.mipLevels);
    // Four bytes a pixel for the top level alone, for example 256 * 128 * 4 = 131072; the smaller
    // levels are not counted.
    EXPECT_EQ(t->byteSize, uint32_t(c.wantWidth * c.wantHeight * 4));
    EXPECT_EQ(t->flags, c.flags);
    // The size, level count and format come from the recorded creation call, so what the device
    // was asked for is checked as well as the texture's own fields.
    const std::vector<uint32_t> made = Kept();
    ASSERT_EQ(made.size(), 7u);
    EXPECT_EQ(made[1], uint32_t(c.wantWidth));
    EXPECT_EQ(made[2], uint32_t(c.wantHeight));
    EXPECT_EQ(made[3], c.levelsMade);
    EXPECT_EQ(made[5], gfx8::FMT_A8R8G8B8);
    // Every level is made, also where the count was left to the device.
    for (uint32_t level = 0; level < c.levelsMade; ++level) {
        const int32_t w = c.wantWidth >> level, h = c.wantHeight >> level;
        if (w == 0 || h == 0) break;  // what ReadPixels cannot name
        EXPECT_EQ(Read(t, int32_t(level)), filled(w, h, 0xFF204060u)) << "level " << level;
    }
}

// The smaller side decides the level count: 8 gives 2, 16 gives 3 and 32 or more gives 4, while 2
// or less asks for 0. Flags and limits do not add up their steps: 1024x512 with both a quarter and
// a limit of 256 is halved twice, not four times. A limit halves both sides, so 4096x64 becomes
// 2048x32.
INSTANTIATE_TEST_SUITE_P(
    Rules, GTextureSizes,
    ::testing::Values(SizeCase{"SixteenGetsThreeLevels", 16, 16, 0, 16, 16, 3, 3},
                      SizeCase{"ThirtyTwoGetsFour", 32, 32, 0, 32, 32, 4, 4},
                      SizeCase{"WideCountsTheSmallerSide", 256, 8, 0, 256, 8, 2, 2},
                      SizeCase{"Max256TakesTwoSteps", 1024, 512, GTF_MAX256, 256, 128, 4, 4},
                      SizeCase{"QuarterAndMax256", 1024, 512, GTF_QUARTER | GTF_MAX256, 256, 128, 4, 4},
                      SizeCase{"QuarterWinsOverHalf", 64, 64, GTF_QUARTER | GTF_HALF, 16, 16, 3, 3},
                      SizeCase{"HalfOf640", 640, 480, GTF_HALF, 320, 240, 4, 4},
                      SizeCase{"HalfOneLevel", 640, 480, GTF_HALF | GTF_ONELEVEL, 320, 240, 1, 1},
                      SizeCase{"HalfMax3Levels", 640, 480, GTF_HALF | GTF_MAX3LEVELS, 320, 240, 3, 3},
                      SizeCase{"Max128", 200, 100, GTF_MAX128, 100, 50, 4, 4},
                      SizeCase{"AboveTheDeviceMaximum", 4096, 64, 0, 2048, 32, 4, 4},
                      SizeCase{"NarrowIsAFilledFullChain", 2, 8, 0, 2, 8, 0, 4},
                      SizeCase{"NarrowWithMax3Levels", 1, 64, GTF_MAX3LEVELS, 1, 64, 3, 3},
                      SizeCase{"OddSidesLoseAColumnAndARow", 5, 3, GTF_HALF, 2, 1, 0, 2},
                      SizeCase{"ASideOfOneStaysOne", 1, 1, GTF_QUARTER, 1, 1, 0, 1}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// A texture given a row at a time, bottom row first as a TGA holds them,
// is the one the whole image makes: its size, counts, flags, the device
// calls and every level; on the straight path and on each of the size
// rules and formats that need the whole image first.
TEST_F(GTextureTest, ATextureFromRowsIsTheTextureFromItsPixels) {
    // The first cases keep their size and format. The later ones are halved by a flag or a limit,
    // cut to one level, or stored in 16 bits.
    struct Case {
        int32_t width, height;
        uint32_t flags, sixteen;
    } const cases[] = {{64, 32, 0, 0},
                       {5, 3, 0, 0},
                       {1, 9, 0, 0},
                       {64, 64, GTF_HALF, 0},
                       {300, 40, GTF_MAX256, 0},
                       {4096, 16, 0, 0},
                       {16, 16, GTF_ONELEVEL, 0},
                       {32, 32, 0, 1},
                       {32, 32, GTF_ALPHA4, 1}};
    Open();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " flags " << std::hex << c.flags
                                        << " sixteen " << c.sixteen);
        // Set straight in the module after Open, so one device serves both settings.
        ghw_Object.m_b16BitTextures = c.sixteen;
        std::vector<uint32_t> px = numbered(c.width, c.height);
        // Every third pixel is scrambled to break the even ramp. The mask keeps the top bit of
        // each channel, so alpha varies between 0x80 and 0xFF and matters to the formats that
        // store it.
        for (size_t i = 0; i < px.size(); i += 3) px[i] ^= uint32_t(i * 0x9E3779B9u) & 0x7F7F7F7Fu;
        // A fresh name for each case and each way, or the cache would hand back an earlier texture
        // and the comparison would be with itself.
        const std::string name = "rows" + std::to_string(n++);
        rec.ClearLog();
        GTexture* whole =
            GTexture::CreateFromPixels((name + "w").c_str(), px.data(), c.width, c.height, 0, c.flags);
        const std::vector<std::vector<uint32_t>> wholeCalls = Made();
        rec.ClearLog();
        // The rows object carries the state from BeginRows through the PutRow calls to EndRows,
        // which yields the texture.
        GTextureRows rows;
        GTexture::BeginRows((name + "r").c_str(), c.width, c.height, 0, c.flags, &rows);
        // Each row from a buffer of its own, readable only until the next is put.
        std::vector<uint32_t> row[2] = {std::vector<uint32_t>(size_t(c.width)),
                                        std::vector<uint32_t>(size_t(c.width))};
        // Counts from height - 1 down to 0.
        for (int32_t y = c.height; y-- > 0;) {
            std::vector<uint32_t>& buffer = row[y % 2];
            std::copy_n(px.begin() + y * c.width, c.width, buffer.begin());
            GTexture::PutRow(&rows, y, buffer.data());
            // Spoils the buffer of the row before. With y = 4 the row is put from buffer 0, and
            // buffer 1, which held row 5, is overwritten; code that kept the pointer instead of
            // the pixels would store the marker.
            std::fill(row[(y + 1) % 2].begin(), row[(y + 1) % 2].end(), 0xDEADBEEFu);
        }
        GTexture* made = GTexture::EndRows(&rows);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->texture, nullptr);
        EXPECT_EQ(GTexture::FindByName((name + "r").c_str()), made);
        EXPECT_EQ(made->width, whole->width);
        EXPECT_EQ(made->height, whole->height);
        EXPECT_EQ(made->byteSize, whole->byteSize);
        EXPECT_EQ(made->mipLevels, whole->mipLevels);
        EXPECT_EQ(made->flags, whole->flags);
        std::vector<std::vector<uint32_t>> calls = Made();
        ASSERT_EQ(calls.size(), wholeCalls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            // The first argument is the texture's id, which differs by nature; size, levels,
            // usage, format and pool must agree.
            EXPECT_EQ(std::vector<uint32_t>(calls[i].begin() + 1, calls[i].end()),
                      std::vector<uint32_t>(wholeCalls[i].begin() + 1, wholeCalls[i].end()));
        }
        // Asserted because the loop below locks the same levels in both textures.
        ASSERT_EQ(made->texture->GetLevelCount(), whole->texture->GetLevelCount());
        for (uint32_t level = 0; level < made->texture->GetLevelCount(); ++level) {
            gfx8::LockedRect a{}, b{};
            const gfx8::SurfaceDesc d = Desc(made, level);
            ASSERT_EQ(made->texture->LockRect(level, &a, nullptr, gfx8::LOCK_READONLY), gfx8::OK);
            ASSERT_EQ(whole->texture->LockRect(level, &b, nullptr, gfx8::LOCK_READONLY), gfx8::OK);
            // Compares the stored bytes of the level without converting them, so the 16-bit
            // formats must agree bit for bit.
            EXPECT_EQ(std::memcmp(a.pBits, b.pBits, d.Size), 0) << "level " << level;
            made->texture->UnlockRect(level);
            whole->texture->UnlockRect(level);
        }
    }
}

TEST_F(GTextureTest, TheReductionIsTheTruncatedMeanOfEachTwoByTwo) {
    // 3x3: the last column and row (all ones) would lift every channel.
    const uint32_t F = 0xFFFFFFFFu;
    const uint32_t px[9] = {0x10203040u, 0x11213141u, F, 0x12223242u, 0x13233343u, F, F, F, F};
    // An object made directly, without a device: the reduction works on the pixels and on the
    // object's own width and height.
    GTexture t("reduced");
    t.width = 3;
    t.height = 3;
    const uint32_t* out = t.ClampSize(px, GTF_HALF);
    // A new pointer means a new array, which the caller must free with delete[].
    ASSERT_NE(out, px);
    EXPECT_EQ(t.width, 1);
    EXPECT_EQ(t.height, 1);
    EXPECT_EQ(out[0], 0x11213141u);  // 0x46 / 4, 0x86 / 4, 0xC6 / 4, 0x106 / 4, each truncated
    delete[] out;

    // Two steps: each from the one before.
    const uint32_t q[16] = {0x00000000u, 0x00000004u, 0x00000400u, 0x00000400u, 0x00000000u, 0x00000004u,
                            0x00000400u, 0x00000400u, 0x00040000u, 0x00040000u, 0x04000000u, 0x04000000u,
                            0x00040000u, 0x00040003u, 0x04000000u, 0x04000000u};
    t.width = t.height = 4;
    // The 4x4 becomes 2x2 and then one pixel. Green, red and alpha each have a single 4 left among
    // four pixels, and 4 / 4 is 1; blue has a single 2, and 2 / 4 is cut to 0.
    out = t.ClampSize(q, GTF_QUARTER);
    EXPECT_EQ(t.width, 1);
    EXPECT_EQ(t.height, 1);
    // 2x2 of {0x02, 0x0400, 0x040000 (blue 0), 0x04000000}: blue 3 / 4 went at the first step.
    EXPECT_EQ(out[0], 0x01010100u);
    delete[] out;

    // No steps: the caller's own pixels, and the size untouched.
    t.width = t.height = 4;
    // The caller's own array comes back, so it must not be deleted. Callers tell the two cases
    // apart by comparing the pointers.
    EXPECT_EQ(t.ClampSize(q, 0), q);
    EXPECT_EQ(t.width, 4);
}

TEST_F(GTextureTest, OddSizesDropTheLastColumnAndRowOnTheDevice) {
    Open();
    // Every pixel differs, so a sum that took in column 4 or row 2, or stepped by a wrong row
    // length, would not match.
    const std::vector<uint32_t> px = numbered(5, 3);
    GTexture* t = GTexture::CreateFromPixels("odd", px.data(), 5, 3, 0, GTF_HALF);
    ASSERT_NE(t->texture, nullptr);
    ASSERT_EQ(t->width, 2);
    ASSERT_EQ(t->height, 1);
    std::vector<uint32_t> want(2);
    for (int x = 0; x < 2; ++x) {
        uint32_t v = 0;
        for (uint32_t shift = 0; shift < 32; shift += 8) {
            // Each channel is added up on its own, so no carry runs into the next one. For x = 1
            // the four pixels are those at 2, 3, 7 and 8.
            uint32_t sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) sum += (px[size_t(dy) * 5 + 2 * x + dx] >> shift) & 0xFF;
            v |= (sum >> 2) << shift;
        }
        want[x] = v;
    }
    EXPECT_EQ(Read(t, 0), want);
}

TEST_F(GTextureTest, UpdatePixelsReplacesTheTopAndRefiltersTheChain) {
    Open();
    // Two clearly different colours: a level that was not filtered again would still be grey.
    const std::vector<uint32_t> grey = filled(2, 8, 0xFF808080u), red = filled(2, 8, 0xFFFF0000u);
    GTexture* t = GTexture::CreateFromPixels("upd", grey.data(), 2, 8, 0, 0);
    ASSERT_NE(t->texture, nullptr);
    ASSERT_EQ(t->texture->GetLevelCount(), 4u);  // asked with 0: the full chain
    // The new pixels must have the texture's present size, since no size is passed.
    EXPECT_EQ(GTexture::UpdatePixels(t, red.data()), kGhwOk);
    for (int32_t level = 0; level < 2; ++level)  // below them, a side of 0 as ReadPixels names it
        EXPECT_EQ(Read(t, level), filled(2 >> level, 8 >> level, 0xFFFF0000u)) << level;
    // A null texture counts as one that is not live and has its own code, apart from a failure.
    EXPECT_EQ(GTexture::UpdatePixels(nullptr, red.data()), kGhwNotLive);
    GTexture stray("stray");  // never on a path the entry points made, but live
    EXPECT_EQ(GTexture::UpdatePixels(&stray, red.data()), kGhwOk);  // no device texture: nothing happens
}

// ---------------------------------------------------------------------------
// Formats

TEST_F(GTextureTest, SixteenBitTexturesChooseTheirFormatByFlags) {
    struct Case {
        uint32_t sixteen, flags;
        gfx8::Format format;
    };
    // The flags matter only where 16-bit textures are on. There the request for alpha goes first,
    // so with both flags set the texture still gets four bits a channel and not 32 bits.
    const Case cases[] = {
        {0, 0, gfx8::FMT_A8R8G8B8},
        {0, GTF_ALPHA4, gfx8::FMT_A8R8G8B8},
        {1, 0, gfx8::FMT_R5G6B5},
        {1, GTF_ALPHA4, gfx8::FMT_A4R4G4B4},
        {1, GTF_KEEP32, gfx8::FMT_A8R8G8B8},
        {1, GTF_ALPHA4 | GTF_KEEP32, gfx8::FMT_A4R4G4B4},
    };
    Open();
    const std::vector<uint32_t> px = filled(8, 8, 0xFFFFFFFFu);
    int n = 0;
    for (const Case& c : cases) {
        // Changed between creations on the same device; the format is chosen when a texture is
        // made, so earlier textures are not affected.
        ghw_Object.m_b16BitTextures = c.sixteen;
        rec.ClearLog();
        // A new name for each case, because a cached one would return the first texture whatever
        // the settings.
        GTexture* t =
            GTexture::CreateFromPixels(("f" + std::to_string(n++)).c_str(), px.data(), 8, 8, 0, c.flags);
        ASSERT_NE(t->texture, nullptr);
        EXPECT_EQ(Desc(t, 0).Format, c.format) << c.sixteen << " " << std::hex << c.flags;
    }
}

TEST_F(GTextureTest, ASixteenBitCardMakesSixteenBitTextures) {
    ASSERT_TRUE(gfx8::gfx8_SetProfile("3dfx dev 5"));
    Open(640, 480, 1, 16);
    // Set by opening the device on this card, not by the test.
    ASSERT_EQ(ghw_Object.m_b16BitTextures, 1u);
    const std::vector<uint32_t> px = filled(512, 512, 0xFFFFFFFFu);
    GTexture* t = GTexture::CreateFromPixels("card", px.data(), 512, 512, 0, 0);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(Desc(t, 0).Format, gfx8::FMT_R5G6B5);
    // 512 is halved once to reach 256, although no flag asks for it.
    EXPECT_EQ(t->width, 256);  // the card's limit
}

// ---------------------------------------------------------------------------
// Indexed pixels

TEST_F(GTextureTest, IndexedWithoutAPaletteIsAGreyRampWithItsIndexAsAlpha) {
    Open();
    // Turned on to show that it has no effect on this path.
    ghw_Object.m_b16BitTextures = 1;  // indexed textures stay 32-bit
    std::vector<uint8_t> idx(256);
    for (uint32_t i = 0; i < 256; ++i) idx[i] = uint8_t(i);
    // The halving flag is passed on purpose and must be ignored: the width stays 16.
    GTexture* t = GTexture::CreateWithFormat("ramp", idx.data(), nullptr, 16, 16, 0, GTF_HALF);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->width, 16);  // no size rules
    EXPECT_EQ(t->mipLevels, 3);
    EXPECT_EQ(Desc(t, 0).Format, gfx8::FMT_A8R8G8B8);
    const std::vector<uint32_t> got = Read(t, 0);
    // The index is repeated in all four bytes: index 0x40 gives 0x40404040, with alpha 0x40 as
    // well.
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(got[i], i * 0x01010101u) << i;
}

TEST_F(GTextureTest, IndexedTakesColourAndAlphaFromThePalette) {
    Open();
    std::vector<uint32_t> palette(256);
    // No two entries are alike, and alpha falls while red rises, so swapped channels show. Entry 1
    // is 0xFE015B07.
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = (255 - i) << 24 | i << 16 | (i ^ 0x5A) << 8 | (i * 7 & 0xFF);
    // Indices from both ends of the palette, so that one read as a signed byte would fail at 250
    // and above.
    const uint8_t idx[4 * 2] = {0, 1, 2, 3, 250, 251, 254, 255};
    GTexture* t = GTexture::CreateWithFormat("pal", idx, palette.data(), 4, 2, 0, 0);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->mipLevels, 0);  // the smaller side is 2
    const std::vector<uint32_t> got = Read(t, 0);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(got[i], palette[idx[i]]) << i;
    // The full chain is filtered too.
    ASSERT_EQ(t->texture->GetLevelCount(), 3u);
    // Level 1 is 2x1. Its exact colours depend on the filter, so the check is that it was written
    // at all.
    EXPECT_NE(Read(t, 1), std::vector<uint32_t>(2, 0u));
}

// ---------------------------------------------------------------------------
// File and memory loads

struct DxtCase {
    const char* file;
    gfx8::Format format;
};
const DxtCase kDxt[] = {
    {"dxt1.dds", gfx8::FMT_DXT1}, {"dxt3.dds", gfx8::FMT_DXT3}, {"dxt5.dds", gfx8::FMT_DXT5}};

TEST_F(GTextureTest, NativeDxtFilesKeepTheirFormatAndLevelsAndReadBackAsDecoded) {
    Open();
    // Native DXT textures depend on this flag, so a device without it would send the test down
    // another path.
    ASSERT_EQ(ghw_Object.m_bDxt3, 1u);
    for (const DxtCase& c : kDxt) {
        SCOPED_TRACE(c.file);
        const Bytes file = readFixture(c.file);
        // The same bytes go in twice, from disk and from memory, and both textures must come out
        // alike.
        WriteFile(c.file, file);
        GTexture* fromFile = GTexture::CreateFromFile(c.file, 0, GTF_NATIVE);
        // The name is different from the file's, as the cache would otherwise return the first
        // texture. The 4-bit alpha flag is given to show that a native load keeps the file's
        // format all the same.
        GTexture* fromMemory = GTexture::CreateFromMemory((std::string("mem/") + c.file).c_str(), file.data(),
                                                          uint32_t(file.size()), 0, GTF_NATIVE | GTF_ALPHA4);
        for (GTexture* t : {fromFile, fromMemory}) {
            ASSERT_NE(t, nullptr);
            ASSERT_NE(t->texture, nullptr);
            EXPECT_EQ(t->width, 64);
            EXPECT_EQ(t->height, 64);
            EXPECT_EQ(t->mipLevels, 0);
            // 64 down to 1 makes seven levels, all of them taken from the file; the asked count of
            // 0 stands for that.
            ASSERT_EQ(t->texture->GetLevelCount(), 7u);
            for (uint32_t level = 0; level < 7; ++level) {
                EXPECT_EQ(Desc(t, level).Format, c.format);
                EXPECT_EQ(Desc(t, level).Pool, gfx8::POOL_MANAGED);
                // Compared with the file's own level, so a level filtered from the one above would
                // be noticed.
                EXPECT_EQ(Read(t, int32_t(level)), fileLevelArgb(file, level)) << "level " << level;
            }
        }
    }
}

TEST_F(GTextureTest, HalfDropsLevelZeroOnBothPaths) {
    for (uint32_t dxt : {1u, 0u}) {
        for (const DxtCase& c : kDxt) {
            SCOPED_TRACE(std::string(c.file) + (dxt ? " on a device with DXT" : " on a device without"));
            Open();
            // Overwritten after Open, which sets it from the device; this forces the path for
            // cards without DXT.
            ghw_Object.m_bDxt3 = dxt;
            const Bytes file = readFixture(c.file);
            GTexture* t = GTexture::CreateFromMemory("half", file.data(), uint32_t(file.size()), 0,
                                                     GTF_NATIVE | GTF_HALF);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->width, 32);
            EXPECT_EQ(t->height, 32);
            // Counted at four bytes a pixel even when the texture is stored compressed: 32 * 32 *
            // 4 = 4096.
            EXPECT_EQ(t->byteSize, 32u * 32 * 4);
            ASSERT_EQ(t->texture->GetLevelCount(), 6u);
            // The file's format is kept where the device takes DXT and decoded to 32 bits where it
            // does not.
            EXPECT_EQ(Desc(t, 0).Format, dxt ? c.format : gfx8::FMT_A8R8G8B8);
            EXPECT_EQ(Desc(t, 0).Pool, gfx8::POOL_MANAGED);
            // The staging copy is gone; only the halved texture is left.
            for (const auto& m : Made()) EXPECT_TRUE(m[6] == gfx8::POOL_SYSTEMMEM || m[1] == 32);
            // Level n must equal the file's level n + 1: halving skips the first level and copies
            // the rest, it does not filter them anew.
            for (uint32_t level = 0; level < 6; ++level)
                EXPECT_EQ(Read(t, int32_t(level)), fileLevelArgb(file, level + 1)) << "level " << level;
            ghw_ResetProcess();
        }
    }
}

TEST_F(GTextureTest, MemoryLoadsHonourTheSizeLimitAndTheChosenFormat) {
    Open();
    ghw_Object.m_bDxt3 = 0;
    ghw_Object.m_b16BitTextures = 1;
    const Bytes file = readFixture("a8r8g8b8.dds");  // 64x64, 7 levels
    // 64 is within the limit of 128, so that flag adds no step and the single halving gives 32.
    GTexture* t = GTexture::CreateFromMemory("limit", file.data(), uint32_t(file.size()), 0,
                                             GTF_NATIVE | GTF_HALF | GTF_MAX128 | GTF_ALPHA4);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 32);
    EXPECT_EQ(Desc(t, 0).Format, gfx8::FMT_A4R4G4B4);
    // One of the file's seven levels is dropped.
    EXPECT_EQ(t->texture->GetLevelCount(), 6u);
    rec.ClearLog();
    // The device limit lowered by the flags adds steps of its own.
    GTexture::SetMaxSize(16, 16);
    t = GTexture::CreateFromMemory("small", file.data(), uint32_t(file.size()), 0, GTF_NATIVE | GTF_HALF);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 16);
    EXPECT_EQ(t->texture->GetLevelCount(), 5u);
    // Without the alpha flag the 16-bit setting leads to 5-6-5.
    EXPECT_EQ(Desc(t, 0).Format, gfx8::FMT_R5G6B5);
}

// A file with no more levels than halving steps: loaded whole at full size,
// in the chosen format, never an empty texture.
TEST_F(GTextureTest, AFileTooSmallToHalveIsLoadedWhole) {
    // Four different alphas, so that a detour through a format with fewer bits would change them.
    const std::vector<uint32_t> px = {0xFF102030u, 0x80405060u, 0x40708090u, 0x00A0B0C0u};
    const Bytes file = tga32(2, 2, px);  // two levels, two steps
    for (uint32_t dxt : {1u, 0u}) {
        SCOPED_TRACE(dxt ? "device with DXT" : "device without");
        Open();
        ghw_Object.m_bDxt3 = dxt;
        ghw_Object.m_b16BitTextures = 1;
        // A quarter needs two steps, but 2x2 and 1x1 are all the levels there are, so nothing
        // would be left. The keep-32 flag must still be honoured when the load falls back to the
        // whole file.
        GTexture* t = GTexture::CreateFromMemory("tiny", file.data(), uint32_t(file.size()), 0,
                                                 GTF_NATIVE | GTF_QUARTER | GTF_KEEP32);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->texture, nullptr);
        EXPECT_EQ(t->width, 2);
        EXPECT_EQ(t->height, 2);
        // 2 * 2 * 4, the full size and not the reduced one.
        EXPECT_EQ(t->byteSize, 16u);
        EXPECT_EQ(t->texture->GetLevelCount(), 2u);
        EXPECT_EQ(Desc(t, 0).Format, gfx8::FMT_A8R8G8B8);
        EXPECT_EQ(Desc(t, 0).Pool, gfx8::POOL_MANAGED);
        // The pixels are unchanged, so the fallback neither filters nor converts them.
        EXPECT_EQ(Read(t, 0), px);
        // Ends this device, so the next turn opens a new one and does not find the texture in the
        // cache.
        ghw_ResetProcess();
    }
    // Halved to one level by the limit: kept as one level without DXT, loaded
    // whole with it (it takes two levels or more to copy there).
    const Bytes ramp = readFixture("a8r8g8b8.dds");
    for (uint32_t dxt : {0u, 1u}) {
        Open();
        ghw_Object.m_bDxt3 = dxt;
        // From 64 to 1 takes six steps, which leaves one of the file's seven levels.
        GTexture::SetMaxSize(1, 1);
        GTexture* t =
            GTexture::CreateFromMemory("one", ramp.data(), uint32_t(ramp.size()), 0, GTF_NATIVE | GTF_HALF);
        ASSERT_NE(t, nullptr);
        // The two paths part here: without DXT the one level is kept at 1x1, with it the load goes
        // back to 64 and all seven levels.
        EXPECT_EQ(t->width, dxt ? 64 : 1);
        EXPECT_EQ(t->texture->GetLevelCount(), dxt ? 7u : 1u);
        // Level 6 of the file is its 1x1 level, so the small texture also holds the file's own
        // pixel.
        EXPECT_EQ(Read(t, 0), fileLevelArgb(ramp, dxt ? 0 : 6));
        ghw_ResetProcess();
    }
}

TEST_F(GTextureTest, MemoryLoadsWithoutNativeOrWithSysmemStayInSystemMemory) {
    Open();
    const Bytes file = readFixture("dxt5.dds");
    // Without the native flag the file is decoded to 32 bits with four levels and kept in system
    // memory.
    GTexture* plain = GTexture::CreateFromMemory("plain", file.data(), uint32_t(file.size()), 0, GTF_HALF);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->width, 64);  // no halving here
    EXPECT_EQ(plain->texture->GetLevelCount(), 4u);
    EXPECT_EQ(Desc(plain, 0).Format, gfx8::FMT_A8R8G8B8);
    EXPECT_EQ(Desc(plain, 0).Pool, gfx8::POOL_SYSTEMMEM);
    // With the system-memory flag the native load keeps the compressed format and all seven
    // levels, and the halving flag has no effect here either.
    GTexture* stored = GTexture::CreateFromMemory("stored", file.data(), uint32_t(file.size()), 0,
                                                  GTF_NATIVE | GTF_SYSMEM | GTF_HALF);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->width, 64);
    EXPECT_EQ(stored->texture->GetLevelCount(), 7u);
    EXPECT_EQ(Desc(stored, 0).Format, gfx8::FMT_DXT5);
    EXPECT_EQ(Desc(stored, 0).Pool, gfx8::POOL_SYSTEMMEM);
    // Level 2 is read back to show that a compressed texture in system memory can be decoded like
    // a managed one.
    EXPECT_EQ(Read(stored, 2), fileLevelArgb(file, 2));
}

TEST_F(GTextureTest, FileLoadsCountFourLevelsUnlessNative) {
    Open();
    const Bytes file = readFixture("a8r8g8b8.dds");
    WriteFile("ramp.dds", file);
    struct Case {
        uint32_t flags;
        int32_t mipLevels;
        uint32_t levelsMade;
    };
    int n = 0;
    // Four levels are the default and two flags lower it. The native flag overrules the one-level
    // flag and takes the file's seven, and halving changes nothing on this path.
    for (const Case& c : {Case{0, 4, 4}, Case{GTF_ONELEVEL, 1, 1}, Case{GTF_MAX3LEVELS, 3, 3},
                          Case{GTF_NATIVE | GTF_ONELEVEL, 0, 7}, Case{GTF_HALF, 4, 4}}) {
        // After the first turn the name is in capitals and must still find the file written in
        // lower case.
        GTexture* t = GTexture::CreateFromFile(n++ == 0 ? "ramp.dds" : "RAMP.DDS", 0, c.flags);
        ASSERT_NE(t->texture, nullptr);
        EXPECT_EQ(t->mipLevels, c.mipLevels);
        EXPECT_EQ(t->texture->GetLevelCount(), c.levelsMade);
        EXPECT_EQ(t->width, 64);  // no size rules on this path
        // Released so that the next turn loads again instead of getting this texture from the
        // cache.
        GTexture::Release(t);
    }
}

TEST_F(GTextureTest, FailedFileLoadsStayCachedEmptyFailedMemoryLoadsDoNot) {
    Open();
    GTexture* missing = GTexture::CreateFromFile("nowhere.dds", 0, 0);
    // The object comes back although the file is missing, so callers must look at its texture
    // before using the pixels.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->texture, nullptr);
    EXPECT_EQ(missing->width, 0);
    EXPECT_EQ(missing->byteSize, 0u);
    // The second request gets the same empty object by name, so a missing file does not pile up
    // objects.
    EXPECT_EQ(GTexture::CreateFromFile("nowhere.dds", 0, 0), missing);
    EXPECT_EQ(GTexture::FindByName("nowhere.dds"), missing);

    // The right four-byte mark, but far too few bytes for a header, so the failure comes from
    // reading the file and not from an unknown type.
    const uint8_t junk[] = {'D', 'D', 'S', ' ', 1, 2, 3};
    for (uint32_t dxt : {1u, 0u}) {
        ghw_Object.m_bDxt3 = dxt;
        // Ten loads in all: five flag sets, each with and without DXT, so that every way through a
        // memory load fails once.
        for (uint32_t flags : {0u, uint32_t(GTF_HALF), uint32_t(GTF_NATIVE), uint32_t(GTF_NATIVE | GTF_HALF),
                               uint32_t(GTF_NATIVE | GTF_SYSMEM)}) {
            EXPECT_EQ(GTexture::CreateFromMemory("junk", junk, sizeof junk, 0, flags), nullptr) << flags;
            // The name must be free again, or the next turn would find it in the cache and not try
            // to load.
            EXPECT_EQ(GTexture::FindByName("junk"), nullptr);
        }
    }
    EXPECT_EQ(GTexture::CreateFromMemory("none", nullptr, 0, 0, GTF_NATIVE), nullptr);
    // What is left is the object for the missing file, and it takes up no texture memory.
    EXPECT_EQ(GObject::LiveCount(kGTexture), 1u);
    EXPECT_EQ(GTexture::LiveBytes(), 0u);
    // Only the loads through a staging texture say why.
    EXPECT_TRUE(HasLogged("GTexture::InitFromMemory failed during D3DX call (88760b59) line 687"));
    EXPECT_TRUE(HasLogged("GTexture::InitFromMemory failed during D3DX call (88760b59) line 617"));
}

TEST_F(GTextureTest, PixelAndIndexedCreationsWithoutPixelsMakeNoTexture) {
    Open();
    // Three ways to have nothing to store: no pixels, a width of 0 and no indices.
    GTexture* a = GTexture::CreateFromPixels("a", nullptr, 8, 8, 0, 0);
    GTexture* b = GTexture::CreateFromPixels("b", filled(1, 1, 0).data(), 0, 8, 0, 0);
    GTexture* c = GTexture::CreateWithFormat("c", nullptr, nullptr, 8, 8, 0, 0);
    for (GTexture* t : {a, b, c}) {
        ASSERT_NE(t, nullptr);  // kept under its name, as a failed file load is
        EXPECT_EQ(t->texture, nullptr);
        EXPECT_EQ(t->byteSize, 0u);
    }
    // The device was not even asked, so these creations cannot fail inside it.
    EXPECT_TRUE(Made().empty());
}

// ---------------------------------------------------------------------------
// Reading back

TEST_F(GTextureTest, ReadPixelsRefusesWhatItCannotCopy) {
    Open();
    const std::vector<uint32_t> px = numbered(8, 4);
    GTexture* t = GTexture::CreateFromPixels("read", px.data(), 8, 4, 0, GTF_ONELEVEL);
    // 8 * 4 = 32 pixels, filled with a value the picture does not contain.
    std::vector<uint32_t> out(32, 7);
    EXPECT_EQ(GTexture::ReadPixels(t, out.data(), 0), kGhwOk);
    EXPECT_EQ(out, px);
    std::vector<uint32_t> guard(32, 7);
    // The texture has one level, so 1 is just past the end. 40 is more than the bits of an int,
    // and shifting by it is undefined in C++, so the level must be refused before a size is worked
    // out from it.
    for (int32_t level : {-1, 1, 3, 40})
        EXPECT_EQ(GTexture::ReadPixels(t, guard.data(), level), kGhwFailed) << level;
    EXPECT_EQ(GTexture::ReadPixels(t, nullptr, 0), kGhwFailed);
    // A refused read leaves the caller's buffer as it was.
    EXPECT_EQ(guard, std::vector<uint32_t>(32, 7));
    EXPECT_EQ(GTexture::ReadPixels(nullptr, out.data(), 0), kGhwNotLive);
    // Kept to ask about a released texture: the answer must come from a check that it is live,
    // without reading the object.
    GTexture* dead = t;
    GTexture::Release(t);
    EXPECT_EQ(GTexture::ReadPixels(dead, out.data(), 0), kGhwNotLive);
}

// ---------------------------------------------------------------------------
// The cache and the statistics

TEST_F(GTextureTest, ACachedNameReturnsTheFirstTextureWhateverTheFlags) {
    Open();
    const std::vector<uint32_t> px = filled(16, 16, 0xFF00FF00u);
    GTexture* first = GTexture::CreateFromPixels("same", px.data(), 16, 16, 0, GTF_CLAMP);
    rec.ClearLog();
    // Different flags, then other sizes, null indices and a file that does not exist: all four
    // creation paths look up the name before they examine anything else.
    EXPECT_EQ(GTexture::CreateFromPixels("same", px.data(), 16, 16, 0, GTF_HALF | GTF_POINT), first);
    EXPECT_EQ(GTexture::CreateWithFormat("same", nullptr, nullptr, 4, 4, 0, 0), first);
    EXPECT_EQ(GTexture::CreateFromFile("same", 0, 0), first);
    EXPECT_EQ(GTexture::CreateFromMemory("same", nullptr, 0, 0, 0), first);
    // A hit does not merge the new flags into the texture, so the first caller's choice stands for
    // everyone.
    EXPECT_EQ(first->flags, uint32_t(GTF_CLAMP));
    EXPECT_EQ(first->width, 16);
    EXPECT_TRUE(Made().empty());
}

TEST_F(GTextureTest, ALongCacheNameIsMatchedWhole) {
    Open();
    // The first two names differ at the 64th character. Cut to 63 characters, all three would be
    // the same name.
    const std::string stem(63, 'n');
    const std::string a = stem + "A-and-more", b = stem + "B-and-more";
    const std::vector<uint32_t> px = filled(4, 4, 0xFF123456u);
    GTexture* ta = GTexture::CreateFromPixels(a.c_str(), px.data(), 4, 4, 0, 0);
    GTexture* tb = GTexture::CreateFromPixels(b.c_str(), px.data(), 4, 4, 0, 0);
    GTexture* tstem = GTexture::CreateFromPixels(stem.c_str(), px.data(), 4, 4, 0, 0);
    EXPECT_NE(ta, tb);
    EXPECT_NE(tstem, ta);
    EXPECT_NE(tstem, tb);
    EXPECT_EQ(GTexture::CreateFromPixels(a.c_str(), px.data(), 4, 4, 0, 0), ta);
    EXPECT_EQ(GTexture::FindByName(b.c_str()), tb);
    EXPECT_EQ(GTexture::FindByName(stem.c_str()), tstem);
    // A name that is merely the beginning of a cached one is not found.
    EXPECT_EQ(GTexture::FindByName((stem + "A").c_str()), nullptr);
}

TEST_F(GTextureTest, LiveAndFrameBytesFollowCreationBindsAndPresents) {
    Open();
    const std::vector<uint32_t> px = filled(64, 32, 0xFFFFFFFFu);
    GTexture* a = GTexture::CreateFromPixels("a", px.data(), 64, 32, 0, GTF_HALF);  // 32x16
    GTexture* b = GTexture::CreateFromPixels("b", px.data(), 64, 32, 0, 0);         // 64x32
    const Bytes file = readFixture("dxt1.dds");
    GTexture* c = GTexture::CreateFromMemory("c", file.data(), uint32_t(file.size()), 0, GTF_NATIVE);
    ASSERT_NE(c, nullptr);
    // 2048 + 8192 + 16384 bytes. The halved texture counts at its reduced size, and the DXT1 file
    // at four bytes a pixel as if it were not compressed.
    EXPECT_EQ(GTexture::LiveBytes(), 32u * 16 * 4 + 64u * 32 * 4 + 64u * 64 * 4);
    EXPECT_EQ(Ghw::GetTextureMemStat(1), GTexture::LiveBytes());
    // A new texture counts as bound in frame 0: start from the next one.
    ASSERT_EQ(Ghw::Present(), kGhwOk);
    EXPECT_EQ(GTexture::FrameBytes(), 0u);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    a->Bind(0);
    a->Bind(1);  // once per frame
    c->Bind(2);
    // The second bind of a adds nothing, and b is not counted as it was not bound: 2048 + 16384.
    EXPECT_EQ(GTexture::FrameBytes(), 32u * 16 * 4 + 64u * 64 * 4);
    EXPECT_EQ(Ghw::GetTextureMemStat(2), GTexture::FrameBytes());
    ASSERT_EQ(Ghw::EndScene(), kGhwOk);
    ASSERT_EQ(Ghw::Present(), kGhwOk);
    EXPECT_EQ(GTexture::FrameBytes(), 0u);
    b->Bind(0);
    a->Bind(1);  // counted again in the new frame
    // The count starts again after a present and does not need a scene around the binds: 8192 +
    // 2048.
    EXPECT_EQ(GTexture::FrameBytes(), 64u * 32 * 4 + 32u * 16 * 4);
    GTexture::Release(b);
    // Releasing b takes its 8192 bytes off the live total and leaves the other two.
    EXPECT_EQ(GTexture::LiveBytes(), 32u * 16 * 4 + 64u * 64 * 4);
}

}  // namespace

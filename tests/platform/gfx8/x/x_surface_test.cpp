/*
 * Checks the calls that copy, convert and filter texels into surfaces and texture levels. Tests
 * fill a source with a pattern or seeded random bytes, make the call, and compare the stored bytes
 * with a reference: one computed here, the core's own block decoder, or a second route through the
 * API that must give the same result. CoreAccess reaches the bytes behind a surface without a
 * lock, so a pool that refuses locks can be checked too. The fixture holds the textures until
 * teardown, which keeps the surfaces borrowed from them valid. The last test makes refused calls
 * and checks that the target keeps its bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "../gfx8_fixture.h"
#include "platform/gfx8/core/dxt.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

using gfx8::CoreAccess;
using gfx8::Rect;
using gfx8::Surface;
using gfx8::Texture;

// Owns one reference to each texture in its list and gives them up before the base teardown runs.
class Gfx8xSurface : public gfx8test::Gfx8Test {
protected:
    void TearDown() override {
        for (Texture* t : textures) t->Release();
        gfx8test::Gfx8Test::TearDown();
    }

    Texture* MakeTexture(uint32_t w, uint32_t h, uint32_t levels, gfx8::Format f,
                         uint32_t pool = gfx8::POOL_MANAGED) {
        Texture* t = nullptr;
        EXPECT_EQ(dev->CreateTexture(w, h, levels, 0, f, pool, &t), gfx8::OK);
        // Only real textures are listed, so teardown can release them without a null check.
        if (t) textures.push_back(t);
        return t;
    }
    // A level's surface; the texture keeps it alive.
    static Surface* Level(Texture* t, uint32_t level) {
        // GetSurfaceLevel hands out a reference, which is given back at once. The pointer is
        // therefore borrowed: use it only while the texture lives, and do not release it again.
        Surface* s = nullptr;
        EXPECT_EQ(t->GetSurfaceLevel(level, &s), gfx8::OK);
        if (s) s->Release();
        return s;
    }
    // An A8R8G8B8 texel of a surface's shadow (any pool).
    static uint32_t Texel(Surface* s, uint32_t x, uint32_t y) {
        uint32_t v;
        std::memcpy(&v, CoreAccess::Bits(s) + y * CoreAccess::Pitch(s) + x * 4, 4);
        return v;
    }
    // Copies all the bytes of the level, so comparing two copies also covers bytes outside the
    // rectangle a call was meant to touch.
    static std::vector<uint8_t> Shadow(Surface* s) {
        const uint8_t* b = CoreAccess::Bits(s);
        return {b, b + CoreAccess::Desc(s).Size};
    }

    std::vector<Texture*> textures;
};

TEST_F(Gfx8xSurface, FromMemoryP8TakesTheFlagsByteAsAlphaAndHonoursBothRectangles) {
    Open();
    // Each channel follows its own formula of the index, so channels read in the wrong order would
    // give a different texel.
    gfx8::PaletteEntry palette[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7),
                      static_cast<uint8_t>(i * 3 + 1)};
    // An 8x6 P8 image whose index is 10 y + x, with a 12-byte pitch.
    uint8_t image[12 * 6] = {};
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x) image[y * 12 + x] = static_cast<uint8_t>(10 * y + x);
    const Rect src{2, 3, 6, 5};  // 4x2
    const Rect dst{1, 1, 5, 3};
    // A DEFAULT-pool level cannot be locked: the load writes it all the same.
    for (uint32_t pool : {gfx8::POOL_MANAGED, gfx8::POOL_DEFAULT}) {
        Surface* s = Level(MakeTexture(8, 4, 1, gfx8::FMT_A8R8G8B8, pool), 0);
        ASSERT_EQ(gfx8::gfx8x_LoadSurfaceFromMemory(s, nullptr, &dst, image, gfx8::FMT_P8, 12, palette, &src,
                                                    gfx8::X_FILTER_NONE, 0),
                  gfx8::OK);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                uint32_t want = 0;
                if (x >= 1 && x < 5 && y >= 1 && y < 3) {
                    // Goes back from the destination texel to its source: (1, 1) comes from (2,
                    // 3), index 32. That entry is r 32, g 223, b 224, flags 97, so the texel
                    // wanted is 0x6120DFE0. Texels outside dst must still be 0.
                    const gfx8::PaletteEntry& e = palette[10 * (y - 1 + 3) + (x - 1 + 2)];
                    want = uint32_t{e.flags} << 24 | uint32_t{e.r} << 16 | uint32_t{e.g} << 8 | e.b;
                }
                EXPECT_EQ(Texel(s, x, y), want) << "pool " << pool << " at " << x << "," << y;
            }
    }
}

// A texel equal to the key, 0xFF00FF00, becomes 0 in all four channels. The others are copied as
// they are, including the half-transparent one.
TEST_F(Gfx8xSurface, FromMemoryKeysOutTheColourKey) {
    Open();
    const uint32_t image[4] = {0xFF00FF00u, 0xFF123456u, 0x80FF00FFu, 0xFF00FF00u};
    const Rect src{0, 0, 2, 2};
    Surface* s = Level(MakeTexture(2, 2, 1, gfx8::FMT_A8R8G8B8), 0);
    ASSERT_EQ(gfx8::gfx8x_LoadSurfaceFromMemory(s, nullptr, nullptr, image, gfx8::FMT_A8R8G8B8, 8, nullptr, &src,
                                                gfx8::X_DEFAULT, 0xFF00FF00u),
              gfx8::OK);
    EXPECT_EQ(Texel(s, 0, 0), 0u);
    EXPECT_EQ(Texel(s, 1, 0), 0xFF123456u);
    EXPECT_EQ(Texel(s, 0, 1), 0x80FF00FFu);
    EXPECT_EQ(Texel(s, 1, 1), 0u);
}

TEST_F(Gfx8xSurface, FromSurfaceDecodesDxt5AsTheCoreDoes) {
    Open();
    Texture* t = MakeTexture(8, 8, 1, gfx8::FMT_DXT5, gfx8::POOL_SYSTEMMEM);
    Surface* src = Level(t, 0);
    std::mt19937 rng(5);
    uint8_t* bits = CoreAccess::Bits(src);
    // Random bytes will do, since every 16-byte pattern is a valid DXT5 block. The fixed seed
    // makes a failure repeatable.
    for (uint32_t i = 0; i < CoreAccess::Desc(src).Size; ++i) bits[i] = static_cast<uint8_t>(rng());
    Surface* dst = Level(MakeTexture(8, 8, 1, gfx8::FMT_A8R8G8B8), 0);
    ASSERT_EQ(gfx8::gfx8x_LoadSurfaceFromSurface(dst, nullptr, nullptr, src, nullptr, nullptr, gfx8::X_FILTER_NONE,
                                                 0),
              gfx8::OK);
    // An 8x8 surface is 2x2 blocks of 16 bytes, and the pitch steps over a whole row of blocks.
    // Texel i of a block lies at column i % 4, row i / 4.
    for (uint32_t by = 0; by < 2; ++by)
        for (uint32_t bx = 0; bx < 2; ++bx) {
            uint32_t texels[16];
            gfx8::dxt_DecodeBlock(gfx8::FMT_DXT5, bits + by * CoreAccess::Pitch(src) + bx * 16, texels);
            for (uint32_t i = 0; i < 16; ++i)
                EXPECT_EQ(Texel(dst, bx * 4 + i % 4, by * 4 + i / 4), texels[i]) << bx << "," << by << " " << i;
        }
}

// Each level within 1 of the exact mean of the 2x2 texels above it (a side
// of 1 reads its one row or column twice).
void ExpectBoxOfTheLevelAbove(Surface* above, Surface* below) {
    const gfx8::SurfaceDesc& a = CoreAccess::Desc(above);
    const gfx8::SurfaceDesc& b = CoreAccess::Desc(below);
    auto at = [&](uint32_t x, uint32_t y) {
        uint32_t v;
        std::memcpy(&v, CoreAccess::Bits(above) + y * CoreAccess::Pitch(above) + x * 4, 4);
        return v;
    };
    for (uint32_t y = 0; y < b.Height; ++y)
        for (uint32_t x = 0; x < b.Width; ++x) {
            const uint32_t x0 = 2 * x, y0 = 2 * y;
            // For a side of 1 the second coordinate repeats the first, as there is no neighbour to
            // read.
            const uint32_t x1 = a.Width > 1 ? x0 + 1 : x0, y1 = a.Height > 1 ? y0 + 1 : y0;
            uint32_t got;
            std::memcpy(&got, CoreAccess::Bits(below) + y * CoreAccess::Pitch(below) + x * 4, 4);
            for (uint32_t shift = 0; shift < 32; shift += 8) {
                const double mean = (((at(x0, y0) >> shift) & 0xFF) + ((at(x1, y0) >> shift) & 0xFF) +
                                     ((at(x0, y1) >> shift) & 0xFF) + ((at(x1, y1) >> shift) & 0xFF)) /
                                    4.0;
                // A tolerance of 1 accepts any way of rounding the mean; the exact rounding is
                // tested separately below.
                EXPECT_NEAR(static_cast<double>((got >> shift) & 0xFF), mean, 1.0)
                    << b.Width << "x" << b.Height << " at " << x << "," << y << " channel " << shift / 8;
            }
        }
}

TEST_F(Gfx8xSurface, FilterTextureBoxesEachLevelFromTheOneAbove) {
    Open();
    Texture* t = MakeTexture(16, 4, 0, gfx8::FMT_A8R8G8B8);
    // The longer side sets the count: 16x4, 8x2, 4x1, 2x1, 1x1.
    ASSERT_EQ(t->GetLevelCount(), 5u);
    std::mt19937 rng(9);
    Surface* top = Level(t, 0);
    uint8_t* bits = CoreAccess::Bits(top);
    for (uint32_t i = 0; i < CoreAccess::Desc(top).Size; ++i) bits[i] = static_cast<uint8_t>(rng());
    ASSERT_EQ(gfx8::gfx8x_FilterTexture(t, nullptr, 0, gfx8::X_FILTER_BOX), gfx8::OK);
    for (uint32_t level = 1; level < 5; ++level) ExpectBoxOfTheLevelAbove(Level(t, level - 1), Level(t, level));
}

// The mean of each channel of the 2x2 texels above, + 2 and / 4, a side
// of 1 read twice: level by level from the unquantised ARGB of the level
// above; POINT takes the top-left texel.
std::vector<uint32_t> ReferenceLevel(const std::vector<uint32_t>& above, uint32_t sw, uint32_t sh,
                                     uint32_t dw, uint32_t dh, bool point) {
    std::vector<uint32_t> out(static_cast<size_t>(dw) * dh);
    for (uint32_t y = 0; y < dh; ++y)
        for (uint32_t x = 0; x < dw; ++x) {
            // The clamps serve a side of 1, where both coordinates become 0. For an odd side the
            // last column or row is not read: a width of 5 halves to 2, which uses columns 0 to 3
            // and leaves out column 4.
            const uint32_t x0 = std::min(2 * x, sw - 1), y0 = std::min(2 * y, sh - 1);
            const uint32_t x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
            const uint32_t t[4] = {above[y0 * sw + x0], above[y0 * sw + x1], above[y1 * sw + x0],
                                   above[y1 * sw + x1]};
            uint32_t v = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8) {
                // The 2 rounds to nearest with halves going up: 0, 0, 0, 2 gives 4 / 4 = 1, while
                // 0, 0, 0, 1 gives 3 / 4 = 0.
                uint32_t sum = 2;
                for (uint32_t texel : t) sum += texel >> shift & 0xFF;
                v |= sum / 4 << shift;
            }
            out[y * dw + x] = point ? t[0] : v;
        }
    return out;
}

// Here the bytes must match exactly, for 16-bit formats as well, so the order of filtering and
// packing matters as much as the rounding.
TEST_F(Gfx8xSurface, FilteredLevelsAreExactlyTheRoundedMeanForEverySizeAndFormat) {
    Open();
    const gfx8::Format formats[] = {gfx8::FMT_A8R8G8B8, gfx8::FMT_X8R8G8B8, gfx8::FMT_R5G6B5,
                                    gfx8::FMT_X1R5G5B5, gfx8::FMT_A1R5G5B5, gfx8::FMT_A4R4G4B4};
    // Odd sides, a side of 1, runs of texels past the four done at once.
    const struct {
        uint32_t w, h;
    } sizes[] = {{2, 2},  {3, 3},   {1, 9},  {9, 1},  {5, 2},  {2, 5},
                 {17, 3}, {37, 21}, {64, 1}, {1, 64}, {40, 40}};
    std::mt19937 rng(23);
    for (gfx8::Format f : formats)
        for (const auto& size : sizes)
            for (uint32_t filter : {gfx8::X_FILTER_BOX, gfx8::X_FILTER_POINT}) {
                SCOPED_TRACE(testing::Message()
                             << gfx8::fmt_Name(f) << " " << size.w << "x" << size.h << " filter " << filter);
                Texture* t = MakeTexture(size.w, size.h, 0, f);
                ASSERT_NE(t, nullptr);
                // Any bytes at all, the unused bits of X formats too.
                Surface* top = Level(t, 0);
                for (uint32_t i = 0; i < CoreAccess::Desc(top).Size; ++i)
                    CoreAccess::Bits(top)[i] = static_cast<uint8_t>(rng());
                // Level 0 unpacked to ARGB. From here on the reference chain stays at 8 bits a
                // channel and is never read back from the texture.
                std::vector<uint32_t> argb(size.w * size.h);
                for (uint32_t y = 0; y < size.h; ++y)
                    for (uint32_t x = 0; x < size.w; ++x)
                        argb[y * size.w + x] =
                            gfx8::fmt_UnpackArgb(f, CoreAccess::Bits(top) + y * CoreAccess::Pitch(top) +
                                                        x * gfx8::fmt_Info(f)->bytes);
                ASSERT_EQ(gfx8::gfx8x_FilterTexture(t, nullptr, 0, filter), gfx8::OK);
                uint32_t w = size.w, h = size.h;
                for (uint32_t level = 1; level < t->GetLevelCount(); ++level) {
                    Surface* s = Level(t, level);
                    const gfx8::SurfaceDesc& d = CoreAccess::Desc(s);
                    // argb is replaced before it is packed, so the next level is filtered from
                    // unpacked values. Filtering from the packed texels of a 4, 5 or 6 bit channel
                    // would add its rounding error at each level and give other bytes.
                    argb = ReferenceLevel(argb, w, h, d.Width, d.Height, filter == gfx8::X_FILTER_POINT);
                    w = d.Width;
                    h = d.Height;
                    // The reference rows are packed one after another, so the comparison relies on
                    // the level having no gap between its rows.
                    std::vector<uint8_t> want(d.Size);
                    for (uint32_t i = 0; i < w * h; ++i)
                        gfx8::fmt_PackArgb(f, argb[i], want.data() + i * gfx8::fmt_Info(f)->bytes);
                    EXPECT_EQ(Shadow(s), want) << "level " << level;
                }
            }
}

TEST_F(Gfx8xSurface, ATextureFromMemoryHasTheLevelsOfALoadThenAFilter) {
    Open();
    std::mt19937 rng(31);
    const struct { uint32_t w, h; } sizes[] = {{1, 1}, {2, 2}, {3, 5}, {1, 7}, {7, 1}, {9, 4}, {33, 17}};
    for (gfx8::Format f : {gfx8::FMT_A8R8G8B8, gfx8::FMT_X8R8G8B8, gfx8::FMT_R5G6B5})
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << gfx8::fmt_Name(f) << " " << size.w << "x" << size.h);
            // For a width of 3 the pitch is 20 bytes, of which 12 are texels. The gap holds random
            // bytes too, so reading it as texels would show.
            const uint32_t pitch = size.w * 4 + 8;  // rows with a gap after each
            std::vector<uint8_t> image(pitch * size.h);
            for (uint8_t& b : image) b = static_cast<uint8_t>(rng());
            Texture* made = nullptr;
            ASSERT_EQ(
                gfx8::gfx8x_CreateTextureFromMemory(dev, image.data(), gfx8::FMT_A8R8G8B8, pitch, nullptr,
                                                    size.w, size.h, 0, 0, f, gfx8::POOL_MANAGED, &made),
                gfx8::OK);
            // Handed to the fixture, which releases it with those from MakeTexture.
            textures.push_back(made);
            Texture* t = MakeTexture(size.w, size.h, 0, f);
            const Rect whole{0, 0, static_cast<int32_t>(size.w), static_cast<int32_t>(size.h)};
            ASSERT_EQ(gfx8::gfx8x_LoadSurfaceFromMemory(Level(t, 0), nullptr, nullptr, image.data(),
                                                        gfx8::FMT_A8R8G8B8, pitch, nullptr, &whole,
                                                        gfx8::X_FILTER_NONE, 0),
                      gfx8::OK);
            // A 1x1 texture has only its level 0, so there is nothing to filter.
            if (t->GetLevelCount() > 1) {
                ASSERT_EQ(gfx8::gfx8x_FilterTexture(t, nullptr, 0, gfx8::X_FILTER_BOX), gfx8::OK);
            }
            ASSERT_EQ(made->GetLevelCount(), t->GetLevelCount());
            for (uint32_t level = 0; level < t->GetLevelCount(); ++level)
                EXPECT_EQ(Shadow(Level(made, level)), Shadow(Level(t, level))) << "level " << level;
        }
    // A pitch short of a row, or no image: nothing is made.
    std::vector<uint8_t> image(64 * 4);
    // Each round has one thing wrong. A row of 8 texels needs 32 bytes, so the real image comes
    // with a pitch of 28, and the null image with a correct 32.
    for (const void* src : {static_cast<const void*>(image.data()), static_cast<const void*>(nullptr)}) {
        // Any non-null value serves; the call must replace it with null when it fails. It is not
        // dereferenced.
        Texture* made = reinterpret_cast<Texture*>(&image);
        EXPECT_EQ(gfx8::gfx8x_CreateTextureFromMemory(dev, src, gfx8::FMT_A8R8G8B8, src ? 28 : 32, nullptr, 8,
                                                      8, 0, 0, gfx8::FMT_A8R8G8B8, gfx8::POOL_MANAGED, &made),
                  gfx8::ERR_INVALIDCALL);
        EXPECT_EQ(made, nullptr);
    }
}

// Rows put in any order make the texture the whole image makes: pairs
// that come one after the other are reduced as they come (top down and
// bottom up), any others from level 0 at the end.
TEST_F(Gfx8xSurface, ATextureFromRowsInAnyOrderIsTheTextureFromTheWholeImage) {
    Open();
    std::mt19937 rng(37);
    const struct {
        uint32_t w, h, levels;
    } sizes[] = {{1, 1, 0}, {2, 2, 0},   {3, 5, 0},   {1, 7, 0},  {7, 1, 0},
                 {9, 4, 0}, {33, 17, 0}, {16, 16, 1}, {64, 32, 3}};
    enum class Order { TopDown, BottomUp, Shuffled };
    for (gfx8::Format f : {gfx8::FMT_A8R8G8B8, gfx8::FMT_X8R8G8B8, gfx8::FMT_R5G6B5})
        for (const auto& size : sizes)
            for (Order order : {Order::TopDown, Order::BottomUp, Order::Shuffled}) {
                SCOPED_TRACE(testing::Message()
                             << gfx8::fmt_Name(f) << " " << size.w << "x" << size.h << " " << size.levels
                             << " levels, order " << static_cast<int>(order));
                std::vector<uint32_t> image(size.w * size.h);
                for (uint32_t& texel : image) texel = static_cast<uint32_t>(rng());
                Texture* whole = nullptr;
                ASSERT_EQ(gfx8::gfx8x_CreateTextureFromMemory(dev, image.data(), gfx8::FMT_A8R8G8B8,
                                                              size.w * 4, nullptr, size.w, size.h,
                                                              size.levels, 0, f, gfx8::POOL_MANAGED, &whole),
                          gfx8::OK);
                textures.push_back(whole);
                // The order in which rows are put: ys[i] is the image row of the i-th call, so a
                // height of 3 gives 2, 1, 0 from the bottom up.
                std::vector<uint32_t> ys(size.h);
                for (uint32_t y = 0; y < size.h; ++y) ys[y] = order == Order::BottomUp ? size.h - 1 - y : y;
                if (order == Order::Shuffled) std::shuffle(ys.begin(), ys.end(), rng);
                // Carries the state between the three calls: begin once, put each row once, then
                // end, which hands over the texture.
                gfx8::TextureRows rows;
                ASSERT_EQ(gfx8::gfx8x_BeginTextureRows(dev, size.w, size.h, size.levels, 0, f,
                                                       gfx8::POOL_MANAGED, &rows),
                          gfx8::OK);
                // Each row from a buffer of its own, readable only until the next is put.
                std::vector<uint32_t> row[2] = {std::vector<uint32_t>(size.w), std::vector<uint32_t>(size.w)};
                for (uint32_t i = 0; i < size.h; ++i) {
                    std::vector<uint32_t>& buffer = row[i % 2];
                    std::copy_n(image.begin() + ys[i] * size.w, size.w, buffer.begin());
                    gfx8::gfx8x_PutTextureRow(&rows, ys[i], buffer.data());
                    // Spoils the buffer of the row before the one just put. The code under test
                    // may look at the previous row while it takes the next, but if it kept the
                    // pointer any longer, 0xDEADBEEF would end up in the texture.
                    std::fill(row[(i + 1) % 2].begin(), row[(i + 1) % 2].end(), 0xDEADBEEFu);
                }
                Texture* made = nullptr;
                ASSERT_EQ(gfx8::gfx8x_EndTextureRows(&rows, &made), gfx8::OK);
                ASSERT_NE(made, nullptr);
                textures.push_back(made);
                ASSERT_EQ(made->GetLevelCount(), whole->GetLevelCount());
                for (uint32_t level = 0; level < made->GetLevelCount(); ++level)
                    EXPECT_EQ(Shadow(Level(made, level)), Shadow(Level(whole, level))) << "level " << level;
            }
    // A texture the device refuses: rows are taken and nothing is made.
    gfx8::TextureRows rows;
    // 0x10000 is 65536 texels wide, which the device must turn down.
    EXPECT_NE(
        gfx8::gfx8x_BeginTextureRows(dev, 0x10000, 4, 0, 0, gfx8::FMT_A8R8G8B8, gfx8::POOL_MANAGED, &rows),
        gfx8::OK);
    // A single texel stands in for a row of 65536, so after a failed begin the put must not read
    // through its pointer.
    const uint32_t texel = 0;
    gfx8::gfx8x_PutTextureRow(&rows, 0, &texel);
    Texture* made = reinterpret_cast<Texture*>(&rows);
    EXPECT_NE(gfx8::gfx8x_EndTextureRows(&rows, &made), gfx8::OK);
    EXPECT_EQ(made, nullptr);
}

TEST_F(Gfx8xSurface, FilterTextureEncodesTheLevelsOfADxtTexture) {
    Open();
    // A colour and alpha that DXT5 holds exactly, so every level decodes to it.
    const uint32_t colour = 0x80FF0000u;
    std::vector<uint32_t> image(16 * 16, colour);
    Texture* t = MakeTexture(16, 16, 0, gfx8::FMT_DXT5);
    const Rect whole{0, 0, 16, 16};
    ASSERT_EQ(gfx8::gfx8x_LoadSurfaceFromMemory(Level(t, 0), nullptr, nullptr, image.data(), gfx8::FMT_A8R8G8B8,
                                                64, nullptr, &whole, gfx8::X_FILTER_NONE, 0),
              gfx8::OK);
    // X_DEFAULT as the source level has to act as level 0, because the levels from 1 on are
    // checked.
    ASSERT_EQ(gfx8::gfx8x_FilterTexture(t, nullptr, gfx8::X_DEFAULT, gfx8::X_DEFAULT), gfx8::OK);
    for (uint32_t level = 1; level < t->GetLevelCount(); ++level) {
        uint32_t texels[16];
        // Looks at the first block of each level. A level smaller than 4x4 still takes a whole
        // block, and the texels beyond its edge are expected to hold the colour too.
        gfx8::dxt_DecodeBlock(gfx8::FMT_DXT5, CoreAccess::Bits(Level(t, level)), texels);
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(texels[i], colour) << "level " << level << " texel " << i;
    }
}

TEST_F(Gfx8xSurface, BadArgumentsFailAndWriteNothing) {
    Open();
    Surface* dest = Level(MakeTexture(8, 8, 1, gfx8::FMT_A8R8G8B8), 0);
    Surface* dxt = Level(MakeTexture(8, 8, 1, gfx8::FMT_DXT1), 0);
    Surface* other = Level(MakeTexture(4, 4, 1, gfx8::FMT_A8R8G8B8), 0);
    std::vector<uint32_t> image(16 * 16, 0xFFFFFFFFu);
    // r4 and r8 fit the surfaces. outside is 8x8 but reaches 12 on an 8-texel surface, negative is
    // 4x4 but begins at -1, and offBlocks is 4x4 but begins at 2, between the 4-texel blocks of
    // DXT1.
    const Rect r4{0, 0, 4, 4}, r8{0, 0, 8, 8}, outside{4, 4, 12, 12}, negative{-1, 0, 3, 4},
        offBlocks{2, 0, 6, 4};
    struct Case {
        const char* name;
        Surface* dest;
        const Rect* destRect;
        const void* src;
        gfx8::Format format;
        uint32_t pitch;
        bool palette;
        Rect srcRect;
        uint32_t filter;
    };
    // The sizes and pitches are chosen to single out the named fault. The huge rectangle is 8x8,
    // as the target is, and its corners still fit in 32 signed bits, so only arithmetic on them
    // can overflow. In the wrapping case the right edge times 4 bytes is 0x100000000, which is 0
    // in 32 bits and would pass against a pitch of 4. The empty rectangle has its left side equal
    // to its right.
    const Case cases[] = {
        {"null dest", nullptr, nullptr, image.data(), gfx8::FMT_A8R8G8B8, 32, false, r8, 1},
        {"null source", dest, nullptr, nullptr, gfx8::FMT_A8R8G8B8, 32, false, r8, 1},
        {"sizes differ", dest, nullptr, image.data(), gfx8::FMT_A8R8G8B8, 64, false, {0, 0, 9, 8}, 1},
        {"dest rect outside", dest, &outside, image.data(), gfx8::FMT_A8R8G8B8, 64, false, r8, 1},
        {"dest rect negative", dest, &negative, image.data(), gfx8::FMT_A8R8G8B8, 64, false, r4, 1},
        {"empty source rect", dest, nullptr, image.data(), gfx8::FMT_A8R8G8B8, 64, false, {3, 0, 3, 8}, 1},
        {"huge source rect", dest, nullptr, image.data(), gfx8::FMT_A8R8G8B8, 0xFFFFFFFFu, false,
         {0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF8, 0x7FFFFFF8}, 1},
        {"pitch too small", dest, nullptr, image.data(), gfx8::FMT_A8R8G8B8, 28, false, r8, 1},
        {"pitch wraps in 32 bits", dest, nullptr, image.data(), gfx8::FMT_A8R8G8B8, 4, false,
         {0x40000000 - 8, 0, 0x40000000, 8}, 1},
        {"P8 without palette", dest, nullptr, image.data(), gfx8::FMT_P8, 8, false, r8, 1},
        {"unknown source format", dest, nullptr, image.data(), 12345, 64, false, r8, 1},
        {"unknown filter", dest, nullptr, image.data(), gfx8::FMT_A8R8G8B8, 32, false, r8, 0},
        {"dxt rect off the blocks", dxt, &offBlocks, image.data(), gfx8::FMT_A8R8G8B8, 64, false, r4, 1},
    };
    gfx8::PaletteEntry palette[256] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the call, so that a partial write is noticed as well as a wrong result
        // code. The null destination has no bytes to compare.
        const std::vector<uint8_t> before = c.dest ? Shadow(c.dest) : std::vector<uint8_t>{};
        EXPECT_EQ(gfx8::gfx8x_LoadSurfaceFromMemory(c.dest, nullptr, c.destRect, c.src, c.format, c.pitch,
                                                    c.palette ? palette : nullptr, &c.srcRect, c.filter, 0),
                  gfx8::ERR_INVALIDCALL);
        if (c.dest) {
            EXPECT_EQ(Shadow(c.dest), before);
        }
    }
    // Unlike a surface, plain memory has no size of its own, so leaving out the source rectangle
    // is an error.
    EXPECT_EQ(gfx8::gfx8x_LoadSurfaceFromMemory(dest, nullptr, nullptr, image.data(), gfx8::FMT_A8R8G8B8, 32,
                                                nullptr, nullptr, 1, 0),
              gfx8::ERR_INVALIDCALL);

    // Surface to surface: sizes differ, the same surface, a locked one.
    EXPECT_EQ(gfx8::gfx8x_LoadSurfaceFromSurface(dest, nullptr, nullptr, other, nullptr, nullptr, 1, 0),
              gfx8::ERR_INVALIDCALL);
    // Source and destination must not be the same surface.
    EXPECT_EQ(gfx8::gfx8x_LoadSurfaceFromSurface(dest, nullptr, nullptr, dest, nullptr, nullptr, 1, 0),
              gfx8::ERR_INVALIDCALL);
    EXPECT_EQ(gfx8::gfx8x_LoadSurfaceFromSurface(dest, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0),
              gfx8::ERR_INVALIDCALL);
    EXPECT_EQ(gfx8::gfx8x_LoadSurfaceFromSurface(other, nullptr, nullptr, dest, nullptr, &outside, 1, 0),
              gfx8::ERR_INVALIDCALL);
    gfx8::LockedRect locked;
    // The copy below has matching 4x4 sizes, so the lock on its destination is what must make it
    // fail.
    ASSERT_EQ(other->LockRect(&locked, nullptr, 0), gfx8::OK);
    EXPECT_EQ(gfx8::gfx8x_LoadSurfaceFromSurface(other, nullptr, nullptr, dest, nullptr, &r4, 1, 0),
              gfx8::ERR_INVALIDCALL);
    other->UnlockRect();

    // Filtering: no texture, a level past the chain, a filter that is none.
    Texture* t = MakeTexture(8, 8, 0, gfx8::FMT_A8R8G8B8);
    EXPECT_EQ(gfx8::gfx8x_FilterTexture(nullptr, nullptr, 0, gfx8::X_FILTER_BOX), gfx8::ERR_INVALIDCALL);
    // An 8x8 chain has levels 0 to 3, so 4 is the first one past the end. Level 3 is accepted as a
    // source further down, although no level follows it.
    EXPECT_EQ(gfx8::gfx8x_FilterTexture(t, nullptr, 4, gfx8::X_FILTER_BOX), gfx8::ERR_INVALIDCALL);
    EXPECT_EQ(gfx8::gfx8x_FilterTexture(t, nullptr, 0, gfx8::X_FILTER_NONE), gfx8::ERR_INVALIDCALL);
    EXPECT_EQ(gfx8::gfx8x_FilterTexture(t, nullptr, 3, gfx8::X_FILTER_BOX), gfx8::OK);  // the last level: nothing to do
}

}  // namespace

// Present's three ways (a fill for a back buffer of one colour, a copy
// under the identity ramp, else the pass through the ramp) show the same
// pixels, and a frame of one colour stops being one with the first other
// thing that changes it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testkit/gfx8test.h"

using namespace gfx8;
using gfx8test::Image;
using gfx8test::Scene;

namespace {

using gfx8test::kGreen;
using gfx8test::kRed;

GammaRamp IdentityRamp() {
    GammaRamp r{};
    for (int i = 0; i < 256; ++i) r.red[i] = r.green[i] = r.blue[i] = static_cast<uint16_t>(i * 257);
    return r;
}

// What the graphics layer sets for the game's default gamma of 0.8.
GammaRamp GameRamp() {
    GammaRamp r{};
    for (int i = 0; i < 256; ++i)
        r.red[i] = r.green[i] = r.blue[i] = static_cast<uint16_t>(std::pow(i / 255.0, 0.8) * 65535.0);
    return r;
}

// Entries just either side of half a level, and scattered ones.
GammaRamp AwkwardRamp() {
    GammaRamp r{};
    uint32_t seed = 7;
    for (int i = 0; i < 256; ++i) {
        r.red[i] = static_cast<uint16_t>(i * 257 / 2);
        r.green[i] = static_cast<uint16_t>((255 - i) * 257 + (i & 1 ? 128 : -128) * (i > 0 && i < 255));
        r.blue[i] = static_cast<uint16_t>((seed = seed * 1664525u + 1013904223u) >> 16);
    }
    return r;
}

// Level i of every channel, with an alpha a copy must not show.
uint32_t Level(uint32_t i) { return (i ^ 0x5A) << 24 | i << 16 | (255 - i) << 8 | ((i * 37 + 11) & 255); }

Image Front(Scene& s) {
    Image img;
    EXPECT_TRUE(gfx8test::Gl()->ReadFront(s.dev, &img.argb, &img.width, &img.height));
    return img;
}

struct PresentCase {
    const char* name;
    Format backBuffer;
    GammaRamp (*ramp)();
    bool identity;
    bool eightBit;  // stored as it is sampled: one colour fills, the identity ramp copies
};

const PresentCase kCases[] = {
    {"X8R8G8B8, identity", FMT_X8R8G8B8, IdentityRamp, true, true},
    {"A8R8G8B8, identity", FMT_A8R8G8B8, IdentityRamp, true, true},
    {"X8R8G8B8, the game's gamma", FMT_X8R8G8B8, GameRamp, false, true},
    {"A8R8G8B8, awkward ramp", FMT_A8R8G8B8, AwkwardRamp, false, true},
    {"R5G6B5, identity", FMT_R5G6B5, IdentityRamp, true, false},
    {"R5G6B5, the game's gamma", FMT_R5G6B5, GameRamp, false, false},
};

TEST(GlPresent, EveryWayShowsTheSamePixels) {
    gl::GlExecutor* gl = gfx8test::Gl();
    ASSERT_NE(gl, nullptr);
    for (const PresentCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Scene s(16, 16, c.backBuffer, FMT_D24S8, c.backBuffer == FMT_A8R8G8B8);
        ASSERT_TRUE(s.Ok());
        const GammaRamp ramp = c.ramp();
        s.dev->SetGammaRamp(0, &ramp);
        // Every level of every channel once, one pixel each.
        for (uint32_t i = 0; i < 256; ++i) {
            const ClearRect r{static_cast<int32_t>(i % 16), static_cast<int32_t>(i / 16),
                              static_cast<int32_t>(i % 16 + 1), static_cast<int32_t>(i / 16 + 1)};
            ASSERT_EQ(s.dev->Clear(1, &r, CLEAR_TARGET, Level(i), 1, 0), OK);
        }
        gl::PresentStats before = gl->Presents();
        ASSERT_EQ(s.dev->Present(nullptr, nullptr, nullptr, nullptr), OK);
        const Image levels = Front(s);
        ASSERT_EQ(levels.argb.size(), 256u);
        gl::PresentStats after = gl->Presents();
        const bool copied = c.identity && c.eightBit;
        EXPECT_EQ(after.copied - before.copied, copied ? 1u : 0u);
        EXPECT_EQ(after.mapped - before.mapped, copied ? 0u : 1u);
        EXPECT_EQ(after.filled, before.filled);
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t shown = levels.At(i % 16, i / 16);
            EXPECT_EQ(shown >> 24, 0xFFu) << "level " << i;
            if (copied) {
                EXPECT_EQ(shown, Level(i) | 0xFF000000u) << "level " << i;
            }
        }
        // A frame of one level everywhere shows as that level did above.
        // (A 16-bit target is left out of the comparison: the rasteriser
        // rounds a rectangle's clear colour to it otherwise than a whole
        // clear's.)
        before = gl->Presents();
        uint32_t wrong = 0, firstWrong = 256;
        for (uint32_t i = 0; i < 256; ++i) {
            s.Clear(Level(i));
            ASSERT_EQ(s.dev->Present(nullptr, nullptr, nullptr, nullptr), OK);
            const Image one = Front(s);
            for (uint32_t p : one.argb)
                if (c.eightBit && p != levels.At(i % 16, i / 16)) {
                    ++wrong;
                    if (firstWrong == 256) firstWrong = i;
                }
        }
        EXPECT_EQ(wrong, 0u) << "first at level " << firstWrong;
        after = gl->Presents();
        EXPECT_EQ(after.filled - before.filled, c.eightBit ? 256u : 0u);
        EXPECT_EQ(after.mapped - before.mapped, c.eightBit ? 0u : 256u);
    }
}

// Red everywhere, then one of these changes the top left corner to green.
struct Touch {
    const char* name;
    void (*run)(Scene& s);
    bool changes;
};

const Touch kTouches[] = {
    {"a draw",
     [](Scene& s) {
         s.FlatColor();
         s.Quad(0, 0, 4, 4, kGreen);
     },
     true},
    {"a clear of a rectangle",
     [](Scene& s) {
         const ClearRect r{0, 0, 4, 4};
         s.dev->Clear(1, &r, CLEAR_TARGET, kGreen, 1, 0);
     },
     true},
    {"a copy into the back buffer",
     [](Scene& s) {
         Surface* image = nullptr;
         Surface* back = nullptr;
         ASSERT_EQ(s.dev->CreateImageSurface(4, 4, FMT_X8R8G8B8, &image), OK);
         LockedRect lr{};
         ASSERT_EQ(image->LockRect(&lr, nullptr, 0), OK);
         for (uint32_t y = 0; y < 4; ++y)
             for (uint32_t x = 0; x < 4; ++x)
                 reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = kGreen;
         image->UnlockRect();
         ASSERT_EQ(s.dev->GetBackBuffer(0, BACKBUFFER_TYPE_MONO, &back), OK);
         EXPECT_EQ(s.dev->CopyRects(image, nullptr, 0, back, nullptr), OK);
         back->Release();
         image->Release();
     },
     true},
    {"a clear of the depth buffer only",
     [](Scene& s) { s.dev->Clear(0, nullptr, CLEAR_ZBUFFER | CLEAR_STENCIL, kGreen, 0.5f, 3); }, false},
};

TEST(GlPresent, AFrameOfOneColourEndsWithWhateverChangesIt) {
    gl::GlExecutor* gl = gfx8test::Gl();
    ASSERT_NE(gl, nullptr);
    for (const Touch& t : kTouches) {
        SCOPED_TRACE(t.name);
        Scene s(16, 16);
        ASSERT_TRUE(s.Ok());
        s.Clear(kRed);
        t.run(s);
        const gl::PresentStats before = gl->Presents();
        ASSERT_EQ(s.dev->Present(nullptr, nullptr, nullptr, nullptr), OK);
        const Image img = Front(s);
        EXPECT_PIXEL(img, 1, 1, t.changes ? kGreen : kRed, 0);
        EXPECT_PIXEL(img, 10, 10, kRed, 0);
        EXPECT_EQ(gl->Presents().filled - before.filled, t.changes ? 0u : 1u);
    }
}

}  // namespace

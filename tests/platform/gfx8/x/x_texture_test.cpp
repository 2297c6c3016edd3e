/*
 * Checks what gfx8x_CreateTexture makes of its arguments. Each accepted request is created on the
 * fixture's device and read back through the texture's own level count and level 0 description, so
 * the expectations rest on what was made and not on what was asked. Refused requests are checked
 * by the returned code and, where one is passed, by the out pointer, which must be null
 * afterwards. Open() has to run first in each test, since the device is used right after it.
 */
#include <gtest/gtest.h>

#include "../gfx8_fixture.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

using gfx8::Texture;

class Gfx8xTexture : public gfx8test::Gfx8Test {};

TEST_F(Gfx8xTexture, CreateTextureFillsTheChainKeepsTheSizeAndFallsBackToA8R8G8B8) {
    Open();
    struct Case {
        uint32_t w, h, levels, usage;
        gfx8::Format format;
        uint32_t pool;
        uint32_t wantW, wantH, wantLevels;
        gfx8::Format wantFormat;
    };
    // Zero levels, or more than the size allows, give the full chain down to 1x1, counted on the
    // longer side: 100x30 goes 100, 50, 25, 12, 6, 3, 1, which is 7. X_DEFAULT by 0 becomes
    // 256x256.
    const Case cases[] = {
        {64, 64, 0, 0, gfx8::FMT_DXT1, gfx8::POOL_MANAGED, 64, 64, 7, gfx8::FMT_DXT1},
        {100, 30, 0, 0, gfx8::FMT_R5G6B5, gfx8::POOL_MANAGED, 100, 30, 7, gfx8::FMT_R5G6B5},
        {64, 16, 99, 0, gfx8::FMT_A8R8G8B8, gfx8::POOL_SYSTEMMEM, 64, 16, 7, gfx8::FMT_A8R8G8B8},
        {64, 16, 3, 0, gfx8::FMT_X8R8G8B8, gfx8::POOL_DEFAULT, 64, 16, 3, gfx8::FMT_X8R8G8B8},
        {32, 32, 1, 0, gfx8::FMT_V8U8, gfx8::POOL_MANAGED, 32, 32, 1, gfx8::FMT_A8R8G8B8},
        {32, 32, 1, 0, gfx8::FMT_UNKNOWN, gfx8::POOL_MANAGED, 32, 32, 1, gfx8::FMT_A8R8G8B8},
        // A render target takes only the render-target formats.
        {32, 32, 1, gfx8::USAGE_RENDERTARGET, gfx8::FMT_DXT5, gfx8::POOL_DEFAULT, 32, 32, 1, gfx8::FMT_A8R8G8B8},
        {gfx8::X_DEFAULT, 0, 1, 0, gfx8::FMT_A8R8G8B8, gfx8::POOL_MANAGED, 256, 256, 1, gfx8::FMT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " levels " << c.levels << " format " << c.format);
        Texture* t = nullptr;
        ASSERT_EQ(gfx8::gfx8x_CreateTexture(dev, c.w, c.h, c.levels, c.usage, c.format, c.pool, &t), gfx8::OK);
        EXPECT_EQ(t->GetLevelCount(), c.wantLevels);
        gfx8::SurfaceDesc d{};
        ASSERT_EQ(t->GetLevelDesc(0, &d), gfx8::OK);
        EXPECT_EQ(d.Width, c.wantW);
        EXPECT_EQ(d.Height, c.wantH);
        EXPECT_EQ(d.Format, c.wantFormat);
        EXPECT_EQ(d.Pool, c.pool);
        EXPECT_EQ(d.Usage, c.usage);
        t->Release();
    }
}

TEST_F(Gfx8xTexture, CreateTextureRefusesBadArgumentsWithoutATexture) {
    Open();
    // A non-null start value shows that the call itself clears the pointer, even when the device
    // is null.
    Texture* t = reinterpret_cast<Texture*>(0x1);
    EXPECT_EQ(gfx8::gfx8x_CreateTexture(nullptr, 8, 8, 1, 0, gfx8::FMT_A8R8G8B8, gfx8::POOL_MANAGED, &t),
              gfx8::ERR_INVALIDCALL);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(gfx8::gfx8x_CreateTexture(dev, 8, 8, 1, 0, gfx8::FMT_A8R8G8B8, gfx8::POOL_MANAGED, nullptr),
              gfx8::ERR_INVALIDCALL);
    // Above the device's limit in a video pool, and a pool that is none.
    EXPECT_TRUE(gfx8::Failed(
        gfx8::gfx8x_CreateTexture(dev, 4096, 16, 1, 0, gfx8::FMT_A8R8G8B8, gfx8::POOL_MANAGED, &t)));
    EXPECT_EQ(t, nullptr);
    EXPECT_TRUE(gfx8::Failed(gfx8::gfx8x_CreateTexture(dev, 8, 8, 1, 0, gfx8::FMT_A8R8G8B8, 7, &t)));
    EXPECT_EQ(t, nullptr);
}

}  // namespace

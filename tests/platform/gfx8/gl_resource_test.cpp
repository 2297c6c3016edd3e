// Resources and draws through GL: texture formats (DXT among them) as
// sampled, samplers from the stage state, render targets drawn and then
// sampled or locked, clears confined to the viewport and rectangles, every
// draw form with buffers and from memory, raster state, and Present with
// the gamma ramp.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/gfx8x.h"
#include "platform/gfx8/x/image_file.h"
#include "testkit/ffref.h"
#include "testkit/gfx8test.h"

using namespace gfx8;
using gfx8test::Image;
using gfx8test::Scene;
using gfx8test::TLVertex;

namespace {

using gfx8test::kBlack;
using gfx8test::kBlue;
using gfx8test::kGreen;
using gfx8test::kRed;

// 8x8 texels, distinct within each 4x4 block and with alpha steps.
std::vector<uint32_t> Pattern() {
    // Each channel of a texel stays within its own byte: alpha runs 16 to 240, red and green 0 to
    // 252, blue is 0 or 255 in a checkerboard. The texel at (7, 7) is 0xF0FCFC00.
    std::vector<uint32_t> t(64);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            t[y * 8 + x] = (x * 32 + 16) << 24 | (x * 36) << 16 | (y * 36) << 8 | ((x + y) & 1) * 255;
    return t;
}

// The texels a format keeps of the pattern, as its own codec decodes them.
std::vector<uint32_t> AsStored(Format f, const std::vector<uint32_t>& argb, uint32_t w, uint32_t h) {
    // Encodes the texels into the format and decodes them again, so the expected values already
    // carry the rounding or block compression loss and can be compared exactly. The input must
    // hold w * h texels, packed at w * 4 bytes a row.
    std::vector<uint8_t> stored(fmt_LevelSize(f, w, h));
    std::vector<uint32_t> back(argb.size());
    fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(argb.data()), w * 4, f, stored.data(),
                    fmt_Pitch(f, w), w, h);
    fmt_ConvertRect(f, stored.data(), fmt_Pitch(f, w), FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(back.data()),
                    w * 4, w, h);
    return back;
}

// Draws a texture texel for pixel onto an A8R8G8B8 target and returns it.
Image SampleOnto(Scene& s, BaseTexture* t, uint32_t w, uint32_t h) {
    // The texture stays the caller's to release; the target made here is released before
    // returning, so the picture has to be copied out first.
    Surface* target = nullptr;
    EXPECT_EQ(s.dev->CreateRenderTarget(w, h, FMT_A8R8G8B8, 0, 1, &target), OK);
    s.dev->SetRenderTarget(target, nullptr);
    s.dev->Clear(0, nullptr, CLEAR_TARGET, 0, 1, 0);
    s.TextureOnly(t);
    // Pixel centres lie on whole coordinates, so the half-pixel shift puts texel centres under
    // them. Across 8 pixels, pixel 3 gets u = (3 + 0.5) / 8 = 0.4375, the middle of texel 3.
    // Without the shift samples would fall on texel borders.
    s.Quad(-0.5f, -0.5f, static_cast<float>(w) - 0.5f, static_cast<float>(h) - 0.5f, 0xFFFFFFFF);
    Image img = s.Snapshot(target);
    s.dev->SetRenderTarget(nullptr, nullptr);
    s.dev->SetTexture(0, nullptr);
    target->Release();
    return img;
}

TEST(GlResources, TextureFormatsSampleAsTheirCodecsStoreThem) {
    const Format formats[] = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R5G6B5, FMT_A4R4G4B4,
                              FMT_A1R5G5B5, FMT_X1R5G5B5, FMT_L8,     FMT_A8,
                              FMT_DXT1,     FMT_DXT3,     FMT_DXT5};
    const std::vector<uint32_t> pattern = Pattern();
    for (Format f : formats) {
        // A fresh scene for each format keeps sampler and stage state from carrying over to the
        // next one.
        Scene s(8, 8);
        ASSERT_TRUE(s.Ok());
        Texture* t = s.MakeTexture(8, 8, f, pattern);
        ASSERT_NE(t, nullptr) << fmt_Name(f);
        std::vector<uint32_t> want = AsStored(f, pattern, 8, 8);
        // A8 samples no colour; the rest without alpha sample it as 1.
        for (uint32_t& w : want) {
            // The decoded alpha is kept and the colour set to black, whatever colour the codec
            // fills in for a format that stores none.
            if (f == FMT_A8) w &= 0xFF000000u;
        }
        // Expected and drawn texels are compared with no tolerance, so the sampled result has to
        // agree with the codec to the last bit, block formats included.
        const Image img = SampleOnto(s, t, 8, 8);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) EXPECT_PIXEL(img, x, y, want[y * 8 + x], 0) << fmt_Name(f);
        t->Release();
    }
}

// The DDS fixtures loaded through the helper layer, kept as stored, sample
// as the core decodes the file's top level.
TEST(GlResources, TexturesLoadedFromDdsFilesSampleAsTheFileHoldsThem) {
    for (const char* name : {"a8r8g8b8.dds", "dxt1.dds", "dxt3.dds", "dxt5.dds", "dxt1_one_level.dds"}) {
        // Binary mode keeps the bytes as they are on platforms that translate line ends.
        std::ifstream in(std::string(KESTREL_DDS_FIXTURES) + "/" + name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        // A fixture that cannot be opened yields an empty vector, so a wrong fixture directory
        // fails here by name and not later in the parser.
        ASSERT_FALSE(bytes.empty()) << name;
        ImageFile file;
        ASSERT_EQ(imgfile_Read(bytes.data(), bytes.size(), 8192, &file), OK) << name;
        const uint32_t w = file.width, h = file.height;
        std::vector<uint32_t> want(w * h);
        // The expected picture comes straight from the top level of the file, decoded by the core.
        // It bypasses the texture loader, which makes it an independent check of the path below.
        ASSERT_TRUE(fmt_ConvertRect(file.format, file.level[0].bits, file.level[0].pitch, FMT_A8R8G8B8,
                                    reinterpret_cast<uint8_t*>(want.data()), w * 4, w, h))
            << name;
        Scene s(w, h);
        ASSERT_TRUE(s.Ok());
        Texture* t = nullptr;
        ImageInfo info{};
        // FMT_UNKNOWN takes the format from the file, so the data is not converted on its way into
        // the texture.
        ASSERT_EQ(gfx8x_CreateTextureFromFileInMemoryEx(
                      s.dev, bytes.data(), static_cast<uint32_t>(bytes.size()), X_DEFAULT, X_DEFAULT,
                      X_DEFAULT, 0, FMT_UNKNOWN, POOL_MANAGED, X_DEFAULT, X_DEFAULT, 0, &info, nullptr, &t),
                  OK)
            << name;
        // A loader that rescaled the image would make the texel for pixel comparison meaningless.
        EXPECT_EQ(info.Width, w) << name;
        const Image img = SampleOnto(s, t, w, h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) EXPECT_PIXEL(img, x, y, want[y * w + x], 0) << name;
        t->Release();
    }
}

// Fills a DXT5 mip chain with one colour a level, reads single levels back through the mip filter
// and MAXMIPLEVEL, then rewrites one block of level 0. The colour that comes out tells which level
// was sampled.
TEST(GlResources, DxtLevelsBelowOneBlockAndPartialUploads) {
    Scene s(8, 8);
    ASSERT_TRUE(s.Ok());
    Texture* t = nullptr;
    // A level count of 0 asks for the full chain: sides 8, 4, 2 and 1, hence the four levels
    // checked next.
    ASSERT_EQ(s.dev->CreateTexture(8, 8, 0, 0, FMT_DXT5, POOL_MANAGED, &t), OK);
    ASSERT_EQ(t->GetLevelCount(), 4u);
    // Every level a solid colour of its own, level 0 then rewritten in one
    // block only, after it has been drawn once.
    const uint32_t colors[4] = {0xFF8080FF, 0x80FF8040, 0xFF00FF80, 0x4080FF00};
    for (uint32_t level = 0; level < 4; ++level) {
        // Levels 2 and 3 have sides of 2 and 1, smaller than a 4x4 block, yet still take one whole
        // block of storage.
        const uint32_t side = 8 >> level;
        std::vector<uint32_t> px(side * side, colors[level]);
        LockedRect lr{};
        ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), OK);
        // The destination pitch is the one the lock returned, which for a block format is the
        // distance between rows of blocks, not rows of texels.
        fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(px.data()), side * 4, FMT_DXT5,
                        static_cast<uint8_t*>(lr.pBits), static_cast<uint32_t>(lr.Pitch), side, side);
        t->UnlockRect(level);
    }
    // A 1x1 target samples the smallest level with a point mip filter.
    Surface* tiny = nullptr;
    ASSERT_EQ(s.dev->CreateRenderTarget(1, 1, FMT_A8R8G8B8, 0, 1, &tiny), OK);
    s.dev->SetRenderTarget(tiny, nullptr);
    s.TextureOnly(t);
    // With mip filtering off the draw would stay on the largest level. Here one pixel spans 8
    // texels, and log2(8) = 3 selects level 3.
    s.dev->SetTextureStageState(0, TSS_MIPFILTER, TEXF_POINT);
    s.Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF);
    // The expected colour goes through the codec because the 5:6:5 endpoints of a DXT block cannot
    // hold a red of 0x80 exactly.
    EXPECT_PIXEL(s.Snapshot(tiny), 0, 0, AsStored(FMT_DXT5, {colors[3]}, 1, 1)[0], 0);
    s.dev->SetRenderTarget(nullptr, nullptr);
    tiny->Release();
    // Texel for pixel, MAXMIPLEVEL 2 makes level 2 the largest one used.
    Surface* full = nullptr;
    ASSERT_EQ(s.dev->CreateRenderTarget(8, 8, FMT_A8R8G8B8, 0, 1, &full), OK);
    s.dev->SetRenderTarget(full, nullptr);
    // The quad below covers one texel a pixel and would pick level 0, so seeing the colour of
    // level 2 shows that the limit took effect.
    s.dev->SetTextureStageState(0, TSS_MAXMIPLEVEL, 2);
    s.Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    EXPECT_PIXEL(s.Snapshot(full), 3, 3, AsStored(FMT_DXT5, {colors[2]}, 1, 1)[0], 0);
    // Lifting the limit has to bring level 0 back on the same texture, with no new upload.
    s.dev->SetTextureStageState(0, TSS_MAXMIPLEVEL, 0);
    s.Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    EXPECT_PIXEL(s.Snapshot(full), 3, 3, AsStored(FMT_DXT5, {colors[0]}, 1, 1)[0], 0);
    s.dev->SetTextureStageState(0, TSS_MIPFILTER, TEXF_NONE);
    s.dev->SetRenderTarget(nullptr, nullptr);
    full->Release();
    // A lock of the block at (4, 4) uploads that block only.
    const Rect block{4, 4, 8, 8};
    std::vector<uint32_t> px(16, 0xFF102030);
    LockedRect lr{};
    ASSERT_EQ(t->LockRect(0, &lr, &block, 0), OK);
    // The bits returned by the lock begin at the locked block, so the 4x4 source is written there
    // without adding an offset. Its pitch is 4 texels * 4 bytes = 16.
    fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(px.data()), 16, FMT_DXT5,
                    static_cast<uint8_t*>(lr.pBits), static_cast<uint32_t>(lr.Pitch), 4, 4);
    t->UnlockRect(0);
    const Image img = SampleOnto(s, t, 8, 8);
    EXPECT_PIXEL(img, 1, 1, AsStored(FMT_DXT5, {colors[0]}, 1, 1)[0], 0);
    // One step of tolerance covers the endpoint rounding: blue 0x30 is 48, its nearest five-bit
    // value is 6 of 31, and that expands to 49.
    EXPECT_PIXEL(img, 6, 6, 0xFF102030, 1);
    // The block to the right of the origin shares the columns of the rewritten one, so an upload
    // wider than the lock, or at the wrong row, would show here.
    EXPECT_PIXEL(img, 6, 1, AsStored(FMT_DXT5, {colors[0]}, 1, 1)[0], 0);
    t->Release();
}

TEST(GlResources, SamplersFollowTheStageState) {
    Scene s(16, 4);
    ASSERT_TRUE(s.Ok());
    Texture* t = s.MakeTexture(2, 1, FMT_A8R8G8B8, {kRed, kBlue});
    ASSERT_NE(t, nullptr);
    // The texture is two texels wide, so u = 0.25 is the centre of red and 0.75 that of blue. For
    // u = -0.75, wrapping gives 0.25 and red, mirroring gives 0.75 and blue, and clamping stays at
    // the left edge, red.
    const struct {
        uint32_t address;
        uint32_t border;
        uint32_t texel[4];  // at u = -0.75, -0.25, 1.25, 1.75
    } cases[] = {
        {TADDRESS_WRAP, 0, {kRed, kBlue, kRed, kBlue}},
        {TADDRESS_MIRROR, 0, {kBlue, kRed, kBlue, kRed}},
        {TADDRESS_CLAMP, 0, {kRed, kRed, kBlue, kBlue}},
        {TADDRESS_BORDER, 0xFF00FF00, {kGreen, kGreen, kGreen, kGreen}},
    };
    const float us[4] = {-0.75f, -0.25f, 1.25f, 1.75f};
    for (const auto& c : cases) {
        s.Clear(kBlack);
        s.TextureOnly(t);
        s.dev->SetTextureStageState(0, TSS_ADDRESSU, c.address);
        s.dev->SetTextureStageState(0, TSS_BORDERCOLOR, c.border);
        for (uint32_t i = 0; i < 4; ++i) {
            const float x = static_cast<float>(i);
            // Both edges of a quad get the same u, so the coordinate is constant over its single
            // pixel and the sample does not depend on interpolation.
            s.Quad(x, 0, x + 1, 1, 0xFFFFFFFF, 0xFF000000, 0, us[i], 0.5f, us[i], 0.5f);
        }
        const Image img = s.Snapshot();
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_PIXEL(img, i, 0, c.texel[i], 0) << "address " << c.address << " " << i;
    }
    // Linear filtering halfway between the texels.
    s.Clear(kBlack);
    // The loop leaves the border mode set, so the address mode is put back before the filter is
    // tested.
    s.dev->SetTextureStageState(0, TSS_ADDRESSU, TADDRESS_CLAMP);
    // The quad below has constant coordinates, which counts as magnification. Setting both filters
    // keeps the result independent of that choice.
    s.dev->SetTextureStageState(0, TSS_MAGFILTER, TEXF_LINEAR);
    s.dev->SetTextureStageState(0, TSS_MINFILTER, TEXF_LINEAR);
    s.Quad(0, 0, 1, 1, 0xFFFFFFFF, 0xFF000000, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    // Halfway between red and blue both channels are 127.5, so 0x7F and 0x80 are equally good
    // answers and the tolerance is 1.
    EXPECT_PIXEL(s.Snapshot(), 0, 0, 0xFF800080, 1);
    s.dev->SetTexture(0, nullptr);
    t->Release();
}

TEST(GlResources, RenderToATargetThenSampleIt) {
    Scene s(16, 16);
    ASSERT_TRUE(s.Ok());
    Surface* back = nullptr;
    // The back buffer and its depth surface are fetched before the switch, so that both can be
    // bound again later. Each of these references is released at the end.
    ASSERT_EQ(s.dev->GetBackBuffer(0, BACKBUFFER_TYPE_MONO, &back), OK);
    Surface* autoDepth = nullptr;
    ASSERT_EQ(s.dev->GetDepthStencilSurface(&autoDepth), OK);
    Texture* rt = nullptr;
    ASSERT_EQ(s.dev->CreateTexture(8, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &rt), OK);
    Surface* level = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &level), OK);
    Surface* depth = nullptr;
    // The depth surface matches the 8x8 target in size, so the pair can be bound together.
    ASSERT_EQ(s.dev->CreateDepthStencilSurface(8, 8, FMT_D24S8, 0, &depth), OK);
    ASSERT_EQ(s.dev->SetRenderTarget(level, depth), OK);
    s.FlatColor();
    s.dev->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0x80FF0000, 1, 0);
    // Blending is still off, so the lower half stores the alpha 0x40 itself. Both halves now
    // differ in colour and in alpha.
    s.Quad(0, 4, 8, 8, 0x4000FF00);
    // Back to the back buffer, and the target as a texture.
    ASSERT_EQ(s.dev->SetRenderTarget(back, autoDepth), OK);
    s.Clear(kBlue);
    s.TextureOnly(rt);
    // Blending with the source alpha makes the alpha kept in the target visible in the colour of
    // the back buffer.
    s.dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
    s.dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    s.dev->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    s.Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    const Image img = s.Snapshot();
    // The oracle computes the blend over blue: alpha 0x80 gives about half red and half blue. The
    // equation alone would leave an alpha near 0xBF, so the checks below force it to opaque, as
    // the back buffer is read.
    const auto blend = [](uint32_t src) {
        return ffref::ToArgb(
            ffref::Blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA, ffref::FromArgb(src), ffref::FromArgb(kBlue)));
    };
    // Rows 1 and 6 mirror each other in an 8 row texture, so a target sampled upside down would
    // swap the two colours and fail both checks.
    EXPECT_PIXEL(img, 2, 1, blend(0x80FF0000) | 0xFF000000, 1);
    EXPECT_PIXEL(img, 2, 6, blend(0x4000FF00) | 0xFF000000, 1);
    EXPECT_PIXEL(img, 10, 10, kBlue, 0);
    // The level locks with what was drawn into it, read back.
    s.dev->SetTexture(0, nullptr);
    Image drawn = s.Snapshot(level);
    EXPECT_PIXEL(drawn, 0, 0, 0x80FF0000, 0);
    EXPECT_PIXEL(drawn, 7, 7, 0x4000FF00, 0);
    back->Release();
    autoDepth->Release();
    depth->Release();
    level->Release();
    rt->Release();
}

TEST(GlResources, LockedRenderTargetsReadBackAndUploadTheirChanges) {
    Scene s(8, 8);
    ASSERT_TRUE(s.Ok());
    Surface* rt = nullptr;
    // The last argument before the output asks for a lockable target, which the locks below depend
    // on.
    ASSERT_EQ(s.dev->CreateRenderTarget(8, 8, FMT_R5G6B5, 0, 1, &rt), OK);
    ASSERT_EQ(s.dev->SetRenderTarget(rt, nullptr), OK);
    s.FlatColor();
    s.dev->Clear(0, nullptr, CLEAR_TARGET, kRed, 1, 0);
    // Change one pixel through a lock, then draw next to it.
    const Rect one{2, 3, 3, 4};
    LockedRect lr{};
    ASSERT_EQ(rt->LockRect(&lr, &one, 0), OK);
    uint16_t px = 0;
    std::memcpy(&px, lr.pBits, 2);
    EXPECT_EQ(px, 0xF800);  // the clear, read back
    // In 5:6:5 the low five bits are blue, so 0x001F is full blue, just as 0xF800 above is full
    // red.
    px = 0x001F;
    std::memcpy(lr.pBits, &px, 2);
    rt->UnlockRect();
    // This draw follows the unlock and leaves column 2 alone. The changed pixel has to reach the
    // GL target first and then survive the draw.
    s.Quad(4, 0, 8, 8, kGreen);
    const Image img = s.Snapshot(rt);
    EXPECT_PIXEL(img, 2, 3, kBlue, 0);
    EXPECT_PIXEL(img, 1, 3, kRed, 0);
    EXPECT_PIXEL(img, 5, 3, kGreen, 0);
    s.dev->SetRenderTarget(nullptr, nullptr);
    rt->Release();
}

// In GL a clear ignores the viewport and obeys the colour mask, while gfx8 wants the opposite on
// both counts. The sampled pixels sit on either side of each limit.
TEST(GlResources, ClearsKeepToTheViewportAndRectangles) {
    Scene s(16, 16);
    ASSERT_TRUE(s.Ok());
    s.Clear(kBlack);
    // The viewport covers columns and rows 4 to 11. The black clear before it still reached the
    // whole target.
    const Viewport vp{4, 4, 8, 8, 0, 1};
    ASSERT_EQ(s.dev->SetViewport(&vp), OK);
    s.dev->Clear(0, nullptr, CLEAR_TARGET, kRed, 1, 0);
    // After clipping to the viewport the first rectangle keeps pixels 4 and 5 in both directions,
    // the second 10 and 11. Pixel (11, 12) lies inside the second rectangle but below the
    // viewport, so it stays black.
    const ClearRect rects[2] = {{0, 0, 6, 6}, {10, 10, 16, 13}};
    s.dev->Clear(2, rects, CLEAR_TARGET, kGreen, 1, 0);
    // The colour mask of a draw does not hold back a clear.
    s.dev->SetRenderState(RS_COLORWRITEENABLE, 0);
    // One pixel, (8, 4), inside the viewport and outside both earlier rectangles.
    const ClearRect third{8, 4, 9, 5};
    s.dev->Clear(1, &third, CLEAR_TARGET, kBlue, 1, 0);
    const Image img = s.Snapshot();
    EXPECT_PIXEL(img, 3, 3, kBlack, 0);
    EXPECT_PIXEL(img, 4, 4, kGreen, 0);
    EXPECT_PIXEL(img, 5, 5, kGreen, 0);
    EXPECT_PIXEL(img, 6, 6, kRed, 0);
    EXPECT_PIXEL(img, 11, 11, kGreen, 0);
    EXPECT_PIXEL(img, 12, 11, kBlack, 0);
    EXPECT_PIXEL(img, 11, 12, kBlack, 0);
    EXPECT_PIXEL(img, 9, 9, kRed, 0);
    EXPECT_PIXEL(img, 8, 4, kBlue, 0);
    EXPECT_PIXEL(img, 12, 12, kBlack, 0);
}

TEST(GlResources, EveryDrawFormWithBuffersAndFromMemory) {
    Scene s(16, 8);
    ASSERT_TRUE(s.Ok());
    s.FlatColor();
    s.Clear(kBlack);
    // Eight quads of one pixel in a buffer, at columns 0 to 7 of row 0.
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(s.dev->CreateVertexBuffer(32 * sizeof(TLVertex), USAGE_WRITEONLY | USAGE_DYNAMIC,
                                        gfx8test::kTLFvf, POOL_DEFAULT, &vb),
              OK);
    // The corners come in strip order: top left, top right, bottom left, bottom right. Bit 0 of k
    // moves right and bit 1 moves down.
    auto quadAt = [](float x, float y, uint32_t c) {
        std::vector<TLVertex> v;
        for (int k = 0; k < 4; ++k)
            v.push_back(
                {x + static_cast<float>(k & 1), y + static_cast<float>(k >> 1), 0, 1, c, 0, 0, 0, 0, 0});
        return v;
    };
    uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, LOCK_DISCARD), OK);
    for (uint32_t q = 0; q < 8; ++q) {
        // A red level of its own identifies each quad in the picture: quad 1 is 50, quad 2 is 80
        // and quad 5 is 170.
        const auto v = quadAt(static_cast<float>(q), 0, 0xFF000000u | (q * 30 + 20) << 16);
        std::memcpy(p + q * 4 * sizeof(TLVertex), v.data(), 4 * sizeof(TLVertex));
    }
    vb->Unlock();
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(s.dev->CreateIndexBuffer(12 * 2, USAGE_WRITEONLY, FMT_INDEX16, POOL_MANAGED, &ib), OK);
    // The same two triangles twice, so that a draw starting at index 6 proves the start index is
    // used and still finds a full quad.
    const uint16_t idx[12] = {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3};
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), OK);
    std::memcpy(p, idx, sizeof idx);
    ib->Unlock();
    s.dev->SetVertexShader(gfx8test::kTLFvf);
    s.dev->SetStreamSource(0, vb, sizeof(TLVertex));
    s.dev->SetIndices(ib, 8);  // base vertex 8: quad 2
    s.dev->BeginScene();
    // The base vertex belongs to indexed draws. Were it added here, the start would be 4 + 8 = 12,
    // which is quad 3, and the check that column 3 stays black would fail.
    EXPECT_EQ(s.dev->DrawPrimitive(PT_TRIANGLESTRIP, 4, 2), OK);              // quad 1 into row 0
    EXPECT_EQ(s.dev->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 4, 6, 2), OK);  // quad 2
    // Index 0 now reads vertex 20, which is 5 * 4, so the same indices draw quad 5 with no change
    // to the buffer.
    s.dev->SetIndices(ib, 20);
    EXPECT_EQ(s.dev->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 4, 0, 2), OK);  // quad 5
    s.dev->EndScene();
    // A later lock without overwriting moves quad 7 down a row and draws it.
    ASSERT_EQ(vb->Lock(28 * sizeof(TLVertex), 4 * sizeof(TLVertex), &p, LOCK_NOOVERWRITE), OK);
    const auto moved = quadAt(7, 1, 0xFF0000FF);
    std::memcpy(p, moved.data(), 4 * sizeof(TLVertex));
    vb->Unlock();
    s.dev->SetStreamSource(0, vb, sizeof(TLVertex));
    s.dev->BeginScene();
    EXPECT_EQ(s.dev->DrawPrimitive(PT_TRIANGLESTRIP, 28, 2), OK);
    s.dev->EndScene();
    // From memory: a fan and an indexed strip with a minimum index.
    const auto fan = quadAt(10, 2, kGreen);
    // A fan walks around the outline, so the last two corners of the strip order change places.
    // Otherwise the triangles would not cover the square.
    const TLVertex fanOrder[4] = {fan[0], fan[1], fan[3], fan[2]};
    s.Draw(gfx8test::kTLFvf, PT_TRIANGLEFAN, fanOrder, 4, sizeof(TLVertex));
    std::vector<TLVertex> upVerts(6, TLVertex{});
    const auto strip = quadAt(12, 4, kRed);
    // The strip sits at vertices 2 to 5 behind two zeroed ones. Indices count from the start of
    // the array, not from the minimum index, so an offset applied twice or left out would read the
    // wrong vertices.
    std::copy(strip.begin(), strip.end(), upVerts.begin() + 2);
    const uint16_t upIdx[4] = {2, 3, 4, 5};
    s.dev->BeginScene();
    EXPECT_EQ(s.dev->DrawIndexedPrimitiveUP(PT_TRIANGLESTRIP, 2, 4, 2, upIdx, FMT_INDEX16, upVerts.data(),
                                            sizeof(TLVertex)),
              OK);
    s.dev->EndScene();
    const Image img = s.Snapshot();
    EXPECT_PIXEL(img, 0, 0, kBlack, 0);
    EXPECT_PIXEL(img, 1, 0, 0xFF000000u | 50 << 16, 0);
    EXPECT_PIXEL(img, 2, 0, 0xFF000000u | 80 << 16, 0);
    // Columns 0 and 3 belong to quads that were not drawn, so a wrong start or base vertex shows
    // up there.
    EXPECT_PIXEL(img, 3, 0, kBlack, 0);
    EXPECT_PIXEL(img, 5, 0, 0xFF000000u | 170 << 16, 0);
    EXPECT_PIXEL(img, 7, 1, kBlue, 0);
    EXPECT_PIXEL(img, 7, 0, kBlack, 0);
    EXPECT_PIXEL(img, 10, 2, kGreen, 0);
    EXPECT_PIXEL(img, 12, 4, kRed, 0);
    vb->Release();
    ib->Release();
}

TEST(GlResources, StencilColourMaskDepthBiasAndWireframe) {
    Scene s(16, 16);
    ASSERT_TRUE(s.Ok());
    s.FlatColor();
    // Later steps rely on these start values: the stencil counts up from 0, and depth 1 lets the
    // first quad at 0.5 pass.
    s.Clear(kBlack, 1.0f, 0);
    // Stencil: mark a rectangle, then draw only where it is marked.
    s.dev->SetRenderState(RS_STENCILENABLE, 1);
    s.dev->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    s.dev->SetRenderState(RS_STENCILREF, 5);
    s.dev->SetRenderState(RS_STENCILPASS, STENCILOP_REPLACE);
    // With colour writes off, the marking quad changes the stencil and leaves the picture black.
    s.dev->SetRenderState(RS_COLORWRITEENABLE, 0);
    s.Quad(0, 0, 4, 4, kRed);
    s.dev->SetRenderState(RS_COLORWRITEENABLE, 0xF);
    s.dev->SetRenderState(RS_STENCILFUNC, CMP_EQUAL);
    // The reference is still 5, so green passes in the marked 4x4 area alone, and the increment
    // turns that area from 5 to 6. The rest of the 8x8 quad fails against 0.
    s.dev->SetRenderState(RS_STENCILPASS, STENCILOP_INCRSAT);
    s.Quad(0, 0, 8, 8, kGreen);
    s.dev->SetRenderState(RS_STENCILREF, 6);
    s.Quad(0, 0, 2, 2, kBlue);  // where the last pass made it 6
    s.dev->SetRenderState(RS_STENCILENABLE, 0);
    // Colour mask: red only.
    s.dev->SetRenderState(RS_COLORWRITEENABLE, 1);
    s.Quad(8, 0, 12, 4, 0xFFFFFFFF);
    s.dev->SetRenderState(RS_COLORWRITEENABLE, 0xF);
    // Depth bias brings an equal-depth quad in front under LESS.
    s.dev->SetRenderState(RS_ZENABLE, 1);
    s.dev->SetRenderState(RS_ZFUNC, CMP_LESS);
    s.Quad(0, 8, 8, 12, kRed, 0xFF000000, 0.5f);
    // The red quad has stored depth 0.5, and an equal depth fails LESS, so green must not appear.
    // Blue, with the bias, passes at that same depth.
    s.Quad(0, 8, 4, 12, kGreen, 0xFF000000, 0.5f);
    s.dev->SetRenderState(RS_ZBIAS, 4);
    s.Quad(4, 8, 8, 12, kBlue, 0xFF000000, 0.5f);
    s.dev->SetRenderState(RS_ZBIAS, 0);
    s.dev->SetRenderState(RS_ZENABLE, 0);
    // Wireframe draws the edges only.
    s.dev->SetRenderState(RS_FILLMODE, FILL_WIREFRAME);
    // The outline runs from 9 to 15. The interior samples (11, 11) and (13, 13) lie off the
    // diagonal from (15, 9) to (9, 15), on which x + y is 24, while (9, 12) is on the left edge.
    s.Quad(9, 9, 15, 15, kGreen);
    s.dev->SetRenderState(RS_FILLMODE, FILL_SOLID);
    const Image img = s.Snapshot();
    EXPECT_PIXEL(img, 1, 1, kBlue, 0);
    EXPECT_PIXEL(img, 3, 3, kGreen, 0);
    EXPECT_PIXEL(img, 5, 5, kBlack, 0);
    EXPECT_PIXEL(img, 9, 1, kRed, 0);
    EXPECT_PIXEL(img, 2, 10, kRed, 0);
    EXPECT_PIXEL(img, 6, 10, kBlue, 0);
    EXPECT_PIXEL(img, 11, 11, kBlack, 0);
    EXPECT_PIXEL(img, 13, 13, kBlack, 0);
    EXPECT_PIXEL(img, 9, 12, kGreen, 0);
}

TEST(GlResources, PresentShowsTheFrameThroughTheGammaRamp) {
    Scene s(8, 8);
    ASSERT_TRUE(s.Ok());
    s.FlatColor();
    s.Clear(0xFF406080);
    s.Quad(0, 0, 4, 4, 0xFFFF8000);
    std::vector<uint32_t> front;
    uint32_t w = 0, h = 0;
    gfx8::gl::GlExecutor* gl = gfx8test::Gl();
    ASSERT_NE(gl, nullptr);
    // The default ramp shows every level as it is.
    ASSERT_EQ(s.dev->Present(nullptr, nullptr, nullptr, nullptr), OK);
    ASSERT_TRUE(gl->ReadFront(s.dev, &front, &w, &h));
    ASSERT_EQ(w, 8u);
    ASSERT_EQ(h, 8u);
    EXPECT_EQ(front[0], 0xFFFF8000u);
    EXPECT_EQ(front[7 * 8 + 7], 0xFF406080u);
    // An inverting ramp for red, halving for green; the back buffer keeps
    // its pixels.
    GammaRamp ramp{};
    // Ramp entries have 16 bits, and multiplying by 257 spreads 0 to 255 over 0 to 65535. Green
    // 0x80 becomes 128 * 257 / 2 = 16448, which is 0x40 in eight bits, and red 0x40 becomes 191,
    // or 0xBF.
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = static_cast<uint16_t>((255 - i) * 257);
        ramp.green[i] = static_cast<uint16_t>(i * 257 / 2);
        ramp.blue[i] = static_cast<uint16_t>(i * 257);
    }
    s.dev->SetGammaRamp(0, &ramp);
    // Nothing is drawn between the two presents, so this one relies on the back buffer still
    // holding the frame.
    ASSERT_EQ(s.dev->Present(nullptr, nullptr, nullptr, nullptr), OK);
    ASSERT_TRUE(gl->ReadFront(s.dev, &front, &w, &h));
    // The extra parentheses keep the preprocessor from splitting the braced initializer into
    // several macro arguments.
    EXPECT_PIXEL((Image{w, h, front}), 0, 0, 0xFF004000, 1);
    EXPECT_PIXEL((Image{w, h, front}), 7, 7, 0xFFBF3080, 1);
    EXPECT_PIXEL(s.Snapshot(), 0, 0, 0xFFFF8000, 0);
}

TEST(GlResources, FixedFunctionThroughADeclaration) {
    Scene s(8, 8);
    ASSERT_TRUE(s.Ok());
    Texture* t = s.MakeTexture(2, 1, FMT_A8R8G8B8, {0xFF808080, 0xFFFFFFFF});
    ASSERT_NE(t, nullptr);
    // v0 position, v5 diffuse, v7 the first texture set; a skipped word
    // between colour and coordinates.
    const uint32_t decl[] = {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT3), VSD_REG(5, VSDT_COLOR),
                             VSD_SKIP(1),   VSD_REG(7, VSDT_FLOAT2), VSD_END};
    uint32_t handle = 0;
    ASSERT_EQ(s.dev->CreateVertexShader(decl, nullptr, &handle, 0), OK);
    struct V {
        float x, y, z;
        uint32_t color, pad;
        float u, v;
    };
    const Viewport vp = s.State().viewport;
    const auto cx = [&](float px) { return gfx8test::ClipX(vp, px); };
    const auto cy = [&](float py) { return gfx8test::ClipY(vp, py); };
    // The filler word would give absurd coordinates if the skip were ignored. u runs from 0.25 at
    // row 0 to 0.75 at row 4, so row 3 has 0.625 and reads texel 1. Row 2 would fall right on the
    // texel border and is not checked.
    const V quad[4] = {{cx(0), cy(0), 0.5f, 0xFFFF4020, 0xDEADBEEF, 0.25f, 0.5f},
                       {cx(8), cy(0), 0.5f, 0xFFFF4020, 0xDEADBEEF, 0.25f, 0.5f},
                       {cx(0), cy(4), 0.5f, 0xFFFF4020, 0xDEADBEEF, 0.75f, 0.5f},
                       {cx(8), cy(4), 0.5f, 0xFFFF4020, 0xDEADBEEF, 0.75f, 0.5f}};
    s.dev->SetTexture(0, t);
    // With lighting off the vertex colour goes to the stage as it is, with no material or light
    // involved.
    s.dev->SetRenderState(RS_LIGHTING, 0);
    s.Clear(kBlack);
    s.dev->SetVertexShader(handle);
    s.dev->BeginScene();
    EXPECT_EQ(s.dev->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(V)), OK);
    s.dev->EndScene();
    const Image img = s.Snapshot();
    // Texture times diffuse: the top rows sample texel 0, the lower ones 1.
    EXPECT_PIXEL(img, 3, 0, 0xFF802010, 1);
    EXPECT_PIXEL(img, 3, 3, 0xFFFF4020, 1);
    EXPECT_PIXEL(img, 3, 5, kBlack, 0);
    // A shader with code of its own that passes the same inputs on draws
    // the same picture through its translation and the fixed-function
    // fragment half.
    const char text[] = "vs.1.1\nmov oPos, v0\nmov oD0, v5\nmov oT0, v7\n";
    XBuffer* code = nullptr;
    ASSERT_EQ(gfx8x_AssembleShader(text, sizeof text - 1, 0, nullptr, &code, nullptr), OK);
    uint32_t programmable = 0;
    ASSERT_EQ(s.dev->CreateVertexShader(decl, static_cast<const uint32_t*>(code->GetBufferPointer()),
                                        &programmable, 0),
              OK);
    // The buffer goes away before the draw, so the shader has to work without the caller's copy of
    // the code.
    code->Release();
    // Clearing again makes sure the second picture cannot pass on pixels left by the first draw.
    s.Clear(kBlack);
    s.dev->SetVertexShader(programmable);
    s.dev->BeginScene();
    EXPECT_EQ(s.dev->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(V)), OK);
    s.dev->EndScene();
    const Image translated = s.Snapshot();
    EXPECT_PIXEL(translated, 3, 0, 0xFF802010, 1);
    EXPECT_PIXEL(translated, 3, 3, 0xFFFF4020, 1);
    EXPECT_PIXEL(translated, 3, 5, kBlack, 0);
    // The shader is unbound before it is deleted, so the device is not left with a deleted handle
    // as its current one.
    s.dev->SetVertexShader(0);
    s.dev->DeleteVertexShader(programmable);
    s.dev->DeleteVertexShader(handle);
    s.dev->SetTexture(0, nullptr);
    t->Release();
}

TEST(GlResources, ResetKeepsManagedTexturesAndDrawsAgain) {
    Scene s(8, 8);
    ASSERT_TRUE(s.Ok());
    Texture* t = s.MakeTexture(1, 1, FMT_A8R8G8B8, {kGreen});
    ASSERT_NE(t, nullptr);
    s.TextureOnly(t);
    s.Clear(kBlack);
    // Drawing once before the reset means the texture has already been in use when the device is
    // reset.
    s.Quad(0, 0, 8, 8, 0xFFFFFFFF);
    s.dev->SetTexture(0, nullptr);
    PresentParameters pp = s.pp;
    pp.BackBufferWidth = 4;
    pp.BackBufferHeight = 4;
    ASSERT_EQ(s.dev->Reset(&pp), OK);
    // The stage state is set up again because a reset returns device state to its defaults. The
    // texels are not uploaded again by the test.
    s.TextureOnly(t);
    s.Clear(kRed);
    // Covering the left half alone leaves red at column 3, which tells a fresh draw and clear
    // apart from a stale picture.
    s.Quad(0, 0, 2, 4, 0xFFFFFFFF);
    const Image img = s.Snapshot();
    ASSERT_EQ(img.width, 4u);
    EXPECT_PIXEL(img, 1, 1, kGreen, 0);
    EXPECT_PIXEL(img, 3, 1, kRed, 0);
    s.dev->SetTexture(0, nullptr);
    t->Release();
}

}  // namespace

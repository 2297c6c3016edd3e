// The coordinate conventions of the GL executor, each pinned by pixels:
// rows stored top first, the half-pixel mapping of pre-transformed
// vertices, clip y negated with the windings swapped, depth through the
// viewport's range (pre-transformed depth unscaled), cube faces as
// uploaded, and X8R8G8B8 alpha reading 1.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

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

// A transformed vertex: position and colour.
struct ColorVertex {
    // The fields lie in the order the FVF code below lists them, position then colour, because
    // sizeof this struct is passed as the stride of each draw.
    float x, y, z;
    uint32_t diffuse;
};
// Must stay in step with ColorVertex: a field added to one without the other shifts the bytes read
// for the vertices that follow.
constexpr uint32_t kColorFvf = FVF_XYZ | FVF_DIFFUSE;

// A rectangle of pixels [x0, x1) x [y0, y1) in clip space at depth z with
// identity transforms.
std::vector<ColorVertex> ClipQuad(const Viewport& vp, float x0, float y0, float x1, float y1, float z,
                                  uint32_t c) {
    using gfx8test::ClipX;
    using gfx8test::ClipY;
    // The corners run top left, top right, bottom left, bottom right, which is strip order. Drawn
    // as a triangle list, the four vertices would give only the first half of the rectangle.
    return {{ClipX(vp, x0), ClipY(vp, y0), z, c},
            {ClipX(vp, x1), ClipY(vp, y0), z, c},
            {ClipX(vp, x0), ClipY(vp, y1), z, c},
            {ClipX(vp, x1), ClipY(vp, y1), z, c}};
}

// The count handed to Draw is of vertices, not primitives. The default type suits ClipQuad; the
// cull test passes three vertices as a list instead.
void DrawClip(Scene& s, const std::vector<ColorVertex>& v, uint32_t type = PT_TRIANGLESTRIP) {
    s.Draw(kColorFvf, type, v.data(), static_cast<uint32_t>(v.size()), sizeof(ColorVertex));
}

// The pixels of a rectangle are `inside`, the ring around it `outside`.
void ExpectRect(const Image& img, int x0, int y0, int x1, int y1, uint32_t inside, uint32_t outside) {
    // The loops run one pixel past the rectangle on every side, so a shape one pixel too large
    // fails as surely as one too small. For 2,2 to 6,6 they visit 1 to 6 and expect `inside` at 2
    // to 5.
    for (int y = y0 - 1; y <= y1; ++y)
        for (int x = x0 - 1; x <= x1; ++x) {
            // A rectangle touching the image border has part of its ring outside the image, as 0,0
            // to 1,1 does at x = -1. The test comes before the casts to unsigned, which would turn
            // -1 into a huge coordinate.
            if (x < 0 || y < 0 || x >= static_cast<int>(img.width) || y >= static_cast<int>(img.height))
                continue;
            const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            EXPECT_PIXEL(img, static_cast<uint32_t>(x), static_cast<uint32_t>(y), in ? inside : outside, 0)
                << "rect " << x0 << "," << y0 << " to " << x1 << "," << y1;
        }
}

TEST(GlConventions, PreTransformedQuadsCoverPixelsWhoseCentresTheyHold) {
    // Pixel centres sit on whole coordinates; a centre on a left or top edge
    // is inside, on a right or bottom edge outside.
    const struct {
        // The first four numbers are the quad's edges, the last four the half-open range of pixels
        // expected. From 2.5 to 6.5 the whole coordinates held are 3, 4, 5 and 6, hence 3 to 7;
        // from 9.4 to 12.6 they are 10, 11 and 12, hence 10 to 13.
        float x0, y0, x1, y1;
        int px0, py0, px1, py1;
    } cases[] = {
        {2, 2, 6, 6, 2, 2, 6, 6},
        {2.5f, 2.5f, 6.5f, 6.5f, 3, 3, 7, 7},
        {1.5f, 3, 2.5f, 4, 2, 3, 3, 4},
        {9.4f, 9.6f, 12.6f, 11.4f, 10, 10, 13, 12},
        {-0.5f, -0.5f, 0.5f, 0.5f, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        // Each case gets a scene of its own, so the ring is checked against a freshly cleared
        // image.
        Scene s(16, 16);
        ASSERT_TRUE(s.Ok());
        s.FlatColor();
        s.Clear(kBlack);
        s.Quad(c.x0, c.y0, c.x1, c.y1, kRed);
        ExpectRect(s.Snapshot(), c.px0, c.py0, c.px1, c.py1, kRed, kBlack);
    }
}

TEST(GlConventions, TexelsMapOntoPixelsWithTheHalfPixelOffset) {
    Scene s(16, 16);
    ASSERT_TRUE(s.Ok());
    std::vector<uint32_t> texels(16);
    // Red and green change with every texel and blue with the column, so a shift by one texel in
    // either direction shows. Texel 5 is red 80, green 175, blue 60, or 0xFF50AF3C.
    for (uint32_t i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | (i & 3) * 60;
    Texture* t = s.MakeTexture(4, 4, FMT_A8R8G8B8, texels);
    ASSERT_NE(t, nullptr);
    s.TextureOnly(t);
    // Bilinear filtering at texel centres gives the texels themselves.
    s.dev->SetTextureStageState(0, TSS_MINFILTER, TEXF_LINEAR);
    s.dev->SetTextureStageState(0, TSS_MAGFILTER, TEXF_LINEAR);
    s.Clear(kBlack);
    // Moved back by half a pixel, the quad spans 3.5 to 7.5 across, so the centre of pixel 4 gets
    // u = 0.5 / 4 = 0.125, the middle of texel 0. Without the shift u would be 0 there, on the
    // texel's edge, and the linear filter would not return the texel alone.
    s.Quad(4 - 0.5f, 6 - 0.5f, 8 - 0.5f, 10 - 0.5f, 0xFFFFFFFF);
    const Image img = s.Snapshot();
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_PIXEL(img, 4 + x, 6 + y, texels[y * 4 + x], 1) << x << "," << y;
    s.dev->SetTexture(0, nullptr);
    t->Release();
}

TEST(GlConventions, ImagesAreStoredTopRowFirst) {
    Scene s(8, 8);
    ASSERT_TRUE(s.Ok());
    // A texture's first row is v = 0, the top of the screen.
    Texture* t = s.MakeTexture(1, 2, FMT_A8R8G8B8, {kRed, kBlue});
    ASSERT_NE(t, nullptr);
    s.TextureOnly(t);
    s.Clear(kBlack);
    s.Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    const Image img = s.Snapshot();
    // Pixel row y samples v = (y + 0.5) / 8. Rows 3 and 4 get 0.4375 and 0.5625, either side of
    // the boundary between the two texels, and rows 0 and 7 are the far ends.
    EXPECT_PIXEL(img, 3, 0, kRed, 0);
    EXPECT_PIXEL(img, 3, 3, kRed, 0);
    EXPECT_PIXEL(img, 3, 4, kBlue, 0);
    EXPECT_PIXEL(img, 3, 7, kBlue, 0);
    // A lockable render target reads back with its first row on top.
    Surface* rt = nullptr;
    ASSERT_EQ(s.dev->CreateRenderTarget(4, 4, FMT_A8R8G8B8, 0, 1, &rt), OK);
    ASSERT_EQ(s.dev->SetRenderTarget(rt, nullptr), OK);
    s.FlatColor();
    s.dev->Clear(0, nullptr, CLEAR_TARGET, kBlack, 1, 0);
    // Only row 0 is covered: the centre of row 1 lies on the quad's bottom edge, which counts as
    // outside.
    s.Quad(0, 0, 4, 1, kGreen);
    LockedRect lr{};
    ASSERT_EQ(rt->LockRect(&lr, nullptr, LOCK_READONLY), OK);
    uint32_t row0 = 0, row1 = 0;
    std::memcpy(&row0, lr.pBits, 4);
    // The second row is found through Pitch, since a locked row may be longer than its 16 bytes of
    // pixels.
    std::memcpy(&row1, static_cast<uint8_t*>(lr.pBits) + lr.Pitch, 4);
    rt->UnlockRect();
    EXPECT_EQ(row0, kGreen);
    EXPECT_EQ(row1, kBlack);
    s.dev->SetRenderTarget(nullptr, nullptr);
    s.dev->SetTexture(0, nullptr);
    rt->Release();
    t->Release();
}

TEST(GlConventions, CullModesAgainstBothWindings) {
    // Windings as seen on the screen (y down).
    const TLVertex cw[3] = {{1, 1, 0, 1, kRed, 0, 0, 0, 0, 0},
                            {7, 1, 0, 1, kRed, 0, 0, 0, 0, 0},
                            {1, 7, 0, 1, kRed, 0, 0, 0, 0, 0}};
    // Swapping the last two corners reverses the winding but covers the same area, so one probe
    // pixel serves both.
    const TLVertex ccw[3] = {cw[0], cw[2], cw[1]};
    const struct {
        uint32_t mode;
        bool drawsCw, drawsCcw;
    } cases[] = {{CULL_NONE, true, true}, {CULL_CW, false, true}, {CULL_CCW, true, false}};
    for (const auto& c : cases) {
        // The two vertex paths reach the screen differently, and only the transformed one has its
        // clip y negated. The same screen triangle must be culled alike in both.
        for (bool transformed : {false, true}) {
            for (int winding = 0; winding < 2; ++winding) {
                Scene s(8, 8);
                ASSERT_TRUE(s.Ok());
                s.FlatColor();
                s.dev->SetRenderState(RS_CULLMODE, c.mode);
                s.Clear(kBlack);
                const TLVertex* tri = winding == 0 ? cw : ccw;
                if (transformed) {
                    // ClipX and ClipY undo this viewport's mapping, which puts the transformed
                    // triangle on the same screen corners as the pre-transformed one.
                    const Viewport vp = s.State().viewport;
                    std::vector<ColorVertex> v;
                    for (int i = 0; i < 3; ++i)
                        v.push_back(
                            {gfx8test::ClipX(vp, tri[i].x), gfx8test::ClipY(vp, tri[i].y), 0.5f, kRed});
                    DrawClip(s, v, PT_TRIANGLELIST);
                } else {
                    s.DrawTL({tri[0], tri[1], tri[2]}, PT_TRIANGLELIST);
                }
                const bool drawn = winding == 0 ? c.drawsCw : c.drawsCcw;
                // Pixel 2,2 is well inside the triangle, whose slanted edge runs along x + y = 8,
                // so edge rules play no part in the result.
                EXPECT_PIXEL(s.Snapshot(), 2, 2, drawn ? kRed : kBlack, 0)
                    << "cull " << c.mode << (winding ? " counter-clockwise" : " clockwise")
                    << (transformed ? " transformed" : " pre-transformed");
            }
        }
    }
}

TEST(GlConventions, DepthThroughTheViewportRange) {
    Scene s(16, 16);
    ASSERT_TRUE(s.Ok());
    s.FlatColor();
    s.dev->SetRenderState(RS_ZENABLE, 1);
    s.dev->SetRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    // Depth starts at 1, the farthest value, so the first quad passes wherever it lands.
    s.Clear(kBlack, 1.0f);
    Viewport far{0, 0, 16, 16, 0.0f, 0.99997f}, nearRange{0, 0, 16, 16, 0.0f, 0.1f};
    // The world at clip depth 0.5 (window 0.499985), then the near range at
    // 0.9 (window 0.09) in front of it, then the world at 0.999 behind.
    s.dev->SetViewport(&far);
    DrawClip(s, ClipQuad(far, 0, 0, 16, 16, 0.5f, kRed));
    s.dev->SetViewport(&nearRange);
    DrawClip(s, ClipQuad(nearRange, 4, 4, 12, 12, 0.9f, kGreen));
    s.dev->SetViewport(&far);
    // This blue quad covers the whole target at window depth of about 0.99897 and must lose
    // everywhere, to the red at 0.499985 and to the green at 0.09.
    DrawClip(s, ClipQuad(far, 0, 0, 16, 16, 0.999f, kBlue));
    Image img = s.Snapshot();
    EXPECT_PIXEL(img, 1, 1, kRed, 0);
    EXPECT_PIXEL(img, 8, 8, kGreen, 0);
    // Probes of the depth left at (8, 8) and (1, 1): pre-transformed depth
    // is a window depth, whatever the viewport.
    s.dev->SetRenderState(RS_ZFUNC, CMP_LESS);
    // The probes bracket the stored depths under a strict less-than: 0.0899 passes against 0.09
    // and 0.0901 fails, then 0.4999 passes against 0.499985 and 0.5001 fails. Each covers one
    // pixel of its own, so none meets the depth another has left.
    s.Quad(8, 8, 9, 9, kBlue, 0xFF000000, 0.0899f);
    s.Quad(9, 8, 10, 9, kBlue, 0xFF000000, 0.0901f);
    s.Quad(1, 1, 2, 2, kBlue, 0xFF000000, 0.4999f);
    s.Quad(2, 1, 3, 2, kBlue, 0xFF000000, 0.5001f);
    img = s.Snapshot();
    EXPECT_PIXEL(img, 8, 8, kBlue, 0);
    EXPECT_PIXEL(img, 9, 8, kGreen, 0);
    EXPECT_PIXEL(img, 1, 1, kBlue, 0);
    EXPECT_PIXEL(img, 2, 1, kRed, 0);
}

TEST(GlConventions, PreTransformedDepthIsNotScaledByMaxZ) {
    Scene s(16, 16);
    ASSERT_TRUE(s.Ok());
    s.FlatColor();
    s.dev->SetRenderState(RS_ZENABLE, 1);
    s.Clear(kBlack, 1.0f);
    // Only MaxZ differs between the two viewports. The red quad is laid down through the full
    // range, so its window depth is 0.3 itself.
    Viewport full{0, 0, 16, 16, 0.0f, 1.0f}, nearRange{0, 0, 16, 16, 0.0f, 0.1f};
    s.dev->SetViewport(&full);
    DrawClip(s, ClipQuad(full, 0, 0, 16, 16, 0.3f, kRed));
    s.dev->SetViewport(&nearRange);
    // Scaled by MaxZ these would be 0.05 and 0.02, both in front.
    s.Quad(2, 2, 6, 6, kGreen, 0xFF000000, 0.5f);
    s.Quad(8, 8, 12, 12, kBlue, 0xFF000000, 0.2f);
    const Image img = s.Snapshot();
    // Green at 0.5 is behind the red at 0.3 and must be hidden; this is the pixel that scaling
    // would change. Blue at 0.2 is in front either way and shows that quads drawn under the near
    // range can still pass.
    EXPECT_PIXEL(img, 3, 3, kRed, 0);
    EXPECT_PIXEL(img, 9, 9, kBlue, 0);
}

TEST(GlConventions, CubeFacesAreSampledAsUploaded) {
    Scene s(32, 8, FMT_X8R8G8B8, FMT_UNKNOWN);
    ASSERT_TRUE(s.Ok());
    CubeTexture* cube = nullptr;
    ASSERT_EQ(s.dev->CreateCubeTexture(4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &cube), OK);
    // The colour encodes where a texel was written: face in red, column in green, row in blue.
    // Face 2, column 1, row 3 gives 80, 60 and 180, or 0xFF503CB4, so a failing pixel tells which
    // texel was read.
    auto texel = [](uint32_t face, uint32_t x, uint32_t y) {
        return 0xFF000000u | face * 40 << 16 | x * 60 << 8 | y * 60;
    };
    for (uint32_t f = 0; f < 6; ++f) {
        LockedRect lr{};
        ASSERT_EQ(cube->LockRect(f, 0, &lr, nullptr, 0), OK);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const uint32_t v = texel(f, x, y);
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &v, 4);
            }
        cube->UnlockRect(f, 0);
    }
    s.TextureOnly(cube);
    s.Clear(kBlack);
    // Directions into every face, away from texel edges.
    struct CubeVertex {
        float x, y, z, rhw;
        float d[3];
    };
    // The texture coordinate has three components, as a cube lookup takes a direction. The code
    // must match CubeVertex: four floats of position, then three of direction.
    const uint32_t fvf = FVF_XYZRHW | FVF_TEX(1) | FVF_TEXCOORDSIZE3(0);
    std::vector<std::array<float, 3>> dirs;
    // Three values of a, three of b, three axes and two signs give 54 directions, nine to a face.
    // On a face four texels wide the inner edges fall at -0.5, 0 and 0.5, and no value used is
    // nearer to one than 0.11.
    for (float a : {0.63f, -0.11f, 0.37f})
        for (float b : {-0.61f, 0.13f, 0.88f})
            for (int axis = 0; axis < 3; ++axis)
                for (float sign : {1.0f, -1.0f}) {
                    std::array<float, 3> d{a, b, a * 0.5f};
                    // The chosen axis has magnitude 1 and the others at most 0.88, so it alone
                    // decides the face. The indices wrap round: for axis 1, a goes to component 2
                    // and b to component 0.
                    d[static_cast<size_t>(axis)] = sign;
                    d[static_cast<size_t>((axis + 1) % 3)] = a;
                    d[static_cast<size_t>((axis + 2) % 3)] = b;
                    dirs.push_back(d);
                }
    ASSERT_LE(dirs.size(), 32u * 8u);
    for (size_t i = 0; i < dirs.size(); ++i) {
        const float x = static_cast<float>(i % 32), y = static_cast<float>(i / 32);
        const auto& d = dirs[i];
        // All four corners carry the same direction, so interpolation cannot alter it. The quad
        // covers just the pixel at x, y, and direction 40 lands at 8, 1.
        const CubeVertex v[4] = {{x, y, 0, 1, {d[0], d[1], d[2]}},
                                 {x + 1, y, 0, 1, {d[0], d[1], d[2]}},
                                 {x, y + 1, 0, 1, {d[0], d[1], d[2]}},
                                 {x + 1, y + 1, 0, 1, {d[0], d[1], d[2]}}};
        s.Draw(fvf, PT_TRIANGLESTRIP, v, 4, sizeof(CubeVertex));
    }
    const Image img = s.Snapshot();
    for (size_t i = 0; i < dirs.size(); ++i) {
        uint32_t face = 0;
        float u = 0, v = 0;
        // The reference picks the face and the position on it. Scaling u and v by 4 and truncating
        // gives the column and row, so 0.815 becomes 3.26 and then column 3.
        ffref::CubeFace(dirs[i].data(), &face, &u, &v);
        const uint32_t want = texel(face, static_cast<uint32_t>(u * 4), static_cast<uint32_t>(v * 4));
        EXPECT_PIXEL(img, static_cast<uint32_t>(i % 32), static_cast<uint32_t>(i / 32), want, 0)
            << "direction " << dirs[i][0] << ", " << dirs[i][1] << ", " << dirs[i][2] << " face " << face;
    }
    s.dev->SetTexture(0, nullptr);
    cube->Release();
}

TEST(GlConventions, X8R8G8B8ReadsOpaqueAsTextureTargetAndCube) {
    Scene s(8, 8, FMT_X8R8G8B8, FMT_UNKNOWN);
    ASSERT_TRUE(s.Ok());
    Surface* argb = nullptr;
    ASSERT_EQ(s.dev->CreateRenderTarget(8, 8, FMT_A8R8G8B8, 0, 1, &argb), OK);
    // A texture whose X bytes are 0 samples alpha 1.
    Texture* x8 = nullptr;
    ASSERT_EQ(s.dev->CreateTexture(2, 2, 1, 0, FMT_X8R8G8B8, POOL_MANAGED, &x8), OK);
    LockedRect lr{};
    ASSERT_EQ(x8->LockRect(0, &lr, nullptr, 0), OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const uint32_t v = 0x00336699;
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &v, 4);
        }
    x8->UnlockRect(0);
    ASSERT_EQ(s.dev->SetRenderTarget(argb, nullptr), OK);
    // The target starts with alpha 0, so the opaque alpha expected below can only come from the
    // textured quad.
    s.dev->Clear(0, nullptr, CLEAR_TARGET, 0, 1, 0);
    s.TextureOnly(x8);
    s.Quad(0, 0, 2, 2, 0xFFFFFFFF);
    EXPECT_PIXEL(s.Snapshot(argb), 1, 1, 0xFF336699, 0);

    // Destination alpha of an X8R8G8B8 target is 1: DESTALPHA keeps the
    // source, where an A8R8G8B8 target cleared to alpha 0 gives black.
    Surface* x8target = nullptr;
    ASSERT_EQ(s.dev->CreateRenderTarget(8, 8, FMT_X8R8G8B8, 0, 1, &x8target), OK);
    s.FlatColor();
    s.dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
    // The result is the source times destination alpha, with nothing of the destination's colour
    // added, which makes the target's alpha visible in the colour.
    s.dev->SetRenderState(RS_SRCBLEND, BLEND_DESTALPHA);
    s.dev->SetRenderState(RS_DESTBLEND, BLEND_ZERO);
    for (Surface* t : {x8target, argb}) {
        ASSERT_EQ(s.dev->SetRenderTarget(t, nullptr), OK);
        s.dev->Clear(0, nullptr, CLEAR_TARGET, 0x00000000, 1, 0);
        s.Quad(0, 0, 4, 4, 0x80C08040);
    }
    EXPECT_PIXEL(s.Snapshot(x8target), 1, 1, 0xFFC08040, 0);
    EXPECT_PIXEL(s.Snapshot(argb), 1, 1, 0x00000000, 0);
    // Left on, this blend would multiply the cube quads below by the alpha of 0 that their target
    // is cleared to, and they would come out black.
    s.dev->SetRenderState(RS_ALPHABLENDENABLE, 0);

    // A render-target cube of X8R8G8B8 samples alpha 1 though drawn with 0.
    CubeTexture* cube = nullptr;
    ASSERT_EQ(s.dev->CreateCubeTexture(8, 1, USAGE_RENDERTARGET, FMT_X8R8G8B8, POOL_DEFAULT, &cube), OK);
    for (uint32_t f = 0; f < 6; ++f) {
        Surface* face = nullptr;
        // Each face is fetched as a surface of its own and the reference is released once the face
        // has been cleared.
        ASSERT_EQ(cube->GetCubeMapSurface(f, 0, &face), OK);
        ASSERT_EQ(s.dev->SetRenderTarget(face, nullptr), OK);
        s.dev->Clear(0, nullptr, CLEAR_TARGET, 0x00000000u | (f * 40) << 16 | 0x20, 1, 0);
        face->Release();
    }
    // The target moves off the cube before the cube is sampled; otherwise its last face would be
    // render target and texture at once.
    ASSERT_EQ(s.dev->SetRenderTarget(argb, nullptr), OK);
    s.dev->Clear(0, nullptr, CLEAR_TARGET, 0, 1, 0);
    s.TextureOnly(cube);
    struct CubeVertex {
        float x, y, z, rhw;
        float d[3];
    };
    // One direction for each face, in the order +x, -x, +y, -y, +z, -z that the face numbers
    // follow, so pixel f of the top row shows face f.
    const float dirs[6][3] = {{1, 0.2f, 0.1f},  {-1, 0.2f, 0.1f}, {0.1f, 1, 0.2f},
                              {0.1f, -1, 0.2f}, {0.2f, 0.1f, 1},  {0.2f, 0.1f, -1}};
    for (uint32_t f = 0; f < 6; ++f) {
        const float x = static_cast<float>(f);
        const CubeVertex v[4] = {{x, 0, 0, 1, {dirs[f][0], dirs[f][1], dirs[f][2]}},
                                 {x + 1, 0, 0, 1, {dirs[f][0], dirs[f][1], dirs[f][2]}},
                                 {x, 1, 0, 1, {dirs[f][0], dirs[f][1], dirs[f][2]}},
                                 {x + 1, 1, 0, 1, {dirs[f][0], dirs[f][1], dirs[f][2]}}};
        s.Draw(FVF_XYZRHW | FVF_TEX(1) | FVF_TEXCOORDSIZE3(0), PT_TRIANGLESTRIP, v, 4, sizeof(CubeVertex));
    }
    const Image img = s.Snapshot(argb);
    // The colours are those cleared into the faces, but with alpha 1 in place of the 0 given to
    // Clear. Face 5 has red 200, so 0xFFC80020 is expected.
    for (uint32_t f = 0; f < 6; ++f)
        EXPECT_PIXEL(img, f, 0, 0xFF000000u | (f * 40) << 16 | 0x20, 0) << "face " << f;
    s.dev->SetRenderTarget(nullptr, nullptr);
    s.dev->SetTexture(0, nullptr);
    cube->Release();
    x8target->Release();
    x8->Release();
    argb->Release();
}

}  // namespace

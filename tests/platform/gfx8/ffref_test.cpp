// The oracle itself, against values worked out by hand from the device's
// formulas, so that the pixel tables rest on something checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gfx8_fixture.h"
#include "testkit/ffref.h"
#include "testkit/tga.h"

using namespace gfx8;

namespace {

// Builds the input of one pixel from packed ARGB words. The same texel goes to each stage, so a
// test need not care which stage samples it.
ffref::PixelIn In(uint32_t diffuse, uint32_t texture, uint32_t specular = 0) {
    ffref::PixelIn in;
    in.diffuse = ffref::FromArgb(diffuse);
    in.specular = ffref::FromArgb(specular);
    for (auto& t : in.texture) t = ffref::FromArgb(texture);
    return in;
}

// Binds a 1x1 texture so that stage 0 counts as textured. The texel colour itself is handed over
// through PixelIn, so the tests never fill the texture.
class FfRef : public gfx8test::Gfx8Test {
protected:
    void SetUp() override {
        Gfx8Test::SetUp();
        Open();
        ASSERT_EQ(dev->CreateTexture(1, 1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &tex), OK);
        dev->SetTexture(0, tex);
    }
    void TearDown() override {
        // The device lets go of the texture before the test releases it, and the base class is
        // torn down after both.
        dev->SetTexture(0, nullptr);
        tex->Release();
        Gfx8Test::TearDown();
    }
    uint32_t Shade(uint32_t diffuse, uint32_t texture, uint32_t specular = 0) {
        return ffref::ToArgb(ffref::ShadePixel(State(), In(diffuse, texture, specular)).color);
    }
    // Colour and alpha get the same operation and arguments, so one expected word checks the
    // formula in all four channels.
    void Op(uint32_t op, uint32_t a1, uint32_t a2) {
        dev->SetTextureStageState(0, TSS_COLOROP, op);
        dev->SetTextureStageState(0, TSS_COLORARG1, a1);
        dev->SetTextureStageState(0, TSS_COLORARG2, a2);
        dev->SetTextureStageState(0, TSS_ALPHAOP, op);
        dev->SetTextureStageState(0, TSS_ALPHAARG1, a1);
        dev->SetTextureStageState(0, TSS_ALPHAARG2, a2);
    }
    Texture* tex = nullptr;
};

TEST_F(FfRef, OperationsByHand) {
    // MODULATE4X on 0x80 and 0x40 is 4 x 128 x 64 / 255 = 128.5, written as 0x81. ADDSIGNED takes
    // off half: 128 + 32 - 127.5 = 32.5, or 0x20, and sums below zero clamp to 0. ADDSMOOTH is a +
    // b - ab: 128 + 128 - 64.25 = 191.75, or 0xC0. BLENDTEXTUREALPHA weighs by 64 / 255, so alpha
    // is 16 + 191 = 207, or 0xCF.
    const struct {
        uint32_t op, a1, a2, diffuse, texture, want;
    } cases[] = {
        // The default stage: texture times diffuse, alpha of the texture.
        {TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, 0xFF808080, 0x80FF4000, 0x80802000},
        {TOP_MODULATE4X, TA_TEXTURE, TA_DIFFUSE, 0x40404040, 0x40408000, 0x40408100},
        {TOP_ADDSIGNED, TA_TEXTURE, TA_DIFFUSE, 0x20202020, 0x10406080, 0x00000020},
        {TOP_SUBTRACT, TA_TEXTURE, TA_DIFFUSE, 0x10FF0000, 0x8080FF00, 0x7000FF00},
        {TOP_ADDSMOOTH, TA_TEXTURE, TA_DIFFUSE, 0xFF808080, 0x00808080, 0xFFC0C0C0},
        {TOP_BLENDTEXTUREALPHA, TA_TEXTURE, TA_DIFFUSE, 0xFF0000FF, 0x40FF0000, 0xCF4000BF},
        {TOP_SELECTARG1, TA_TEXTURE | TA_COMPLEMENT, TA_DIFFUSE, 0, 0x40FF8000, 0xBF007FFF},
        {TOP_SELECTARG1, TA_TEXTURE | TA_ALPHAREPLICATE, TA_DIFFUSE, 0, 0x40FF8000, 0x40404040},
        {TOP_SELECTARG1, TA_TEXTURE | TA_ALPHAREPLICATE | TA_COMPLEMENT, TA_DIFFUSE, 0, 0x40FF8000,
         0xBFBFBFBF},
        // 4 * ((1 - .5)(1 - .5) + 0 + 0) = 1, to alpha as well.
        {TOP_DOTPRODUCT3, TA_TEXTURE, TA_DIFFUSE, 0x00FF8080, 0x00FF8080, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        Op(c.op, c.a1, c.a2);
        // One step of difference is allowed per channel because several exact results fall on a
        // half, such as 128.5 and 32.5.
        EXPECT_LE(gfx8test::ChannelDiff(Shade(c.diffuse, c.texture), c.want), 1)
            << "op " << c.op << ": " << std::hex << Shade(c.diffuse, c.texture);
    }
}

TEST_F(FfRef, FogBlendAndTheAlphaTest) {
    // Linear fog is (end - d) / (end - start) = (10 - 4) / (10 - 2). The factor is the share of
    // the pixel's own colour that is kept, so 1 means no fog.
    EXPECT_FLOAT_EQ(ffref::FogFactor(FOG_LINEAR, 2, 10, 0, 4), 0.75f);
    // Past the end the formula gives (10 - 12) / 8 = -0.25, which has to clamp to 0.
    EXPECT_FLOAT_EQ(ffref::FogFactor(FOG_LINEAR, 2, 10, 0, 12), 0.0f);
    EXPECT_FLOAT_EQ(ffref::FogFactor(FOG_EXP, 0, 0, 0.5f, 2), std::exp(-1.0f));
    // EXP2 squares density times distance. Here the product is 1, so the result equals that of
    // FOG_EXP.
    EXPECT_FLOAT_EQ(ffref::FogFactor(FOG_EXP2, 0, 0, 0.5f, 2), std::exp(-1.0f));
    const ffref::Color src = ffref::FromArgb(0x40FF0000), dst = ffref::FromArgb(0xC00000FF);
    // Red is 255 x 64 / 255 = 64 and blue 255 x 191 / 255 = 191. Alpha goes through the same
    // factors: 16 + 144 = 160, or 0xA0.
    EXPECT_EQ(ffref::ToArgb(ffref::Blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA, src, dst)), 0xA04000BFu);
    // min(64, 255 - 192) / 255 of the source colour, alpha times 1.
    EXPECT_EQ(ffref::ToArgb(ffref::Blend(BLEND_SRCALPHASAT, BLEND_ZERO, src, dst)), 0x403F0000u);
    // BOTHINVSRCALPHA sets both factors, so the BLEND_ZERO passed for the destination is ignored:
    // the source gets 191 / 255 and the destination 64 / 255. Alpha is 48 + 48 = 96, or 0x60.
    EXPECT_EQ(ffref::ToArgb(ffref::Blend(BLEND_BOTHINVSRCALPHA, BLEND_ZERO, src, dst)), 0x60BF0040u);
    // Fog after the stages: half fog of a white pixel over black.
    Op(TOP_SELECTARG1, TA_DIFFUSE, TA_DIFFUSE);
    dev->SetRenderState(RS_FOGENABLE, 1);
    dev->SetRenderState(RS_FOGCOLOR, 0xFF000000);
    ffref::PixelIn in = In(0xFFFFFFFF, 0);
    in.fog = 0.5f;
    // Half white and half black gives 0x80 in the colour channels. Alpha stays 0xFF because fog
    // leaves it alone.
    EXPECT_LE(gfx8test::ChannelDiff(ffref::ToArgb(ffref::ShadePixel(State(), in).color), 0xFF808080), 1);
    // The alpha test rounds alpha to 8 bits first.
    dev->SetRenderState(RS_ALPHATESTENABLE, 1);
    dev->SetRenderState(RS_ALPHAFUNC, CMP_GREATER);
    dev->SetRenderState(RS_ALPHAREF, 128);
    // 128 is not greater than the reference 128, so the pixel fails; 129 is the first alpha that
    // passes.
    EXPECT_FALSE(ffref::ShadePixel(State(), In(0x80FFFFFF, 0)).passes);
    EXPECT_TRUE(ffref::ShadePixel(State(), In(0x81FFFFFF, 0)).passes);
}

TEST_F(FfRef, VerticesByHand) {
    // Identity transforms: clip (0.5, -0.5) is pixel (48, 36) of 64 x 48.
    struct {
        // ReadVertex takes raw memory, so the members must follow the order the format code
        // implies: position first, then diffuse.
        float x, y, z;
        uint32_t diffuse;
    } v{0.5f, -0.5f, 0.25f, 0xFF102030};
    dev->SetRenderState(RS_LIGHTING, 0);
    ffref::VertexOut o = ffref::ProcessVertex(State(), ffref::ReadVertex(FVF_XYZ | FVF_DIFFUSE, &v));
    EXPECT_FLOAT_EQ(o.x, 48);
    // Clip y points up and pixel y down: (1 + 0.5) x 24 = 36, while x is (1 + 0.5) x 32 = 48.
    EXPECT_FLOAT_EQ(o.y, 36);
    EXPECT_FLOAT_EQ(o.z, 0.25f);
    EXPECT_EQ(ffref::ToArgb(o.diffuse), 0xFF102030u);
    // A point light one unit away with attenuation 1 + d: half its colour.
    Light l{};
    l.Type = LIGHT_POINT;
    l.Diffuse = {1, 0.5f, 0, 1};
    l.Position = {0.5f, -0.5f, -0.75f};
    l.Range = 2;
    l.Attenuation0 = 1;
    l.Attenuation1 = 1;
    dev->SetLight(0, &l);
    dev->LightEnable(0, 1);
    Material m{};
    // The other material colours stay zero, so the light's diffuse term is all that reaches the
    // result.
    m.Diffuse = {1, 1, 1, 1};
    dev->SetMaterial(&m);
    dev->SetRenderState(RS_LIGHTING, 1);
    struct {
        float x, y, z, nx, ny, nz;
    } lit{0.5f, -0.5f, 0.25f, 0, 0, -1};
    o = ffref::ProcessVertex(State(), ffref::ReadVertex(FVF_XYZ | FVF_NORMAL, &lit));
    EXPECT_EQ(ffref::ToArgb(o.diffuse), 0xFF804000u);
    // Out of range: nothing.
    l.Range = 0.5f;
    dev->SetLight(0, &l);
    o = ffref::ProcessVertex(State(), ffref::ReadVertex(FVF_XYZ | FVF_NORMAL, &lit));
    // Colour drops to black at distance 1 with range 0.5, but alpha comes from the material and
    // stays 1.
    EXPECT_EQ(ffref::ToArgb(o.diffuse), 0xFF000000u);
}

TEST_F(FfRef, IndexedBlendingByHand) {
    // World matrix n moves x by n / 16; pixel x = 32 (1 + x) of 64.
    for (uint32_t n = 0; n < 16; ++n) {
        Matrix m{};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
        // Vectors are rows, so the translation sits in the fourth row of the matrix.
        m.m[3][0] = static_cast<float>(n) / 16;
        dev->SetTransform(TS_WORLDMATRIX(n), &m);
    }
    struct {
        // Three float weights followed by four index bytes, the layout that XYZB4 has when its
        // last beta is read as UBYTE4.
        float x, y, z, w[3];
        uint8_t index[4];
    } v{0, 0, 0.5f, {0.5f, 0.25f, 0.125f}, {7, 2, 15, 4}};
    const uint32_t fvf = FVF_XYZB4 | FVF_LASTBETA_UBYTE4;
    // Captures v by reference and reads the device state on each call, so later changes to either
    // take effect.
    auto pixelX = [&] { return ffref::ProcessVertex(State(), ffref::ReadVertex(fvf, &v)).x; };
    dev->SetRenderState(RS_LIGHTING, 0);
    dev->SetRenderState(RS_VERTEXBLEND, VBF_3WEIGHTS);
    dev->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 1);
    // 0.5 x 7 + 0.25 x 2 + 0.125 x 15 + the implied 0.125 x 4 = 6.375.
    EXPECT_FLOAT_EQ(pixelX(), 32 * (1 + 6.375f / 16));
    // Two weights read: the remaining 0.25 goes to byte 2's matrix 15.
    dev->SetRenderState(RS_VERTEXBLEND, VBF_2WEIGHTS);
    // 0.5 x 7 + 0.25 x 2 + 0.25 x 15 = 7.75.
    EXPECT_FLOAT_EQ(pixelX(), 32 * (1 + 7.75f / 16));
    // A byte past the last matrix picks matrix 15.
    dev->SetRenderState(RS_VERTEXBLEND, VBF_3WEIGHTS);
    v.index[3] = 200;
    // The sum is 3.5 + 0.5 + 1.875 + 1.875, since the last two weights now both use matrix 15.
    EXPECT_FLOAT_EQ(pixelX(), 32 * (1 + 7.75f / 16));
    // Off, the same weights blend matrices 0 to 3 in order.
    dev->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 0);
    // 0.5 x 0 + 0.25 x 1 + 0.125 x 2 + 0.125 x 3 = 0.875; the index bytes no longer count.
    EXPECT_FLOAT_EQ(pixelX(), 32 * (1 + 0.875f / 16));
}

TEST(FfRefCube, FacesAndCoordinatesOfDirections) {
    // Faces run +X, -X, +Y, -Y, +Z, -Z. The largest component picks the face, and the other two
    // are divided by its size and moved from -1..1 to 0..1. For (1, 0.5, -0.5) on +X, u comes from
    // -z as (0.5 + 1) / 2 = 0.75 and v from -y as (-0.5 + 1) / 2 = 0.25.
    const struct {
        float d[3];
        uint32_t face;
        float u, v;
    } cases[] = {
        {{1, 0.5f, -0.5f}, 0, 0.75f, 0.25f}, {{-1, 0.5f, -0.5f}, 1, 0.25f, 0.25f},
        {{0.5f, 1, 0.5f}, 2, 0.75f, 0.75f},  {{0.5f, -1, 0.5f}, 3, 0.75f, 0.25f},
        {{0.5f, 0.5f, 1}, 4, 0.75f, 0.25f},  {{0.5f, 0.5f, -1}, 5, 0.25f, 0.25f},
    };
    for (const auto& c : cases) {
        // 9 is no face number, so a call that leaves the output unwritten fails the check.
        uint32_t face = 9;
        float u = 0, v = 0;
        ffref::CubeFace(c.d, &face, &u, &v);
        EXPECT_EQ(face, c.face);
        EXPECT_FLOAT_EQ(u, c.u) << "face " << c.face;
        EXPECT_FLOAT_EQ(v, c.v) << "face " << c.face;
    }
}

}  // namespace

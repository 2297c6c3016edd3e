// The texture-stage combiner against the oracle: every operation the device
// runs, with the argument modifiers, TEMP and RESULTARG, the third argument
// of MULTIPLYADD and LERP, DOTPRODUCT3 replicated to alpha, the specular
// add, the alpha test at its boundary and the blend rows the materials use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testkit/ffref.h"
#include "testkit/gfx8test.h"

using namespace gfx8;
using gfx8test::Image;
using gfx8test::Scene;
using gfx8test::TLVertex;

namespace {

// A row of the target holds one state and the first kSamples columns its samples, so one snapshot
// checks up to kSide states. More cases than rows have to be drawn in batches.
constexpr uint32_t kSide = 64;
constexpr uint32_t kSamples = 8;

// Colours that reach the clamps and the 0.5 of the signed operations.
constexpr uint32_t kDiffuse[kSamples] = {0x80FF8040, 0xFF000000, 0x00FFFFFF, 0x40204080,
                                         0xC0C0C0C0, 0xFF7F7F7F, 0x10F0E0D0, 0xFFFFFFFF};
// Entry k belongs with entry k of kDiffuse and kSpecular: DrawRow puts the three into pixel k and
// Sample feeds the same three to the oracle.
constexpr uint32_t kTexels[kSamples] = {0xFF4080C0, 0x80808080, 0xFFFFFFFF, 0x00000000,
                                        0x7F102030, 0xC0FF00FF, 0x2060A0E0, 0xFF818181};
constexpr uint32_t kSpecular[kSamples] = {0x00000000, 0xFF101010, 0x80406080, 0x40FFFFFF,
                                          0x20202020, 0xFF000080, 0x00808000, 0xC0303030};
// As ARGB the channels are 0.6, 0.4, 0.8 and 0.2, all different, so a swapped channel or a missed
// alpha replicate changes the result.
constexpr uint32_t kFactor = 0x9966CC33;

// Draws one row of kSamples pixels, pixel k with diffuse, specular and the
// texel k of the stage textures.
void DrawRow(Scene& s, uint32_t row) {
    std::vector<TLVertex> v;
    for (uint32_t k = 0; k < kSamples; ++k) {
        const float x0 = static_cast<float>(k), x1 = x0 + 1, y0 = static_cast<float>(row), y1 = y0 + 1;
        // The centre of texel k, for example 3.5 / 8 = 0.4375 for k = 3. The four corners share
        // it, so the coordinate does not vary across the pixel.
        const float u = (static_cast<float>(k) + 0.5f) / kSamples;
        const TLVertex a{x0, y0, 0, 1, kDiffuse[k], kSpecular[k], u, 0.5f, u, 0.5f};
        TLVertex b = a, c = a, d = a;
        // b is the top right corner, c the bottom left and d the bottom right; the triangles are
        // a, b, c and c, b, d.
        b.x = x1, c.y = y1, d.x = x1, d.y = y1;
        for (const TLVertex& t : {a, b, c, c, b, d}) v.push_back(t);
    }
    s.DrawTL(v, PT_TRIANGLELIST);
}

ffref::PixelIn Sample(uint32_t k) {
    ffref::PixelIn in;
    in.diffuse = ffref::FromArgb(kDiffuse[k]);
    in.specular = ffref::FromArgb(kSpecular[k]);
    // The oracle gets the texel on all its stages, while the fixture binds the texture to stages 0
    // and 1. A test that reads TA_TEXTURE on a later stage has to bind it there too.
    for (auto& t : in.texture) t = ffref::FromArgb(kTexels[k]);
    return in;
}

// A scene drawing into an A8R8G8B8 target, so alpha results show, with the
// sample texture on stages 0 and 1.
class GlStages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.Ok());
        ASSERT_EQ(s.dev->CreateRenderTarget(kSide, kSide, FMT_A8R8G8B8, 0, 1, &target), OK);
        ASSERT_EQ(s.dev->SetRenderTarget(target, nullptr), OK);
        // One row of kSamples texels, so the column alone selects the sample.
        texture =
            s.MakeTexture(kSamples, 1, FMT_A8R8G8B8, std::vector<uint32_t>(kTexels, kTexels + kSamples));
        ASSERT_NE(texture, nullptr);
        for (uint32_t st = 0; st < 2; ++st) {
            s.dev->SetTexture(st, texture);
            s.dev->SetTextureStageState(st, TSS_ADDRESSU, TADDRESS_CLAMP);
            s.dev->SetTextureStageState(st, TSS_ADDRESSV, TADDRESS_CLAMP);
        }
        s.dev->SetRenderState(RS_TEXTUREFACTOR, kFactor);
    }
    // SetUp can stop at any of its assertions, hence the null checks. The default target is
    // restored before the test's own surface is released.
    void TearDown() override {
        if (s.dev) s.dev->SetRenderTarget(nullptr, nullptr);
        if (texture) texture->Release();
        if (target) target->Release();
    }
    void ClearTarget(uint32_t argb) { s.dev->Clear(0, nullptr, CLEAR_TARGET, argb, 1.0f, 0); }
    // Reads the fixture's own target, since the scene's default one has no alpha channel.
    Image Snap() { return s.Snapshot(target); }

    Scene s{kSide, kSide, FMT_X8R8G8B8, FMT_UNKNOWN};
    // Owned by the fixture, like the texture below, and released in TearDown while the scene still
    // exists.
    Surface* target = nullptr;
    Texture* texture = nullptr;
};

// One operation with its arguments, used for colour and alpha alike. arg0 is the third argument,
// which MULTIPLYADD and LERP read.
struct OpCase {
    uint32_t op;
    uint32_t arg0, arg1, arg2;
};

// Arguments print in hexadecimal because they are a source combined with modifier bits.
std::string Name(const OpCase& c) {
    char b[64];
    std::snprintf(b, sizeof b, "op %u args %02X %02X %02X", c.op, c.arg0, c.arg1, c.arg2);
    return b;
}

// Every operation the device runs, with arguments over every source and
// modifier.
std::vector<OpCase> OpCases() {
    const uint32_t ops[] = {TOP_SELECTARG1,
                            TOP_SELECTARG2,
                            TOP_MODULATE,
                            TOP_MODULATE2X,
                            TOP_MODULATE4X,
                            TOP_ADD,
                            TOP_ADDSIGNED,
                            TOP_ADDSIGNED2X,
                            TOP_SUBTRACT,
                            TOP_ADDSMOOTH,
                            TOP_BLENDDIFFUSEALPHA,
                            TOP_BLENDTEXTUREALPHA,
                            TOP_BLENDFACTORALPHA,
                            TOP_BLENDTEXTUREALPHAPM,
                            TOP_BLENDCURRENTALPHA,
                            TOP_MODULATEALPHA_ADDCOLOR,
                            TOP_MODULATECOLOR_ADDALPHA,
                            TOP_MODULATEINVALPHA_ADDCOLOR,
                            TOP_MODULATEINVCOLOR_ADDALPHA,
                            TOP_DOTPRODUCT3,
                            TOP_MULTIPLYADD,
                            TOP_LERP};
    // The first row uses plain sources, the second puts a complement or an alpha replicate on each
    // argument, and the third combines both modifiers on arg1. With 22 operations this makes 66
    // cases.
    const OpCase args[] = {
        {0, TA_SPECULAR, TA_TEXTURE, TA_DIFFUSE},
        {0, TA_TFACTOR | TA_COMPLEMENT, TA_TEXTURE | TA_COMPLEMENT, TA_DIFFUSE | TA_ALPHAREPLICATE},
        {0, TA_DIFFUSE | TA_ALPHAREPLICATE, TA_TFACTOR | TA_ALPHAREPLICATE | TA_COMPLEMENT, TA_SPECULAR},
    };
    std::vector<OpCase> out;
    for (uint32_t op : ops)
        for (const OpCase& a : args) out.push_back({op, a.arg0, a.arg1, a.arg2});
    return out;
}

TEST_F(GlStages, EveryOperationWithModifiersMatchesTheOracle) {
    const std::vector<OpCase> cases = OpCases();
    // One row a case, the operation on colour and on alpha at once.
    for (size_t first = 0; first < cases.size(); first += kSide) {
        ClearTarget(0x00000000);
        const size_t end = std::min(cases.size(), first + kSide);
        std::vector<DeviceState> states;
        for (size_t i = first; i < end; ++i) {
            const OpCase& c = cases[i];
            // Colour and alpha get the same operation and arguments, so one pixel checks both
            // halves of the combiner.
            s.Stage(0, c.op, c.arg1, c.arg2, c.op, c.arg1, c.arg2);
            s.dev->SetTextureStageState(0, TSS_COLORARG0, c.arg0);
            s.dev->SetTextureStageState(0, TSS_ALPHAARG0, c.arg0);
            DrawRow(s, static_cast<uint32_t>(i - first));
            // The state is copied after each row because the picture is read once for the whole
            // batch, when the device already holds the last case's state.
            states.push_back(s.State());
        }
        const Image img = Snap();
        for (size_t r = 0; r < states.size(); ++r)
            for (uint32_t k = 0; k < kSamples; ++k) {
                const uint32_t want = ffref::ToArgb(ffref::ShadePixel(states[r], Sample(k)).color);
                EXPECT_PIXEL(img, k, static_cast<uint32_t>(r), want, 1)
                    << Name(cases[first + r]) << ", sample " << k;
            }
    }
}

TEST_F(GlStages, SecondStageCurrentTempAndResultArgument) {
    // Stage 0 always combines texture and diffuse; the columns vary where its result goes and what
    // stages 1 and 2 make of it. In the first case red of sample 5 is 0x7F + 0x7F = 0xFE, as
    // CURRENT is still the diffuse colour.
    const struct {
        const char* name;
        uint32_t op0, result0, op1, arg1a, arg1b, result1, op2, arg2a, arg2b;
    } cases[] = {
        // Stage 0 into TEMP leaves CURRENT as diffuse for stage 1.
        {"temp then current", TOP_MODULATE, TA_TEMP, TOP_ADD, TA_CURRENT, TA_TEMP, TA_CURRENT, TOP_DISABLE, 0,
         0},
        {"current chain", TOP_MODULATE2X, TA_CURRENT, TOP_SUBTRACT, TA_CURRENT, TA_TFACTOR, TA_CURRENT,
         TOP_DISABLE, 0, 0},
        {"temp read by stage 2", TOP_SELECTARG1, TA_TEMP, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TA_CURRENT,
         TOP_LERP, TA_TEMP, TA_CURRENT},
        {"both into temp", TOP_ADD, TA_TEMP, TOP_ADDSIGNED, TA_TEMP, TA_SPECULAR, TA_TEMP, TOP_SELECTARG1,
         TA_TEMP, TA_CURRENT},
    };
    ClearTarget(0);
    std::vector<DeviceState> states;
    uint32_t row = 0;
    for (const auto& c : cases) {
        // Stages 0 to 2 are set again for each case, so a stage 2 used by one row is disabled for
        // the next where needed.
        s.Stage(0, c.op0, TA_TEXTURE, TA_DIFFUSE, c.op0, TA_TEXTURE, TA_DIFFUSE);
        s.dev->SetTextureStageState(0, TSS_RESULTARG, c.result0);
        s.Stage(1, c.op1, c.arg1a, c.arg1b, c.op1, c.arg1a, c.arg1b);
        s.dev->SetTextureStageState(1, TSS_RESULTARG, c.result1);
        s.Stage(2, c.op2, c.arg2a, c.arg2b, c.op2 == TOP_DISABLE ? TOP_DISABLE : c.op2, c.arg2a, c.arg2b);
        // The third argument is LERP's weight in the case that reads TEMP in stage 2: the diffuse
        // alpha for colour, the factor's alpha for alpha.
        s.dev->SetTextureStageState(2, TSS_COLORARG0, TA_DIFFUSE | TA_ALPHAREPLICATE);
        s.dev->SetTextureStageState(2, TSS_ALPHAARG0, TA_TFACTOR);
        DrawRow(s, row++);
        states.push_back(s.State());
    }
    const Image img = Snap();
    for (size_t r = 0; r < states.size(); ++r)
        for (uint32_t k = 0; k < kSamples; ++k)
            EXPECT_PIXEL(img, k, static_cast<uint32_t>(r),
                         ffref::ToArgb(ffref::ShadePixel(states[r], Sample(k)).color), 1)
                << cases[r].name << ", sample " << k;
}

TEST_F(GlStages, DotProductReplicatesToAlphaAndDisabledAlphaKeepsCurrent) {
    ClearTarget(0);
    // DOTPRODUCT3 overrides an alpha op that would give the texture alpha.
    s.Stage(0, TOP_DOTPRODUCT3, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT);
    DrawRow(s, 0);
    // Kept before the stages are changed for the second row, because the oracle needs the state
    // each row was drawn with.
    const DeviceState dp3 = s.State();
    // Stage 1 with its alpha disabled keeps stage 0's alpha.
    s.Stage(0, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT);
    s.Stage(1, TOP_MODULATE, TA_TEXTURE, TA_CURRENT, TOP_DISABLE, TA_DIFFUSE, TA_CURRENT);
    DrawRow(s, 1);
    const DeviceState keep = s.State();
    const Image img = Snap();
    for (uint32_t k = 0; k < kSamples; ++k) {
        const ffref::Color d = ffref::ShadePixel(dp3, Sample(k)).color;
        // This checks the oracle itself, so that the pixel comparison after it really demands the
        // replicated alpha.
        EXPECT_FLOAT_EQ(d.a, d.r);
        EXPECT_PIXEL(img, k, 0, ffref::ToArgb(d), 1) << "sample " << k;
        EXPECT_PIXEL(img, k, 1, ffref::ToArgb(ffref::ShadePixel(keep, Sample(k)).color), 1) << "sample " << k;
        // Compared with the texel directly and without tolerance, independent of the oracle.
        EXPECT_EQ(img.At(k, 1) >> 24, kTexels[k] >> 24) << "sample " << k;
    }
}

TEST_F(GlStages, SpecularAddsAfterTheStages) {
    ClearTarget(0);
    s.Stage(0, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT);
    // Both rows share the stage setup and differ in this state alone. Sample 1 has black diffuse,
    // so its colour is 0x101010 with the add and black without it.
    s.dev->SetRenderState(RS_SPECULARENABLE, 1);
    DrawRow(s, 0);
    const DeviceState on = s.State();
    s.dev->SetRenderState(RS_SPECULARENABLE, 0);
    DrawRow(s, 1);
    const DeviceState off = s.State();
    const Image img = Snap();
    for (uint32_t k = 0; k < kSamples; ++k) {
        EXPECT_PIXEL(img, k, 0, ffref::ToArgb(ffref::ShadePixel(on, Sample(k)).color), 1) << k;
        EXPECT_PIXEL(img, k, 1, ffref::ToArgb(ffref::ShadePixel(off, Sample(k)).color), 1) << k;
    }
}

TEST_F(GlStages, AlphaTestBoundaryAt128) {
    const struct {
        uint32_t func;
        // Written out by hand, so this test does not depend on the oracle for which pixels pass.
        bool passes[3];  // alpha 127, 128, 129
    } cases[] = {
        {CMP_GREATER, {false, false, true}},
        {CMP_LESSEQUAL, {true, true, false}},
        {CMP_GREATEREQUAL, {false, true, true}},
        {CMP_EQUAL, {false, true, false}},
    };
    // Opaque black is what a rejected pixel leaves behind, and it differs from the red of the
    // quads in alpha too at each of the three values.
    ClearTarget(0xFF000000);
    s.Stage(0, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT);
    s.dev->SetRenderState(RS_ALPHATESTENABLE, 1);
    s.dev->SetRenderState(RS_ALPHAREF, 128);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        s.dev->SetRenderState(RS_ALPHAFUNC, cases[i].func);
        for (uint32_t a = 0; a < 3; ++a) {
            // Steps of two leave a cleared pixel between neighbours, so the quads do not touch.
            const float x = static_cast<float>(a * 2), y = static_cast<float>(i * 2);
            // a is unsigned, so the shift into the top byte is well defined: a = 1 gives
            // 0x80FF0000. The alpha written to the target also shows that the pixel came from this
            // quad.
            s.Quad(x, y, x + 1, y + 1, (127 + a) << 24 | 0x00FF0000);
        }
    }
    const Image img = Snap();
    for (uint32_t i = 0; i < std::size(cases); ++i)
        for (uint32_t a = 0; a < 3; ++a) {
            const uint32_t want = cases[i].passes[a] ? ((127 + a) << 24 | 0x00FF0000) : 0xFF000000;
            EXPECT_PIXEL(img, a * 2, i * 2, want, 0) << "func " << cases[i].func << " alpha " << 127 + a;
        }
}

TEST_F(GlStages, BlendRowsOfTheMaterials) {
    // SRCBLEND, DESTBLEND of the rows a material's blend mode gives.
    const uint32_t rows[][2] = {
        {BLEND_ONE, BLEND_ZERO},          {BLEND_SRCALPHA, BLEND_INVSRCALPHA},
        {BLEND_ONE, BLEND_ONE},           {BLEND_SRCALPHA, BLEND_ONE},
        {BLEND_ZERO, BLEND_INVSRCALPHA},  {BLEND_DESTCOLOR, BLEND_ONE},
        {BLEND_SRCALPHA, BLEND_ZERO},     {BLEND_ZERO, BLEND_SRCCOLOR},
        {BLEND_ZERO, BLEND_ONE},          {BLEND_DESTCOLOR, BLEND_SRCCOLOR},
        {BLEND_SRCCOLOR, BLEND_ZERO},     {BLEND_SRCCOLOR, BLEND_ONE},
        {BLEND_ONE, BLEND_SRCALPHA},      {BLEND_ONE, BLEND_INVSRCALPHA},
        {BLEND_SRCALPHA, BLEND_SRCCOLOR}, {BLEND_INVDESTCOLOR, BLEND_DESTALPHA},
        {BLEND_BOTHSRCALPHA, BLEND_ZERO}, {BLEND_SRCALPHASAT, BLEND_ONE},
    };
    ClearTarget(0);
    s.Stage(0, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT);
    // The destination: the texels, drawn unblended.
    s.Stage(0, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT);
    // Blending is still off here, so each row holds the raw texels, alpha included. The factors
    // that read destination alpha depend on that.
    for (uint32_t r = 0; r < std::size(rows); ++r) DrawRow(s, r);
    s.Stage(0, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT);
    s.dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
    // The second pass covers the same pixels with the diffuse colours as source, one pair of
    // factors a row.
    for (uint32_t r = 0; r < std::size(rows); ++r) {
        s.dev->SetRenderState(RS_SRCBLEND, rows[r][0]);
        s.dev->SetRenderState(RS_DESTBLEND, rows[r][1]);
        DrawRow(s, r);
    }
    const Image img = Snap();
    for (uint32_t r = 0; r < std::size(rows); ++r)
        for (uint32_t k = 0; k < kSamples; ++k) {
            // Source is the diffuse colour and destination the texel. For SRCALPHA, ONE at sample
            // 3 the destination is 0, so red is 0x20 * 0x40 / 255, about 8.
            const ffref::Color want = ffref::Blend(rows[r][0], rows[r][1], ffref::FromArgb(kDiffuse[k]),
                                                   ffref::FromArgb(kTexels[k]));
            EXPECT_PIXEL(img, k, r, ffref::ToArgb(want), 1)
                << "blend " << rows[r][0] << ", " << rows[r][1] << " sample " << k;
        }
}

}  // namespace

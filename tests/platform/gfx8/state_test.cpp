// The state store: defaults, ranges, lights, transforms, viewport, shaders,
// ValidateDevice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx8_fixture.h"

using namespace gfx8;

namespace {

// Fixture with an open device for the tests of its state store. Values go in through the device's
// setters and come back through its getters, with RS and TSS as short forms that also check the
// return code. Where a getter cannot show enough, such as the list of enabled lights, a test looks
// into State() directly.
class Gfx8State : public gfx8test::Gfx8Test {
protected:
    void SetUp() override {
        Gfx8Test::SetUp();
        Open();
    }
    uint32_t RS(uint32_t s) {
        // A value that no test expects, so a getter that returns OK without writing still fails
        // the comparison.
        uint32_t v = 0xDEADBEEF;
        EXPECT_EQ(dev->GetRenderState(s, &v), OK);
        return v;
    }
    uint32_t TSS(uint32_t stage, uint32_t t) {
        uint32_t v = 0xDEADBEEF;
        EXPECT_EQ(dev->GetTextureStageState(stage, t, &v), OK);
        return v;
    }
};

// Render states are 32-bit words, and those with a float meaning carry the float's bit pattern:
// 1.0f is 0x3F800000, not 1. memcpy does this without breaking the aliasing rules.
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST_F(Gfx8State, Defaults) {
    const struct {
        uint32_t state, value;
    } rs[] = {
        {RS_ZENABLE, 1},  // an automatic depth buffer exists
        {RS_FILLMODE, FILL_SOLID},
        {RS_ZWRITEENABLE, 1},
        {RS_SRCBLEND, BLEND_ONE},
        {RS_DESTBLEND, BLEND_ZERO},
        {RS_CULLMODE, CULL_CCW},
        {RS_ZFUNC, CMP_LESSEQUAL},
        {RS_ALPHAFUNC, CMP_ALWAYS},
        {RS_ALPHABLENDENABLE, 0},
        {RS_FOGEND, bits(1.0f)},
        {RS_FOGDENSITY, bits(1.0f)},
        {RS_STENCILMASK, 0xFFFFFFFF},
        {RS_STENCILFUNC, CMP_ALWAYS},
        {RS_TEXTUREFACTOR, 0xFFFFFFFF},
        {RS_LIGHTING, 1},
        {RS_CLIPPING, 1},
        {RS_COLORVERTEX, 1},
        {RS_DIFFUSEMATERIALSOURCE, MCS_COLOR1},
        {RS_SPECULARMATERIALSOURCE, MCS_COLOR2},
        {RS_AMBIENTMATERIALSOURCE, MCS_MATERIAL},
        {RS_SOFTWAREVERTEXPROCESSING, 0},
        {RS_COLORWRITEENABLE, 0xF},
    };
    // The failure message is the number of the state, since the table has no names.
    for (const auto& c : rs) EXPECT_EQ(RS(c.state), c.value) << c.state;
    // Only stage 0 starts switched on. The disabled colour op of stage 1 ends the chain there.
    EXPECT_EQ(TSS(0, TSS_COLOROP), TOP_MODULATE);
    EXPECT_EQ(TSS(1, TSS_COLOROP), TOP_DISABLE);
    EXPECT_EQ(TSS(0, TSS_ALPHAOP), TOP_SELECTARG1);
    EXPECT_EQ(TSS(7, TSS_ALPHAOP), TOP_DISABLE);
    // Each stage starts with the texture coordinate set of its own number, so the default differs
    // from stage to stage and cannot be one shared constant.
    EXPECT_EQ(TSS(3, TSS_TEXCOORDINDEX), 3u);
    EXPECT_EQ(TSS(2, TSS_COLORARG1), TA_TEXTURE);
    EXPECT_EQ(TSS(2, TSS_COLORARG2), TA_CURRENT);
    EXPECT_EQ(TSS(0, TSS_MINFILTER), TEXF_POINT);
    EXPECT_EQ(TSS(0, TSS_MIPFILTER), TEXF_NONE);
    EXPECT_EQ(TSS(0, TSS_ADDRESSW), TADDRESS_WRAP);
    EXPECT_EQ(TSS(0, TSS_MAXANISOTROPY), 1u);
    EXPECT_EQ(TSS(0, TSS_RESULTARG), TA_CURRENT);
    Matrix m;
    ASSERT_EQ(dev->GetTransform(TS_WORLDMATRIX(200), &m), OK);
    // One element on the diagonal and one off it stand for the whole identity matrix, at an index
    // far from the first world matrix.
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][1], 0.0f);
    Viewport v;
    ASSERT_EQ(dev->GetViewport(&v), OK);
    // The viewport starts as the full target, which the fixture opens as 64 by 48.
    EXPECT_EQ(v.Width, 64u);
    EXPECT_EQ(v.Height, 48u);
    EXPECT_EQ(v.MaxZ, 1.0f);
}

TEST_F(Gfx8State, GammaRampStartsAsEveryLevelAndLastsAcrossReset) {
    GammaRamp ramp{};
    dev->GetGammaRamp(&ramp);
    // Steps of 51 visit 0, 51 and so on up to 255, so both ends are included. Multiplying by 257
    // spreads 8 bits over 16: 0 stays 0, 51 becomes 13107 and 255 becomes 65535.
    for (int i = 0; i < 256; i += 51) {
        EXPECT_EQ(ramp.red[i], i * 257) << i;
        EXPECT_EQ(ramp.green[i], i * 257) << i;
        EXPECT_EQ(ramp.blue[i], i * 257) << i;
    }
    // 7 * 257 is 1799, so 1234 cannot be mistaken for a ramp that Reset put back to its default.
    ramp.green[7] = 1234;
    dev->SetGammaRamp(0, &ramp);
    // Reset takes a pointer it may write through, so it gets a copy and the fixture's parameters
    // stay as they were.
    PresentParameters pp = params;
    ASSERT_EQ(dev->Reset(&pp), OK);
    GammaRamp after{};
    dev->GetGammaRamp(&after);
    EXPECT_EQ(after.green[7], 1234);
}

// Tries the last accepted and the first refused index of each table in the store.
TEST_F(Gfx8State, RangesOfTheStore) {
    EXPECT_EQ(dev->SetRenderState(255, 7), OK);  // unknown states are kept
    EXPECT_EQ(RS(255), 7u);
    EXPECT_EQ(dev->SetRenderState(256, 7), ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTextureStageState(7, TSS_RESULTARG, TA_TEMP), OK);
    EXPECT_EQ(TSS(7, TSS_RESULTARG), TA_TEMP);
    // Stages run from 0 to 7. State types 0 and 32 are both refused, so the type has a lower limit
    // as well as an upper one.
    EXPECT_EQ(dev->SetTextureStageState(8, TSS_COLOROP, 1), ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTextureStageState(0, 32, 1), ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTextureStageState(0, 0, 1), ERR_INVALIDCALL);
    Matrix m{};
    m.m[3][0] = 5.0f;
    for (uint32_t s : {uint32_t{TS_VIEW}, uint32_t{TS_PROJECTION}, uint32_t{TS_TEXTURE0},
                       uint32_t{TS_TEXTURE7}, uint32_t{TS_WORLD}, TS_WORLDMATRIX(255)})
        EXPECT_EQ(dev->SetTransform(s, &m), OK) << s;
    // These numbers lie in the gaps around the view, projection, texture and world ranges.
    // Transform numbers are not one continuous run, so a single upper limit would not be enough.
    for (uint32_t s : {0u, 1u, 4u, 15u, 24u, 255u, 512u})
        EXPECT_EQ(dev->SetTransform(s, &m), ERR_INVALIDCALL) << s;
    Matrix back;
    dev->GetTransform(TS_WORLDMATRIX(255), &back);
    EXPECT_EQ(back.m[3][0], 5.0f);
    const float c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // There are 96 vertex constants: 94 + 2 just fits and 95 + 2 does not. For 0xFFFFFFFF the sum
    // wraps to 1 in 32 bits, so a check on start + count alone would let it through.
    EXPECT_EQ(dev->SetVertexShaderConstant(94, c, 2), OK);
    EXPECT_EQ(dev->SetVertexShaderConstant(95, c, 2), ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetVertexShaderConstant(0xFFFFFFFF, c, 2), ERR_INVALIDCALL);
    // Pixel shaders have eight constants, so one more from c7 fits and two do not.
    EXPECT_EQ(dev->SetPixelShaderConstant(7, c, 1), OK);
    EXPECT_EQ(dev->SetPixelShaderConstant(7, c, 2), ERR_INVALIDCALL);
    float out[4];
    ASSERT_EQ(dev->GetVertexShaderConstant(95, out, 1), OK);
    // c95 got the second group of four, which ends in 8. A refused call that had still written its
    // first register would have left a 4 here.
    EXPECT_EQ(out[3], 8.0f);
    EXPECT_EQ(dev->SetTexture(8, nullptr), ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetStreamSource(1, nullptr, 0), ERR_INVALIDCALL);
}

TEST_F(Gfx8State, MultiplyTransformAppliesTheNewMatrixFirst) {
    Matrix t{}, s{};
    // Both start as identity, so each matrix differs from it in a single element.
    for (int i = 0; i < 4; ++i) t.m[i][i] = s.m[i][i] = 1.0f;
    t.m[3][0] = 10.0f;  // translate x by 10
    s.m[0][0] = 2.0f;   // scale x by 2
    dev->SetTransform(TS_WORLD, &t);
    ASSERT_EQ(dev->MultiplyTransform(TS_WORLD, &s), OK);
    Matrix r;
    dev->GetTransform(TS_WORLD, &r);
    EXPECT_EQ(r.m[0][0], 2.0f);
    // Vectors are rows, so the product is s * t and the translation stays 10. In the other order
    // it would be scaled as well and come out as 20.
    EXPECT_EQ(r.m[3][0], 10.0f);  // scale, then translate
}

// Lights are kept by index without a fixed limit: 4101 and 3 can exist with nothing in between,
// and an index never set is an error to read.
TEST_F(Gfx8State, LightsAtAnyIndex) {
    Light l{};
    l.Type = LIGHT_POINT;
    l.Range = 50.0f;
    EXPECT_EQ(dev->SetLight(4101, &l), OK);
    EXPECT_EQ(dev->SetLight(3, &l), OK);
    l.Type = 0;
    // A light with type 0 is refused and must not be stored either; the GetLight(5) and
    // GetLightEnable(5) calls below check that index 5 still does not exist.
    EXPECT_EQ(dev->SetLight(5, &l), ERR_INVALIDCALL);
    Light back;
    ASSERT_EQ(dev->GetLight(4101, &back), OK);
    EXPECT_EQ(back.Range, 50.0f);
    EXPECT_EQ(dev->GetLight(5, &back), ERR_INVALIDCALL);
    int32_t on = -1;
    EXPECT_EQ(dev->GetLightEnable(5, &on), ERR_INVALIDCALL);

    // Enabling a light never set gives the default directional light.
    ASSERT_EQ(dev->LightEnable(9, 1), OK);
    ASSERT_EQ(dev->GetLight(9, &back), OK);
    EXPECT_EQ(back.Type, LIGHT_DIRECTIONAL);
    EXPECT_EQ(back.Diffuse.r, 1.0f);
    EXPECT_EQ(back.Direction.z, 1.0f);
    dev->LightEnable(4101, 1);
    dev->LightEnable(3, 1);
    dev->LightEnable(3, 1);
    // Enabled in the order 9, 4101, 3 and 3 again, yet the list is ascending and holds 3 once.
    // Code that walks the list can rely on both.
    EXPECT_EQ(State().enabledLights, (std::vector<uint32_t>{3, 9, 4101}));
    dev->LightEnable(9, 0);
    EXPECT_EQ(State().enabledLights, (std::vector<uint32_t>{3, 4101}));
    // Disabling takes the light out of the list but does not delete it, so the query still
    // succeeds and reports 0.
    ASSERT_EQ(dev->GetLightEnable(9, &on), OK);
    EXPECT_EQ(on, 0);
}

TEST_F(Gfx8State, ViewportInsideTheTarget) {
    // The rectangle has to end within 64 by 48: 10 + 54 is 64 and fits, 10 + 55 does not.
    // 0xFFFFFFF0 + 32 wraps to 16, so the check must not trust the 32-bit sum. Both depth limits
    // have to lie within 0..1.
    const struct {
        Viewport v;
        int32_t result;
    } cases[] = {
        {{0, 0, 64, 48, 0.0f, 1.0f}, OK},
        {{10, 8, 54, 40, 0.0f, 0.99997f}, OK},
        {{10, 8, 55, 40, 0.0f, 1.0f}, ERR_INVALIDCALL},
        {{0, 0, 64, 49, 0.0f, 1.0f}, ERR_INVALIDCALL},
        {{0xFFFFFFF0u, 0, 32, 8, 0.0f, 1.0f}, ERR_INVALIDCALL},
        {{0, 0, 8, 8, -0.1f, 1.0f}, ERR_INVALIDCALL},
        {{0, 0, 8, 8, 0.0f, 1.5f}, ERR_INVALIDCALL},
    };
    for (const auto& c : cases) EXPECT_EQ(dev->SetViewport(&c.v), c.result) << c.v.X << " " << c.v.Width;
    // A new render target resets the viewport to its size.
    Texture* t = nullptr;
    // Smaller than the first target in both directions, so a viewport left at the old size would
    // be noticed.
    ASSERT_EQ(dev->CreateTexture(16, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &t), OK);
    Surface* s = nullptr;
    t->GetSurfaceLevel(0, &s);
    ASSERT_EQ(dev->SetRenderTarget(s, nullptr), OK);
    Viewport v;
    dev->GetViewport(&v);
    EXPECT_EQ(v.Width, 16u);
    EXPECT_EQ(v.Height, 8u);
    Surface* small = nullptr;
    ASSERT_EQ(dev->CreateDepthStencilSurface(8, 8, FMT_D16, 0, &small), OK);
    // The depth surface is 8 wide and the target 16; it has to cover the target fully.
    EXPECT_EQ(dev->SetRenderTarget(s, small), ERR_INVALIDCALL);  // smaller than the target
    // A depth surface cannot take the colour role, and below, an image surface is refused although
    // its size and format match the accepted target.
    EXPECT_EQ(dev->SetRenderTarget(small, nullptr), ERR_INVALIDCALL);
    Surface* image = nullptr;
    ASSERT_EQ(dev->CreateImageSurface(16, 8, FMT_A8R8G8B8, &image), OK);
    EXPECT_EQ(dev->SetRenderTarget(image, nullptr), ERR_INVALIDCALL);
    // The test gives back the references it was handed by GetSurfaceLevel and the create calls;
    // the texture's own follows last.
    for (Surface* x : {s, small, image}) x->Release();
    t->Release();
}

// A block of `words` words; the words after the header are nops.
std::vector<uint32_t> codeBlock(uint32_t version, uint32_t words) {
    std::vector<uint32_t> c(words, 0);
    c[0] = version;
    // The header is the version and then the length of the whole block in bytes, so callers that
    // want a faulty length overwrite word 1 afterwards.
    c[1] = words * 4;
    return c;
}

TEST_F(Gfx8State, ShaderHandles) {
    // VSD_CONST(10, 1) announces one constant for c10, and the four words after it are its value
    // (0, 0, 0, 1), written as raw float bits.
    const uint32_t decl[] = {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT3), VSD_CONST(10, 1), 0, 0, 0, 0x3F800000u,
                             VSD_END};
    uint32_t ff = 0, vs = 0;
    // A null function makes a handle for the fixed pipeline that carries only the declaration.
    ASSERT_EQ(dev->CreateVertexShader(decl, nullptr, &ff, 0), OK);
    std::vector<uint32_t> code = codeBlock(VS_VERSION(1, 1), 8);
    ASSERT_EQ(dev->CreateVertexShader(decl, code.data(), &vs, USAGE_VS_SOFTWAREPROCESSING), OK);
    EXPECT_EQ(ff & 1, 1u);  // handles are odd, FVF codes even
    EXPECT_EQ(vs & 1, 1u);
    EXPECT_NE(ff, vs);
    // The stored code has all 8 words, so the length in the header was converted from 32 bytes.
    EXPECT_EQ(core_VertexShader(dev, vs)->code.size(), 8u);
    // Selecting the shader is what must have loaded c10 by the time it is read below.
    ASSERT_EQ(dev->SetVertexShader(vs), OK);
    float c10[4];
    dev->GetVertexShaderConstant(10, c10, 1);
    EXPECT_EQ(c10[3], 1.0f);  // loaded from the declaration
    EXPECT_EQ(dev->SetVertexShader(0x2C4), OK);
    // 2000 is even, so the number stays odd and is looked up as a handle instead of being read as
    // an FVF code.
    EXPECT_EQ(dev->SetVertexShader(0x2C5 + 2000), ERR_INVALIDCALL);  // no such handle
    EXPECT_EQ(dev->SetVertexShader(0x3000), ERR_INVALIDCALL);        // reserved FVF bits
    std::vector<uint32_t> bad = codeBlock(VS_VERSION(2, 0), 4);
    uint32_t h = 0;
    EXPECT_EQ(dev->CreateVertexShader(decl, bad.data(), &h, 0), ERR_INVALIDCALL);
    bad = codeBlock(VS_VERSION(1, 1), 4);
    // Six bytes are neither a multiple of 4 nor enough for the two header words.
    bad[1] = 6;  // not whole words
    EXPECT_EQ(dev->CreateVertexShader(decl, bad.data(), &h, 0), ERR_INVALIDCALL);
    // The same declaration and null function were accepted above, so the usage value 0x20 is what
    // gets this call refused.
    EXPECT_EQ(dev->CreateVertexShader(decl, nullptr, &h, 0x20), ERR_INVALIDCALL);
    // vs is no longer selected here, since the FVF code replaced it. Once deleted, its handle is
    // unknown to both delete and set.
    ASSERT_EQ(dev->DeleteVertexShader(vs), OK);
    EXPECT_EQ(dev->DeleteVertexShader(vs), ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetVertexShader(vs), ERR_INVALIDCALL);

    std::vector<uint32_t> ps = codeBlock(PS_VERSION(1, 1), 8);
    uint32_t p = 0;
    ASSERT_EQ(dev->CreatePixelShader(ps.data(), &p), OK);
    EXPECT_EQ(dev->SetPixelShader(p), OK);
    EXPECT_EQ(dev->SetPixelShader(p + 2), ERR_INVALIDCALL);
    ps = codeBlock(PS_VERSION(1, 4), 4);
    EXPECT_EQ(dev->CreatePixelShader(ps.data(), &h), ERR_INVALIDCALL);  // the caps say 1.1
    ps = codeBlock(VS_VERSION(1, 1), 4);
    EXPECT_EQ(dev->CreatePixelShader(ps.data(), &h), ERR_INVALIDCALL);
    // This one is deleted while selected, which is allowed and must leave the device with no pixel
    // shader.
    ASSERT_EQ(dev->DeletePixelShader(p), OK);
    // Starts at 1 so that the 0 expected below has to come from the call.
    uint32_t cur = 1;
    dev->GetPixelShader(&cur);
    EXPECT_EQ(cur, 0u);
}

// Stages that ValidateDevice accepts, on the default and the picky profile.
struct StageSetup {
    const char* name;
    // Stages left out of a case are zero, and the loop that copies them stops at the first zero
    // colour op.
    uint32_t stages[3][5];  // colour op, arg1, arg2, alpha op, alpha arg1
    // The expected result from gfx8_ValidateDefault and from gfx8_ValidatePicky for the same
    // stages.
    int32_t normal, picky;
};

TEST(Gfx8Validate, DefaultAndPickyPredicates) {
    // The cases separate the two checks. The picky one also refuses the factor as colour or alpha
    // argument and current as first colour argument of stage 1. That last case uses two stages and
    // fails on the argument, while three stages fail with ERR_TOOMANYOPERATIONS, so two are still
    // within its limit.
    const StageSetup cases[] = {
        {"one stage", {{TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_TEXTURE}}, OK, OK},
        {"factor argument",
         {{TOP_MODULATE, TA_TEXTURE, TA_TFACTOR, TOP_SELECTARG1, TA_TEXTURE}},
         OK,
         ERR_UNSUPPORTEDCOLORARG},
        {"factor alpha",
         {{TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_TFACTOR}},
         OK,
         ERR_UNSUPPORTEDALPHAARG},
        {"premodulate",
         {{TOP_PREMODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_TEXTURE}},
         ERR_UNSUPPORTEDCOLOROPERATION,
         ERR_UNSUPPORTEDCOLOROPERATION},
        {"bump alpha",
         {{TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_BUMPENVMAP, TA_TEXTURE}},
         ERR_UNSUPPORTEDALPHAOPERATION,
         ERR_UNSUPPORTEDALPHAOPERATION},
        {"bad argument",
         {{TOP_MODULATE, 7, TA_DIFFUSE, TOP_SELECTARG1, TA_TEXTURE}},
         ERR_UNSUPPORTEDCOLORARG,
         ERR_UNSUPPORTEDCOLORARG},
        {"current on stage 1",
         {{TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_TEXTURE},
          {TOP_MODULATE, TA_CURRENT, TA_TEXTURE, TOP_DISABLE, 0}},
         OK,
         ERR_UNSUPPORTEDCOLORARG},
        {"three stages",
         {{TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_TEXTURE},
          {TOP_MODULATE, TA_TEXTURE, TA_CURRENT, TOP_DISABLE, 0},
          {TOP_ADD, TA_TEXTURE, TA_CURRENT, TOP_DISABLE, 0}},
         OK,
         ERR_TOOMANYOPERATIONS},
    };
    gfx8::Caps caps = gfx8_DefaultProfile().caps;
    for (const StageSetup& c : cases) {
        // A new state with defaults for each case, so stages that are not set stay disabled and
        // nothing is left from the case before.
        DeviceState s{};
        state_SetDefaults(&s, false, true);
        for (int i = 0; i < 3; ++i) {
            if (!c.stages[i][0]) break;
            s.stageState[i][TSS_COLOROP] = c.stages[i][0];
            s.stageState[i][TSS_COLORARG1] = c.stages[i][1];
            s.stageState[i][TSS_COLORARG2] = c.stages[i][2];
            s.stageState[i][TSS_ALPHAOP] = c.stages[i][3];
            s.stageState[i][TSS_ALPHAARG1] = c.stages[i][4];
        }
        uint32_t passes = 0;
        EXPECT_EQ(gfx8_ValidateDefault(s, caps, &passes), c.normal) << c.name;
        EXPECT_EQ(gfx8_ValidatePicky(s, caps, &passes), c.picky) << c.name;
    }
    // Stage 4 and above are never run.
    DeviceState s{};
    state_SetDefaults(&s, false, true);
    // Switches on stages 0 to 4. That is five stages, and four are the most the default check
    // accepts, as disabling stage 4 below shows.
    for (int i = 0; i < 5; ++i) s.stageState[i][TSS_COLOROP] = TOP_SELECTARG1;
    // Starts at 7, so the 1 expected at the end must have been written by the check.
    uint32_t passes = 7;
    EXPECT_EQ(gfx8_ValidateDefault(s, caps, &passes), ERR_TOOMANYOPERATIONS);
    s.stageState[4][TSS_COLOROP] = TOP_DISABLE;
    EXPECT_EQ(gfx8_ValidateDefault(s, caps, &passes), OK);
    EXPECT_EQ(passes, 1u);
}

// The same check reached through the device: the default state passes in one pass, and an
// unsupported operation gives the specific error code.
TEST_F(Gfx8State, ValidateDeviceUsesTheProfile) {
    uint32_t passes = 0;
    ASSERT_EQ(dev->ValidateDevice(&passes), OK);
    EXPECT_EQ(passes, 1u);
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_BUMPENVMAPLUMINANCE);
    EXPECT_EQ(dev->ValidateDevice(&passes), ERR_UNSUPPORTEDCOLOROPERATION);
    // passes held 1 from the first call, so a refusal must actively set it to 0.
    EXPECT_EQ(passes, 0u);
}

}  // namespace

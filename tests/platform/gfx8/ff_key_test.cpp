// The fixed-function key: state that cannot change the program does not
// change the key; state that does, does.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx8_fixture.h"
#include "platform/gfx8/gl/ff_glsl.h"
#include "platform/gfx8/gl/ff_key.h"

using namespace gfx8;
using namespace gfx8::gl;

namespace {

// Holds an open device with one 2D and one cube texture. The tests change device state through dev
// and then call Key, which builds a fresh key from that state, so a key taken earlier stays as a
// snapshot to compare with.
class FfKeys : public gfx8test::Gfx8Test {
protected:
    void SetUp() override {
        Gfx8Test::SetUp();
        // The device has to be open before the textures are made, because both are created through
        // dev.
        Open();
        ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &tex), OK);
        ASSERT_EQ(dev->CreateCubeTexture(4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &cube), OK);
    }
    void TearDown() override {
        // Each stage is unbound first, since a test may leave either texture bound when it ends.
        // The textures are released next, and the base class is torn down last because the calls
        // above it still need the device.
        for (uint32_t i = 0; i < kStageCount; ++i) dev->SetTexture(i, nullptr);
        tex->Release();
        cube->Release();
        Gfx8Test::TearDown();
    }
    // Runs the steps from a vertex format code to a key: parse the code into a layout, reduce that
    // to what the fixed-function program needs, and combine it with the current device state. The
    // default 0x2C4 is XYZRHW (4), diffuse (0x40), specular (0x80) and two texture sets (0x200),
    // that is, a vertex that is already transformed.
    FfKey Key(uint32_t fvf = 0x2C4) {
        VertexLayout l;
        // EXPECT is used because a fatal gtest assertion returns without a value and so does not
        // compile in a function that returns a key.
        EXPECT_EQ(vfmt_ParseFvf(fvf, &l), OK);
        FfLayout fl;
        ff_DescribeLayout(l, &fl);
        FfKey k;
        ff_BuildKey(State(), fl, &k);
        return k;
    }
    Texture* tex = nullptr;
    CubeTexture* cube = nullptr;
};

TEST_F(FfKeys, StateThatCannotMatterLeavesTheKeyAlone) {
    dev->SetTexture(0, tex);
    // SELECTARG1 for both colour and alpha makes the first argument the one that counts, which is
    // what leaves the other arguments in the table below unread.
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    const FfKey base = Key();
    const struct {
        const char* what;
        uint32_t stage, type, value;
    } unread[] = {
        {"second argument of SELECTARG1", 0, TSS_COLORARG2, TA_TFACTOR},
        {"third argument", 0, TSS_COLORARG0, TA_SPECULAR},
        {"alpha's second argument", 0, TSS_ALPHAARG2, TA_SPECULAR | TA_COMPLEMENT},
        {"a stage after the disabled one", 2, TSS_COLOROP, TOP_MODULATE},
        {"arguments of a disabled stage", 1, TSS_COLORARG1, TA_TEMP},
        {"filters (sampler state)", 0, TSS_MINFILTER, TEXF_LINEAR},
        {"addressing (sampler state)", 0, TSS_ADDRESSU, TADDRESS_CLAMP},
    };
    // Each row is tried alone: the old value is saved, the new one set, the key compared, and the
    // old value put back.
    for (const auto& u : unread) {
        uint32_t old = 0;
        dev->GetTextureStageState(u.stage, u.type, &old);
        dev->SetTextureStageState(u.stage, u.type, u.value);
        EXPECT_TRUE(ff_KeyEqual(base, Key())) << u.what;
        // Without this step the rows would pile up, and a failure could come from an earlier row
        // than the one it names.
        dev->SetTextureStageState(u.stage, u.type, old);
    }
    // Values are uniforms, not key.
    dev->SetRenderState(RS_TEXTUREFACTOR, 0x12345678);
    dev->SetRenderState(RS_ALPHAREF, 77);
    // Blending is applied to the output of the fragment program, so neither the switch nor its
    // factors belong in the key.
    dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(RS_SRCBLEND, BLEND_DESTCOLOR);
    EXPECT_TRUE(ff_KeyEqual(base, Key()));
    // Equal keys must also hash alike, or a lookup by hash would miss a program that already
    // exists.
    EXPECT_EQ(ff_KeyHash(base), ff_KeyHash(Key()));
    // Lighting is for transformed vertices only.
    dev->SetRenderState(RS_LIGHTING, 1);
    EXPECT_TRUE(ff_KeyEqual(base, Key()));
}

TEST_F(FfKeys, StateThatChangesTheProgramChangesTheKey) {
    dev->SetTexture(0, tex);
    const FfKey base = Key(FVF_XYZ | FVF_NORMAL | FVF_TEX(1));
    const struct {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so the device and the cube
        // texture arrive as parameters.
        void (*set)(Device*, CubeTexture*);
    } changes[] = {
        {"colour op", [](Device* d, CubeTexture*) { d->SetTextureStageState(0, TSS_COLOROP, TOP_ADD); }},
        {"modifier",
         [](Device* d, CubeTexture*) {
             // TA_CURRENT is the default second argument, so the complement bit is the part that
             // differs from the base.
             d->SetTextureStageState(0, TSS_COLORARG2, TA_CURRENT | TA_COMPLEMENT);
         }},
        {"result into temp",
         [](Device* d, CubeTexture*) { d->SetTextureStageState(0, TSS_RESULTARG, TA_TEMP); }},
        {"cube instead of 2D", [](Device* d, CubeTexture* c) { d->SetTexture(0, c); }},
        {"no texture", [](Device* d, CubeTexture*) { d->SetTexture(0, nullptr); }},
        {"generated coordinates",
         [](Device* d, CubeTexture*) {
             d->SetTextureStageState(0, TSS_TEXCOORDINDEX, TSS_TCI_CAMERASPACEPOSITION);
         }},
        {"texture transform",
         [](Device* d, CubeTexture*) { d->SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, 2); }},
        {"a light", [](Device* d, CubeTexture*) { d->LightEnable(5, 1); }},
        {"no lighting", [](Device* d, CubeTexture*) { d->SetRenderState(RS_LIGHTING, 0); }},
        {"specular", [](Device* d, CubeTexture*) { d->SetRenderState(RS_SPECULARENABLE, 1); }},
        {"vertex fog",
         [](Device* d, CubeTexture*) {
             // The switch is not enough by itself: with both fog modes at FOG_NONE the fog source
             // stays FFFOG_NONE, as the next test shows. A mode has to be set with it.
             d->SetRenderState(RS_FOGENABLE, 1);
             d->SetRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
         }},
        {"alpha test",
         [](Device* d, CubeTexture*) {
             d->SetRenderState(RS_ALPHATESTENABLE, 1);
             d->SetRenderState(RS_ALPHAFUNC, CMP_GREATER);
         }},
        {"a second stage",
         [](Device* d, CubeTexture*) { d->SetTextureStageState(1, TSS_COLOROP, TOP_MODULATE); }},
    };
    for (const auto& c : changes) {
        c.set(dev, cube);
        EXPECT_FALSE(ff_KeyEqual(base, Key(FVF_XYZ | FVF_NORMAL | FVF_TEX(1)))) << c.what;
        // Back to the defaults for the next one.
        for (uint32_t i = 0; i < kStageCount; ++i) dev->SetTexture(i, nullptr);
        // Reset returns the states and lights to their defaults, so a row need not undo its own
        // changes. Stage 0 then gets its texture back, because the base key was built with it
        // bound.
        dev->Reset(&params);
        dev->SetTexture(0, tex);
        // Fatal on purpose: if the defaults did not come back, the later rows would differ from
        // the base for the wrong reason.
        ASSERT_TRUE(ff_KeyEqual(base, Key(FVF_XYZ | FVF_NORMAL | FVF_TEX(1)))) << c.what;
    }
}

TEST_F(FfKeys, FogSourceAndLightCountsFollowTheRules) {
    const struct {
        const char* what;
        uint32_t fvf, vertexMode, tableMode;
        uint8_t fog;
    } cases[] = {
        {"pre-transformed, vertex mode set: specular alpha", 0x2C4, FOG_LINEAR, FOG_NONE,
         FFFOG_SPECULARALPHA},
        {"pre-transformed, table", 0x2C4, FOG_NONE, FOG_EXP, FFFOG_TABLE},
        {"transformed vertex fog", FVF_XYZ | FVF_DIFFUSE, FOG_EXP2, FOG_NONE, FFFOG_VERTEX},
        {"table wins over vertex", FVF_XYZ | FVF_DIFFUSE, FOG_EXP2, FOG_LINEAR, FFFOG_TABLE},
        {"nothing to fog by", FVF_XYZ | FVF_DIFFUSE, FOG_NONE, FOG_NONE, FFFOG_NONE},
    };
    dev->SetRenderState(RS_FOGENABLE, 1);
    for (const auto& c : cases) {
        // Both modes are written for each row, so nothing carries over from the row before.
        dev->SetRenderState(RS_FOGVERTEXMODE, c.vertexMode);
        dev->SetRenderState(RS_FOGTABLEMODE, c.tableMode);
        // The table mode is looked at first and wins when set. Otherwise a vertex mode gives
        // vertex fog for untransformed positions, while pre-transformed ones take the factor from
        // specular alpha.
        EXPECT_EQ(Key(c.fvf).fog, c.fog) << c.what;
    }
    // Lights: the first eight enabled by index, directional ones counted
    // apart; a ninth does not reach the program.
    Light point{};
    point.Type = LIGHT_POINT;
    point.Range = 10;
    point.Attenuation0 = 1;
    // Enables indices 100 down to 92, so the order of enabling is the reverse of the order by
    // index. The point lights land on 100, 97 and 94.
    for (uint32_t i = 0; i < 9; ++i) {
        if (i % 3 == 0) dev->SetLight(100 - i, &point);
        // The six indices that were never set get the default light, which is directional.
        dev->LightEnable(100 - i, 1);
    }
    const FfKey k = Key(FVF_XYZ | FVF_NORMAL);
    // By index the first eight are 92 to 99, made up of six directional lights and two point
    // lights.
    EXPECT_EQ(k.directional + k.point, 8);
    EXPECT_EQ(k.point, 2);  // 94 and 97; the point light 100 is the ninth
}

// Indexed blending takes the state, blending on and index bytes in the
// layout (a format code's last beta or a declaration's register 2); its
// program then picks from all sixteen matrices.
TEST_F(FfKeys, IndexedBlendingNeedsTheStateBlendingAndIndexBytes) {
    // With the last beta read as four index bytes, XYZB4 leaves three float weights.
    const uint32_t indexedFvf = FVF_XYZB4 | FVF_LASTBETA_UBYTE4 | FVF_NORMAL;
    // Unindexed, the program needs one matrix more than it has weights, because the last weight is
    // implied: three weights give 4, none gives 1. Indexed, a byte may name any matrix, so the
    // count is 16 even with one weight. In the last row the single beta is used up by the index
    // bytes, so the weight count is 0 although the state asks for one.
    const struct {
        const char* what;
        uint32_t fvf, blend, indexed;
        bool wantIndexed;
        uint32_t weights, matrices;
    } cases[] = {
        {"three weights and indices", indexedFvf, VBF_3WEIGHTS, 1, true, 3, 16},
        {"state off", indexedFvf, VBF_3WEIGHTS, 0, false, 3, 4},
        {"blending off", indexedFvf, VBF_DISABLE, 1, false, 0, 1},
        {"no index bytes", FVF_XYZB4 | FVF_NORMAL, VBF_3WEIGHTS, 1, false, 3, 4},
        {"fewer weights read", indexedFvf, VBF_1WEIGHTS, 1, true, 1, 16},
        {"indices without weights", FVF_XYZB1 | FVF_LASTBETA_UBYTE4 | FVF_NORMAL, VBF_1WEIGHTS, 1, true, 0, 16},
    };
    for (const auto& c : cases) {
        dev->SetRenderState(RS_VERTEXBLEND, c.blend);
        dev->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, c.indexed);
        const FfKey k = Key(c.fvf);
        EXPECT_EQ((k.vertexFlags & FFV_INDEXED) != 0, c.wantIndexed) << c.what;
        EXPECT_EQ(k.weights, c.weights) << c.what;
        EXPECT_EQ(ff_MatrixCount(k), c.matrices) << c.what;
        std::string vs;
        ff_VertexSource(k, &vs);
        // The source has to agree with the key: the index attribute is declared just when the flag
        // is set, and the matrix array has the size ff_MatrixCount reports.
        EXPECT_EQ(vs.find("in vec4 aIndices") != std::string::npos, c.wantIndexed) << c.what;
        EXPECT_NE(vs.find("uWorldView[" + std::to_string(c.matrices) + "]"), std::string::npos) << c.what;
    }
    // The same layout declared, the index word at register 2.
    const uint32_t decl[] = {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT3), VSD_REG(1, VSDT_FLOAT3),
                             VSD_REG(2, VSDT_UBYTE4), VSD_REG(3, VSDT_FLOAT3), VSD_END};
    VertexDeclaration d;
    ASSERT_EQ(vfmt_ParseDeclaration(decl, std::size(decl), 16, &d), OK);
    FfLayout fl;
    ff_DescribeLayout(d.layout, &fl);
    // The index bytes come from register 2, and the three weights from the FLOAT3 at register 1.
    EXPECT_EQ(fl.indices, 1);
    EXPECT_EQ(fl.weights, 3);
    dev->SetRenderState(RS_VERTEXBLEND, VBF_3WEIGHTS);
    dev->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 1);
    FfKey k;
    ff_BuildKey(State(), fl, &k);
    // Both descriptions of the vertex end in one key, so they can share a program.
    EXPECT_TRUE(ff_KeyEqual(k, Key(indexedFvf)));
}

TEST_F(FfKeys, EveryKeyOfTheTablesGivesSourceWithTheFixedVaryings) {
    dev->SetTexture(0, cube);
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_LERP);
    dev->SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT3 | TTFF_PROJECTED);
    dev->SetRenderState(RS_FOGENABLE, 1);
    dev->SetRenderState(RS_FOGTABLEMODE, FOG_EXP);
    dev->SetRenderState(RS_ALPHATESTENABLE, 1);
    dev->SetRenderState(RS_ALPHAFUNC, CMP_LESS);
    // The coordinate set has three components to go with TTFF_COUNT3, which the projected divide
    // checked below relies on.
    const FfKey k = Key(FVF_XYZB2 | FVF_NORMAL | FVF_TEX(1) | FVF_TEXCOORDSIZE3(0));
    std::string vs, fs;
    ff_VertexSource(k, &vs);
    ff_FragmentSource(k, &fs);
    for (const char* v : {"vD0", "vD1", "vT[8]", "vFog", "vEyeZ"}) {
        // The second letter picks the type: vFog and vEyeZ are floats, the other three vec4. The
        // same spelling is looked for as an output here and as an input below, because GLSL stages
        // link only when names and types agree.
        EXPECT_NE(vs.find(std::string("out ") + (v[1] == 'F' || v[1] == 'E' ? "float " : "vec4 ") + v),
                  std::string::npos)
            << v;
        EXPECT_NE(fs.find(std::string("in ") + (v[1] == 'F' || v[1] == 'E' ? "float " : "vec4 ") + v),
                  std::string::npos)
            << v;
    }
    EXPECT_NE(fs.find("samplerCube uStage0"), std::string::npos);
    // With three coordinates and projection the divisor is the last one, index 2.
    EXPECT_NE(fs.find("/ vT[0][2]"), std::string::npos);
    // The reference value is a uniform, which is why changing RS_ALPHAREF leaves the key alone.
    EXPECT_NE(fs.find("uAlphaRef"), std::string::npos);
}

}  // namespace

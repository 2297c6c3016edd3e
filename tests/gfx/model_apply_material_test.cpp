// A model material on the device for one pass: its filters, flip-book
// frames, device material, alpha test, texture animation and lighting
// colours, the clip pass and the environment pass; mk3di models with their
// material records set in place, a set clock and set control registers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/gsys.h"
#include "gfx/model_apply.h"
#include "gfx/model_material.h"
#include "model_draw_fixture.h"

namespace {

using drawtest::SetValue;
using gfx8::rec::CallWithData;
using gfx8::rec::Entry;
using gfx8::rec::kAny;
using gfx8::rec::Op;
using gfx8::rec::RS;
using gfx8::rec::Tex;

constexpr float kByte = 1.0f / 255.0f;

// Eight materials, the first with a second layer, on one segment.
const char* kMaterials =
    "kind M\nvertices 8\nrmodel\nmaterial\nmaterial\nmaterial\nmaterial\nmaterial\nmaterial\nmaterial\nmaterial\n"
    "segment\ngroup material=0 count=6\n";

// Loads one model with eight material records and lets a test edit the record bytes and pass sets
// in place before applying a material. Effects are then read from the recorder's log, the ghw
// state or the evaluated colours.
class ModelMaterialApply : public drawtest::ModelDrawTest {
protected:
    void SetUp() override {
        ModelDrawTest::SetUp();
        Open();
        gsys_ResetScene(1000);
        rm = Load(kMaterials);
        ASSERT_NE(rm, nullptr);
        ASSERT_EQ(rm->materialCount, 8);
        // The pass sets live in the fixture and the model merely points at them; they start
        // zeroed, meaning no material, state code or environment for a pass.
        for (int32_t i = 0; i < rm->materialCount; ++i) rm->materials[i].passSet = &sets[i];
        rec.ClearLog();
    }
    void TearDown() override {
        // Materials go before the textures they bind, and both before the base tear-down.
        for (GMaterial* m : own) GMaterial::Release(m);
        for (GTexture* t : textures) GTexture::Release(t);
        ModelDrawTest::TearDown();
    }
    // The raw record, addressed by the kMat offsets; writes take effect at the next apply or
    // evaluation because the code under test reads the same bytes.
    uint8_t* Bytes(int i) { return rm->materials[i].bytes; }
    void SetFlags(int i, uint32_t flags) { gpm_WriteU32(Bytes(i) + kMatFlags, flags); }
    // A flip-book of count frames whose selector is index.
    void FlipBook(int i, int8_t count, int8_t index) {
        // Adds the flip-book bit to the flags already there. Call SetFlags first, as it would wipe
        // the bit out.
        SetFlags(i, gpm_ReadU32(Bytes(i) + kMatFlags) | kMatFlipBook);
        // The signed values are stored as bytes, so -3 is kept as 0xFD and has to be read back as
        // signed.
        Bytes(i)[kMatFrameCount] = static_cast<uint8_t>(count);
        Bytes(i)[kMatFrameSelector] = static_cast<uint8_t>(index);
    }
    // A device material that binds its own texture on stage 0; the id the
    // recorder shows for that texture.
    GMaterial* Material(uint32_t* id) {
        GTexture* t = new GTexture("t");
        t->width = t->height = 4;
        gfx8::Texture* tex = nullptr;
        EXPECT_EQ(ghw_Object.m_pDevice->CreateTexture(4, 4, 1, 0, gfx8::FMT_A8R8G8B8, gfx8::POOL_MANAGED, &tex),
                  gfx8::OK);
        t->texture = tex;
        // The log gives the texture its id; the last CreateTexture entry wins, which is the one
        // made just above. The scan has to come before ClearLog.
        for (const Entry& e : Calls())
            if (e.method == gfx8::Method::CreateTexture) *id = e.args[0];
        textures.push_back(t);
        GMaterial* m = GMaterial::Create(t, 0x400);
        own.push_back(m);
        rec.ClearLog();
        return m;
    }
    // Returns a reference to the evaluator's result, not a copy. A test that compares it after a
    // further evaluation should take its own copy, as the lighting material test does.
    const MaterialColours& Eval(int i) { return *model_EvalMaterialColours(&rm->materials[i]); }

    ModelRModel* rm = nullptr;
    ModelPassSet sets[8]{};
    std::vector<GMaterial*> own;
    std::vector<GTexture*> textures;
};

TEST_F(ModelMaterialApply, FlipBookFramesStayInsideTheRenderModelsMaterials) {
    struct Case {
        const char* name;
        int first;
        int8_t count, index;
        int32_t selector;
        int32_t perFrame;
        int want;  // the material index drawn
    };
    // The frame count is limited to the whole frames that fit from the first record, (8 - first) /
    // perFrame, and the selector is wrapped into it. From 5, a count of 8 becomes 3 and selector 4
    // gives frame 1, material 6. Two-layer frames from 5 leave room for one, so material 5 stays.
    const Case cases[] = {
        {"selector 6 over 4 frames draws the third", 0, 4, 3, 6, 1, 2},
        {"a negative selector steps forward", 0, 4, 3, -1, 1, 3},
        {"a frame count of 0 is one frame", 2, 0, 3, 5, 1, 2},
        {"a negative frame count is one frame", 2, -3, 3, 5, 1, 2},
        {"frames past the array are not taken", 5, 8, 3, 4, 1, 6},
        {"two-layer frames are two records", 0, 4, 3, 6, 2, 4},
        {"a two-layer frame must fit whole", 5, 4, 3, 1, 2, 5},
        {"a selector index past 15", 0, 4, 16, 6, 1, 0},
        {"a negative selector index", 0, 4, -1, 6, 1, 0},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < rm->materialCount; ++i) SetFlags(i, 0);
        FlipBook(c.first, c.count, c.index);
        // Selector indices outside the array cannot be stored; those cases check that the record's
        // index is not followed and the first frame is drawn.
        if (c.index >= 0 && c.index < kFrameSelectors) gsys_Scene.frameSelectors[c.index] = c.selector;
        const ModelMaterial* got = model_FlipFrame(rm, &rm->materials[c.first], c.perFrame);
        EXPECT_EQ(got - rm->materials, c.want) << c.name;
    }
    // Not a flip-book, or no render model to bound it: the material itself.
    SetFlags(0, 0);
    EXPECT_EQ(model_FlipFrame(rm, &rm->materials[0], 1), &rm->materials[0]);
    FlipBook(0, 4, 3);
    EXPECT_EQ(model_FlipFrame(nullptr, &rm->materials[0], 1), &rm->materials[0]);
}

TEST_F(ModelMaterialApply, TheAppliedFrameIsTheSelectorsAndItsOwnPassIsApplied) {
    uint32_t idFirst = 0, idThird = 0;
    sets[0].passes[0].deviceMaterial = Material(&idFirst);
    // Selector 6 over four frames gives record 2; the pass set comes from that record, not from
    // record 0 where the call started.
    sets[2].passes[0].deviceMaterial = Material(&idThird);
    FlipBook(0, 4, 5);
    gsys_Scene.frameSelectors[5] = 6;
    EXPECT_EQ(model_ApplyMaterial(rm, &rm->materials[0], 0), 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {Tex(0, idThird)});
    // Without frame animation in the render state the first frame is drawn.
    gsys_PushState()->animateFrames = 0;
    rec.ClearLog();
    EXPECT_EQ(model_ApplyMaterial(rm, &rm->materials[0], 0), 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {Tex(0, idFirst)});
    gsys_PopState();
}

TEST_F(ModelMaterialApply, FiltersRejectBeforeAnythingIsSet) {
    struct Case {
        const char* name;
        int32_t pass;
        uint32_t flags, exclude, require;
        bool passHasMaterial;
        uint8_t envCode;
        int32_t want;
    };
    // Passes 1 and 2 need a device material or an environment code. One bit shared with the
    // exclude mask rejects: 0x20000 against 0x30000. The require mask needs all its bits, so
    // 0x10000 against 0x30000 fails.
    const Case cases[] = {
        {"pass 1 without material or environment", 1, 0, 0, 0, false, 0, -1},
        {"pass 2 without material or environment", 2, 0, 0, 0, false, 0, -1},
        {"pass 1 with an environment code", 1, 0, 0, 0, false, 0x41, 0},
        {"pass 0 needs neither", 0, 0, 0, 0, false, 0, 0},
        {"an excluded flag", 0, 0x20000, 0x30000, 0, true, 0, -1},
        {"a required flag missing", 0, 0x10000, 0, 0x30000, true, 0, -1},
        {"the required flags present", 0, 0x30000, 0, 0x30000, true, 0, 0},
    };
    uint32_t id = 0;
    GMaterial* device = Material(&id);
    for (const Case& c : cases) {
        RenderStateRecord* r = gsys_PushState();
        r->excludeFlags = c.exclude;
        r->requireFlags = c.require;
        SetFlags(1, c.flags);
        sets[1].passes[c.pass].deviceMaterial = c.passHasMaterial ? device : nullptr;
        sets[1].passes[c.pass].envCode = c.envCode;
        rec.ClearLog();
        EXPECT_EQ(model_ApplyMaterial(rm, &rm->materials[1], c.pass), c.want) << c.name;
        // A rejection must come before the first device call, or the state of an undrawn material
        // would stay behind for the next one.
        if (c.want < 0) {
            EXPECT_TRUE(Calls().empty()) << c.name;
        }
        gsys_PopState();
    }
}

TEST_F(ModelMaterialApply, TheDeviceMaterialFollowsTheRenderStatesPrecedence) {
    uint32_t idOwn = 0, idAlt = 0, idOverride = 0;
    sets[1].passes[0].deviceMaterial = Material(&idOwn);
    rm->materials[1].deviceMaterial = Material(&idAlt);
    GMaterial* override = Material(&idOverride);
    struct Case {
        const char* name;
        int32_t own, alt;
        bool useOverride;
        uint32_t want;  // 0: no material applied
    };
    // The first row offers all three, the second drops the pass's own and the third the alternate
    // too, so the rows prove the order step by step: own, alternate, override. With none, applying
    // still succeeds but binds no texture.
    const Case cases[] = {
        {"own", 1, 1, true, idOwn},
        {"alternate", 0, 1, true, idAlt},
        {"override", 0, 0, true, idOverride},
        {"none", 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        RenderStateRecord* r = gsys_PushState();
        r->applyOwnMaterial = c.own;
        r->applyAltMaterial = c.alt;
        r->overrideMaterial = c.useOverride ? override : nullptr;
        rec.ClearLog();
        EXPECT_EQ(model_ApplyMaterial(rm, &rm->materials[1], 0), 0) << c.name;
        if (c.want != 0) {
            EXPECT_CALLS_IN_ORDER(Calls(), {Tex(0, c.want)});
        } else {
            EXPECT_CALLS_NONE_OF(Calls(), {Op(gfx8::Method::SetTexture)});
        }
        gsys_PopState();
    }
}

TEST_F(ModelMaterialApply, StateFlagsAlphaTestAndTextureStages) {
    sets[0].passes[0].stateCode = 9;
    SetFlags(0, 0x2 | 0x4 | kMatBlendFlag4);
    Bytes(0)[kMatAlphaRef] = 0x60;
    Bytes(0)[kMatSecondStage] = 1;
    // The second stage takes its animation from the next record, so the scroll is set on record 1
    // while record 0 is applied.
    SetValue(Bytes(1) + kMatChannelU, 0x10, 0, 256);
    EXPECT_EQ(model_ApplyMaterial(rm, &rm->materials[0], 0), 0);
    EXPECT_EQ(gsys_Scene.appliedFlags, 9);
    // Both alpha-test bits: the second, at or below the reference, wins.
    EXPECT_EQ(ghw_Module.alphaRef, -0x60);
    EXPECT_EQ(ghw_Module.stageMode[0], 1u);
    EXPECT_EQ(ghw_Module.stageMode[1], 8u);  // the second record's channel
    // Blend modes 2 and 3 take state flag 4 from the material's flag instead.
    for (const int32_t mode : {2, 3}) {
        model_SetBlendMode(mode);
        model_ApplyMaterial(rm, &rm->materials[0], 0);
        // The result is 4 and not 13: the pass's state code 9 is replaced as a whole, not combined
        // with the flag.
        EXPECT_EQ(gsys_Scene.appliedFlags, 4) << mode;
    }
    model_SetBlendMode(0);
    // With bit 0x2 alone the reference is stored positive; the sign tells the two alpha tests
    // apart.
    SetFlags(0, 0x2);
    model_ApplyMaterial(rm, &rm->materials[0], 0);
    EXPECT_EQ(ghw_Module.alphaRef, 0x60);
}

TEST_F(ModelMaterialApply, TheLightingMaterialGoesOutWithItsSources) {
    Bytes(3)[kMatAlphaSource] = 1;
    Bytes(3)[kMatAlpha] = 255;
    // Copied, since model_ApplyMaterial works out the colours itself and may reuse the storage.
    const MaterialColours want = Eval(3);
    rec.ClearLog();
    EXPECT_EQ(model_ApplyMaterial(rm, &rm->materials[3], 0), 0);
    // Source 0 makes the device take a colour from the material rather than from the vertex, so
    // these states must go with the material they describe.
    EXPECT_CALLS_IN_ORDER(Calls(), {CallWithData(gfx8::Method::SetMaterial, {}, &want.material, sizeof want.material),
                                    RS(gfx8::RS_DIFFUSEMATERIALSOURCE, 0),
                                    RS(gfx8::RS_EMISSIVEMATERIALSOURCE, want.emissiveSource),
                                    RS(gfx8::RS_AMBIENTMATERIALSOURCE, want.ambientSource),
                                    RS(gfx8::RS_AMBIENT, want.ambientLight)});
    gsys_PushState()->lightingMaterial = 0;
    rec.ClearLog();
    model_ApplyMaterial(rm, &rm->materials[3], 0);
    EXPECT_CALLS_NONE_OF(Calls(), {Op(gfx8::Method::SetMaterial)});
    gsys_PopState();
}

TEST_F(ModelMaterialApply, TheClipPassDrawsKindsOneAndTwoThroughItsMatrix) {
    // An identity matrix with a shift of 0.25 in x, so the transform sent to stage 1 can be told
    // from a default one.
    float plane[16] = {};
    plane[0] = plane[5] = plane[10] = plane[15] = 1.0f;
    plane[12] = 0.25f;
    // The push makes the following applies clip passes: kinds 1 and 2 are drawn through its matrix
    // while 0 and 3 are rejected. It must be paired with the pop at the end.
    gsys_PushMatrix(plane);
    struct Case {
        uint8_t kind;
        int32_t want;
    };
    for (const Case c : {Case{0, -1}, Case{1, 0}, Case{2, 0}, Case{3, -1}}) {
        Bytes(4)[kMatClipKind] = c.kind;
        ghw_Module.stageMode[1] = 0;
        rec.ClearLog();
        EXPECT_EQ(model_ApplyMaterial(rm, &rm->materials[4], 0), c.want) << int{c.kind};
        if (c.want == 0) {
            gfx8::Matrix m;
            std::memcpy(&m, plane, sizeof m);
            EXPECT_CALLS_IN_ORDER(Calls(), {CallWithData(gfx8::Method::SetTransform, {gfx8::TS_TEXTURE0 + 1}, &m,
                                                         sizeof m),
                                            RS(gfx8::RS_ALPHAREF, 0x80)});
            EXPECT_EQ(ghw_Module.stageMode[1], 12u);
            EXPECT_EQ(ghw_Object.m_bStateOverride[2], 0u);  // the texture override is taken back
        }
    }
    gsys_PopStateResetStage1();
}

TEST_F(ModelMaterialApply, TheAlphaIsTheMaterialsOrTheDrawAlphaTimesItsChannel) {
    // Alpha source 0 takes this draw alpha; source 1 takes the record's alpha byte. In the cases
    // with source 1 the 0.5 must not show up.
    model_SetDrawAlpha(0.5f);
    struct Case {
        const char* name;
        uint8_t source, alpha;
        uint8_t kind, parameter;
        int16_t min, max;
        int32_t reg;
        float want;
    };
    // A constant multiplies: 128/255 x 128/255 = 0.252. The register case runs from 0 to 200 and
    // register 4 holds half of 65536, giving 100, or 100/255. The wave kind 0x45 counts as a
    // factor of 1.
    const Case cases[] = {
        {"own alpha through a constant of 128", 1, 128, 0x18, 0, 128, 0, 0, 128.0f * 128.0f / 255.0f / 255.0f},
        {"the draw alpha without a channel", 0, 128, 0, 0, 0, 0, 0, 0.5f},
        {"a register halfway", 1, 255, 0x71, 4, 0, 200, 32768, 100.0f / 255.0f},
        {"a wave of another class leaves it", 1, 255, 0x45, 0, 0, 10, 0, 1.0f},
    };
    for (const Case& c : cases) {
        Bytes(5)[kMatAlphaSource] = c.source;
        Bytes(5)[kMatAlpha] = c.alpha;
        SetValue(Bytes(5) + kMatAlphaChannel, c.kind, c.parameter, 0, c.min, c.max);
        ctrlreg_Values[4] = c.reg;
        EXPECT_NEAR(Eval(5).material.Diffuse.a, c.want, 1e-6f) << c.name;
    }
    EXPECT_NEAR(Eval(5).material.Diffuse.a, 1.0f, 1e-6f);
    Bytes(5)[kMatAlpha] = 128;
    SetValue(Bytes(5) + kMatAlphaChannel, 0x18, 0, 0, 128);
    EXPECT_NEAR(Eval(5).material.Diffuse.a, 0.252f, 0.0005f);
}

// The colour channel's 12 bytes: kind, parameter, rate, colours A and B.
void SetColourChannel(uint8_t* b, uint8_t kind, uint8_t parameter, uint32_t a, uint32_t c) {
    // Two rate bytes follow the parameter and stay as they are, so colour A starts at offset 4 and
    // colour B at 8.
    b[kMatColourChannel] = kind;
    b[kMatColourChannel + 1] = parameter;
    gpm_WriteU32(b + kMatColourChannel + 4, a);
    gpm_WriteU32(b + kMatColourChannel + 8, c);
}

TEST_F(ModelMaterialApply, TheColourChannelLightsEmissiveOrAmbient) {
    gsys_Lights.kept.ambient[0] = 0.1f;
    gsys_Lights.kept.ambient[1] = 0.2f;
    gsys_Lights.kept.ambient[2] = 0.3f;
    // Half of 65536, so a register channel gives the midpoint of its two colours: 0x204060 and
    // 0x6080A0 meet at 0x406080.
    ctrlreg_Values[2] = 32768;
    struct Case {
        const char* name;
        uint8_t kind;
        int32_t dark;
        bool emissive, ambient;  // which colour carries the channel
        uint32_t emissiveSource;
        uint32_t rgb;  // the channel's colour
    };
    // Kinds 0x18 and 0x71 put the channel in the emissive colour and 0x72 in the ambient one.
    // Without an emissive channel the emissive source is 1, the vertex colour; in the dark it is 0
    // and a constant turns black, so neither can make the material glow.
    const Case cases[] = {
        {"constant", 0x18, 0, true, false, 0, 0x204060},
        {"register", 0x71, 0, true, false, 0, 0x406080},
        {"register to ambient", 0x72, 0, false, true, 1, 0x406080},
        {"no channel", 0, 0, false, false, 1, 0},
        {"a wave of class 0x50", 0x55, 0, false, false, 1, 0},
        {"constant in the dark", 0x18, 1, true, false, 0, 0},
        {"no channel in the dark", 0, 1, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Darkness removes the channel's and the vertex colour but not the scene ambient, which is
        // still expected below.
        gsys_Lights.kept.dark = c.dark;
        SetColourChannel(Bytes(6), c.kind, 2, 0x204060, 0x6080A0);
        const MaterialColours& m = Eval(6);
        const float r = static_cast<float>(c.rgb >> 16) * kByte, g = static_cast<float>(c.rgb >> 8 & 0xFF) * kByte,
                    b = static_cast<float>(c.rgb & 0xFF) * kByte;
        EXPECT_EQ(m.emissiveSource, c.emissiveSource) << c.name;
        EXPECT_EQ(m.ambientSource, 0u) << c.name;
        EXPECT_EQ(m.ambientLight, 0xFFFFFFu) << c.name;
        const gfx8::ColorValue e = m.material.Emissive, a = m.material.Ambient;
        EXPECT_NEAR(e.r, c.emissive ? r : 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(e.b, c.emissive ? b : 0.0f, 1e-6f) << c.name;
        // The ambient colour has the scene's added.
        EXPECT_NEAR(a.r, (c.ambient ? r : 0.0f) + 0.1f, 1e-6f) << c.name;
        EXPECT_NEAR(a.g, (c.ambient ? g : 0.0f) + 0.2f, 1e-6f) << c.name;
        EXPECT_EQ(m.material.Diffuse.r, 1.0f) << c.name;
        EXPECT_EQ(m.material.Specular.r + m.material.Power, 0.0f) << c.name;
    }
}

TEST_F(ModelMaterialApply, AMaterialsOwnColourTintsDiffuseAndAmbient) {
    gsys_Lights.kept.ambient[0] = gsys_Lights.kept.ambient[1] = gsys_Lights.kept.ambient[2] = 0.5f;
    gpm_WriteU32(Bytes(6) + kMatColour, 0x8040FF);
    Bytes(6)[kMatColourSource] = 1;
    const MaterialColours& m = Eval(6);
    // The colour's red 0x80 becomes 128/255 in diffuse; the ambient is the scene's times the
    // colour, green being 0.5 x 64/255, about 0.125.
    EXPECT_NEAR(m.material.Diffuse.r, 128 * kByte, 1e-6f);
    EXPECT_NEAR(m.material.Diffuse.b, 1.0f, 1e-6f);
    EXPECT_NEAR(m.material.Ambient.g, 0.5f * 64 * kByte, 1e-6f);
    // Flag 0x100 keeps diffuse and the scene's ambient out.
    SetFlags(6, kMatNoColours);
    const MaterialColours& n = Eval(6);
    EXPECT_EQ(n.material.Diffuse.r, 0.0f);
    EXPECT_EQ(n.material.Ambient.g, 0.0f);
}

TEST_F(ModelMaterialApply, ATintLightsAMaterialWithoutChannelThroughItsVertexColour) {
    gsys_Lights.kept.ambient[0] = 0.25f;
    model_SetTint(0x102030);
    const MaterialColours& m = Eval(7);
    EXPECT_EQ(m.ambientSource, 1u);  // the vertex colour
    EXPECT_EQ(m.emissiveSource, 0u);
    // The tint goes out times four: 0x10, 0x20 and 0x30 become 0x40, 0x80 and 0xC0.
    EXPECT_EQ(m.ambientLight, 0x4080C0u);
    // Ambient and emissive are swapped: the scene ambient is now emissive.
    EXPECT_NEAR(m.material.Emissive.r, 0.25f, 1e-6f);
    EXPECT_EQ(m.material.Ambient.r, 0.0f);
    // A constant colour channel under a tint: its colour becomes the ambient
    // reflectance, lit by the tint.
    SetColourChannel(Bytes(7), 0x18, 0, 0xFF0000, 0);
    const MaterialColours& c = Eval(7);
    EXPECT_EQ(c.ambientSource, 0u);
    EXPECT_NEAR(c.material.Ambient.r, 1.0f, 1e-6f);
}

// Where the texture matrix puts texture coordinate (u, v).
void MapUV(const gfx8::Matrix& m, float u, float v, float* ou, float* ov) {
    *ou = u * m.m[0][0] + v * m.m[1][0] + m.m[2][0];
    *ov = u * m.m[0][1] + v * m.m[1][1] + m.m[2][1];
}

TEST_F(ModelMaterialApply, TextureChannelsScrollTurnAndScale) {
    // Half of 65536, so the register cases land midway between min and max, counted in 256ths: 0
    // to 512 gives 256, a shift of 1, and 256 to 768 gives 512, a scale of 2.
    ctrlreg_Values[9] = 32768;
    struct Case {
        const char* name;
        uint8_t kindU, kindV;
        uint16_t rate;
        int16_t min, max;
        uint32_t ms;
        float u0, v0, u1, v1;  // where (0, 0) and (1, 1) go
    };
    // A rate of 256 is one texture width a second, so 250 ms shift by 0.25 and a whole second
    // wraps to 0. Rate 64 on both rotation channels is a quarter turn in a second, taking (0, 0)
    // to (0, 1). Where a kind sets no scale it stays 0, so both points land on the same u.
    const Case cases[] = {
        {"no channels", 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
        {"U scrolls a quarter width at 250 ms", 0x10, 0, 256, 0, 0, 250, 0.25f, 0, 1.25f, 1},
        {"U scrolls half a width at 500 ms", 0x10, 0, 256, 0, 0, 500, 0.5f, 0, 1.5f, 1},
        {"U has scrolled one whole width at a second", 0x10, 0, 256, 0, 0, 1000, 0, 0, 1, 1},
        {"V scrolls backwards", 0, 0x11, 256, 0, 0, 250, 0, -0.25f, 1, 0.75f},
        {"a class 0x10 kind not 0x10 or 0x11 sets nothing", 0x18, 0, 256, 0, 0, 250, 0, 0, 0, 1},
        {"register offset (scale stays 0)", 0x71, 0, 0, 0, 512, 0, 1, 0, 1, 1},
        {"register offset with scale", 0x72, 0, 0, 0, 512, 0, 1, 0, 2, 1},
        {"register scale", 0x74, 0, 0, 256, 768, 0, 0, 0, 2, 1},
        {"a register kind past 0x74 sets nothing", 0x75, 0, 0, 256, 768, 0, 0, 0, 0, 1},
        {"both turn a quarter about the centre", 0x20, 0x20, 64, 0, 0, 1000, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        drawtest::ModelDrawTest::At(c.ms);
        // Register kinds read register 9; for the others the parameter is a phase.
        uint8_t u[8], v[8];
        SetValue(u, c.kindU, c.kindU > 0x70 ? 9 : 0, c.rate, c.min, c.max);
        SetValue(v, c.kindV, c.kindV > 0x70 ? 9 : 0, c.rate, c.min, c.max);
        const gfx8::Matrix& m = *model_TexAnimMatrix(u, v);
        float a, b;
        MapUV(m, 0, 0, &a, &b);
        EXPECT_NEAR(a, c.u0, 1e-5f) << c.name;
        EXPECT_NEAR(b, c.v0, 1e-5f) << c.name;
        MapUV(m, 1, 1, &a, &b);
        EXPECT_NEAR(a, c.u1, 1e-5f) << c.name;
        EXPECT_NEAR(b, c.v1, 1e-5f) << c.name;
        EXPECT_EQ(m.m[2][2] + m.m[3][3], 2.0f) << c.name;
    }
}

TEST_F(ModelMaterialApply, AnimatedCoordinatesGoToTheStageAsItsTextureTransform) {
    drawtest::ModelDrawTest::At(500);
    SetValue(Bytes(2) + kMatChannelU, 0x10, 0, 256);
    EXPECT_EQ(model_ApplyMaterial(rm, &rm->materials[2], 0), 0);
    uint8_t none[8] = {};
    gfx8::Matrix want = *model_TexAnimMatrix(Bytes(2) + kMatChannelU, none);
    // Half a width at 500 ms; checking it keeps the comparison from passing with two equal but
    // unmoving matrices.
    EXPECT_EQ(want.m[2][0], 0.5f);
    EXPECT_CALLS_IN_ORDER(Calls(), {CallWithData(gfx8::Method::SetTransform, {gfx8::TS_TEXTURE0}, &want, sizeof want)});
}

TEST_F(ModelMaterialApply, TheEnvironmentPassLightsTheCubeLookup) {
    gfx8::Device* d = Ghw::GetDevice();
    gpm_WriteU32(Bytes(0) + kMatEnvColour, 0x8040FF);
    gsys_Scene.constants[kSceneSun + 0] = 0.5f;
    gsys_Scene.constants[kSceneSun + 1] = 1.0f;
    gsys_Scene.constants[kSceneSun + 2] = 0.25f;
    RenderMatrix turn;
    math_MatRotateY(&turn, 0.7f);
    gsys_Camera.camera = turn;
    // A camera position that must not appear in the lookup's transform: the expected matrix below
    // holds the 3 x 3 rotation with no translation, since a direction into a cube map does not
    // depend on where the camera is.
    gsys_Camera.camera.m[3][0] = 9;
    struct Case {
        uint32_t code;
        uint32_t ambient;  // 0: not set
        uint32_t stage0Mode;
    };
    // Code 0x01 sends the environment colour as it is. Code 0x42 multiplies it by the sun: 0x80 x
    // 0.5 = 0x40, 0x40 x 1.0 = 0x40, 0xFF x 0.25 = 63.75, cut to 0x3F. Code 0x03 sets no ambient
    // and leaves stage 0 in mode 1.
    for (const Case c : {Case{0x01, 0x8040FF, 17}, Case{0x42, 0x40403F, 17}, Case{0x03, 0, 1}}) {
        ghw_Module.stageMode[0] = 1;
        rec.ClearLog();
        model_ApplyEnvPass(d, &rm->materials[0], c.code, nullptr);
        if (c.ambient != 0) {
            gfx8::Matrix rotation{};
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) rotation.m[r][k] = turn.m[r][k];
            rotation.m[3][3] = 1;
            EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_AMBIENT, c.ambient),
                                            CallWithData(gfx8::Method::SetTransform, {gfx8::TS_TEXTURE0}, &rotation,
                                                         sizeof rotation)});
        }
        EXPECT_EQ(ghw_Module.stageMode[0], c.stage0Mode) << c.code;
        // Black diffuse and white ambient leave the ambient render state to supply the colour by
        // itself, with the alpha coming from diffuse.
        gfx8::Material want{};
        want.Diffuse = {0, 0, 0, 1};
        want.Ambient = {1, 1, 1, 0};
        EXPECT_CALLS_IN_ORDER(Calls(), {CallWithData(gfx8::Method::SetMaterial, {}, &want, sizeof want),
                                        RS(gfx8::RS_DIFFUSEMATERIALSOURCE, 0), RS(gfx8::RS_AMBIENTMATERIALSOURCE, 0),
                                        RS(gfx8::RS_EMISSIVEMATERIALSOURCE, 0)});
    }
    // Mode 0 names no pass.
    rec.ClearLog();
    model_ApplyEnvPass(d, &rm->materials[0], 0x40, nullptr);
    EXPECT_TRUE(Calls().empty());
}

}  // namespace

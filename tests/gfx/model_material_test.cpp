// Model materials and their pass records on the null executor: the state
// flags, the pass tables of rigid and skinned models on the default caps,
// with shaders masked and without hardware T&L, the pass-set table's
// limit and its refill on every device restore.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/model_file.h"
#include "gfx/model_material.h"
#include "gfx/model_shaders.h"
#include "ghw_fixture.h"
#include "model_caps.h"
#include "model_fixture.h"
#include "runtime/file.h"
#include "testkit/heaps.h"

namespace {

// A model record of the kind, taking every state flag as it is.
std::unique_ptr<ModelRecord> Record(int32_t kind, int32_t anyShaderParts = 0, uint32_t loadFlags = 0,
                                    uint32_t invertedMask = 0xFFFFFFFFu) {
    auto r = std::make_unique<ModelRecord>();
    r->kind = kind;
    r->anyShaderParts = anyShaderParts;
    r->loadFlags = loadFlags;
    // The stored mask holds the bits that survive, so the default of all ones removes no state
    // flag. A caller that wants bits cleared passes their complement, as the flag test does with
    // ~c.loadMask.
    r->loadMask = invertedMask;
    return r;
}

// The materials of one render model: their 152-byte records in one blob,
// each of shader kind 0, colour from the texture, alpha from the vertices.
struct Materials {
    // Each list entry points into blob, so blob must keep its size for the life of the struct, and
    // a copied Materials would still point at the bytes of its source. The records lie back to
    // back because a material with a second stage takes the record right after it as that stage.
    explicit Materials(size_t n) : blob(n * kModelMaterialSize), list(n) {
        for (size_t i = 0; i < n; ++i) list[i].bytes = &blob[i * kModelMaterialSize];
        for (size_t i = 0; i < n; ++i) Set(i, 0);
    }
    // Shader kind, colour and alpha source, flags of material i.
    void Set(size_t i, int8_t kind, uint8_t colourSource = 2, uint8_t alphaSource = 0, uint32_t flags = 0) {
        // Only these four fields are written. The vector starts zeroed, so blend mode,
        // second-stage byte and environment fields stay 0 until a test writes them.
        uint8_t* b = list[i].bytes;
        b[kMatShaderKind] = static_cast<uint8_t>(kind);
        b[kMatColourSource] = colourSource;
        b[kMatAlphaSource] = alphaSource;
        gpm_WriteU32(b + kMatFlags, flags);
    }
    ModelMaterial& operator[](size_t i) { return list[i]; }
    ModelMaterial* data() { return list.data(); }
    int32_t count() const { return static_cast<int32_t>(list.size()); }
    std::vector<uint8_t> blob;
    std::vector<ModelMaterial> list;
};

int8_t Kind(const ModelMaterial& m) { return static_cast<int8_t>(m.bytes[kMatShaderKind]); }

// Shared by many tests, so they serve only where the record itself is not altered. The device-loss
// test builds its own record because it fills the header and the buffer flag.
const std::unique_ptr<ModelRecord> kRigid = Record(1);
const std::unique_ptr<ModelRecord> kSkinned = Record(3);

// Device materials have two owners here. Those held by a pass belong to the pass-set table and go
// with gpm_EmptyPassSets; a material's own one that no pass holds is noted in own_ by Keep and
// released from there. Textures are owned by the fixture, and tests only borrow them.
class ModelMaterialTest : public ghwtest::GhwTest {
protected:
    // The shader handles, the pass-set table and the file words are globals that outlive a test.
    // The table has to be cleared and not just emptied: emptying keeps its count, while the tests
    // expect exact counts starting from 0.
    void SetUp() override {
        GhwTest::SetUp();
        gpm_ResetShaders();
        gpm_ClearPassSets();
        gpm_ResetFileWords();
    }
    // Users go before what they use: first the pass materials, then the materials no pass held,
    // then the textures they name, then the shaders, and last the device everything was made on.
    void TearDown() override {
        gpm_EmptyPassSets();
        for (GMaterial* m : own_) GMaterial::Release(m);
        for (GTexture* t : textures_) GTexture::Release(t);
        modeltest::ReleaseModelShaders();
        GhwTest::TearDown();
    }
    // A device of the profile, the manager's caps with the option bits
    // cleared, and the model shaders made on it.
    void OpenWith(uint32_t optionMask, const char* profile = "default") {
        // The order matters: the profile is chosen before the device opens, the caps are taken
        // from the open device, and the shaders are made under those caps. A mask of 0 leaves the
        // caps whole; the cases below use 1 for no hardware T&L and 4 for no pixel shaders.
        ASSERT_TRUE(gfx8::gfx8_SetProfile(profile));
        Open();
        modeltest::TakeDeviceCaps(optionMask);
        gpm_CreateVertexShaders();
        gpm_CreatePixelShaders();
    }
    GTexture* Texture(const char* name) {
        const uint32_t pixels[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
        GTexture* t = GTexture::CreateFromPixels(name, pixels, 2, 2, 0, 0);
        textures_.push_back(t);
        return t;
    }
    // Remembers the material's own device material where no pass holds it.
    void Keep(const ModelMaterial& m) {
        // Without this check a material would be released twice. A kind 1 material's own device
        // material is also that of its pass 2, so emptying the table already frees it; a plain
        // material's own one is in no pass and has to be noted here.
        if (!m.deviceMaterial || !m.passSet) return;
        for (const ModelPassRecord& p : m.passSet->passes)
            if (p.deviceMaterial == m.deviceMaterial) return;
        own_.push_back(m.deviceMaterial);
    }
    // The returned reference points into the global table, so it shows the set as later calls
    // leave it. The table must still have a free set, since passSet is dereferenced without a
    // check.
    const ModelPassSet& SetUpRigid(ModelMaterial* m) {
        gpm_SetupMaterial(kRigid.get(), m);
        Keep(*m);
        return *m->passSet;
    }
    const ModelPassSet& SetUpSkinned(ModelMaterial* m, ModelRecord* model = kSkinned.get()) {
        gpm_SetupSkinnedMaterial(model, m);
        Keep(*m);
        return *m->passSet;
    }

    std::vector<GMaterial*> own_;
    std::vector<GTexture*> textures_;
};

// ---- State flags ----

struct FlagCase {
    // One row sets up material 0, plus the flags of the record after it, which count only when
    // secondStage is true. loadMask lists the bits to remove, the reverse of what the model record
    // stores.
    const char* name;
    uint8_t colourSource, alphaSource, blendMode;
    uint32_t flags, secondFlags;
    bool secondStage;
    uint32_t loadFlags, loadMask;
    uint32_t expected;
};

// In LoadMaskAndFlags, colour source 1 with alpha source 0 gives 0x200 | 0x20 and material flag
// 0x1 gives 0x400000. Blend mode 0 would add 0x20000, as in OpaqueFogged, but the mask removes it,
// and the load flags add 0x8. SecondStageWithoutClamp shows that flag 0x1 on the second record
// does not bring in 0x400000.
const FlagCase kFlagCases[] = {
    {"AdditiveAlphaTested", 1, 0, 4, 0x2, 0, false, 0, 0, 0x40000 | 0x100000 | 2 | 0x200 | 0x20},
    {"OpaqueFogged", 2, 2, 0, 0, 0, false, 0, 0, 0x600 | 0x50 | 0x20000},
    {"BlendKeepsFog", 0, 3, 2, 0x4, 0, false, 0, 0, 1 | 0x100000 | 0x20000 | 0x40000},
    {"AlphaFunction11", 0, 1, 3, 0, 0, false, 0, 0, 0xB | 0x100000 | 0x20},
    {"MultiplyDouble", 0, 3, 5, 0x1, 0, false, 0, 0, 8 | 0x100000 | 0x400000},
    {"ClampBothStages", 0, 3, 0, 0x8, 0x8, true, 0, 0, 0x20000 | 0x1000000 | 0x2000000},
    {"SecondStageWithoutClamp", 0, 3, 0, 0, 0x1, true, 0, 0, 0x20000},
    {"LoadMaskAndFlags", 1, 0, 0, 0x1, 0, false, 0x8, 0x20000, 0x200 | 0x20 | 0x400000 | 0x8},
};

class ModelStateFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ModelStateFlags, AreTheMaterialsBitsMaskedAndOrredWithTheLoadOptions) {
    const FlagCase& c = GetParam();
    // Two records, so that a row with a second stage has a real neighbour to read its clamp flag
    // from.
    Materials pair(2);
    pair.Set(0, 0, c.colourSource, c.alphaSource, c.flags);
    pair.Set(1, 0, 0, 0, c.secondFlags);
    pair[0].bytes[kMatBlendMode] = c.blendMode;
    pair[0].bytes[kMatSecondStage] = c.secondStage;
    // The temporary record lives until the end of this full expression, which is long enough for
    // the call.
    EXPECT_EQ(gpm_MaterialStateFlags(Record(1, 0, c.loadFlags, ~c.loadMask).get(), &pair[0]), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelStateFlags, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Shader-kind corrections ----

TEST_F(ModelMaterialTest, AKind4MaterialWithoutPixelShadersBecomesThePlainSetUpWithItsEnvironmentCode) {
    // Mask 6 includes the pixel-shader bit 4, so kind 4 cannot be drawn as it is. The set-up
    // rewrites the material's own bytes: kind 0, a grey environment colour, code 0x42 and mask 1.
    // The plain path then runs on those bytes.
    OpenWith(6);
    ModelTextureRecord record{};
    record.variant[0] = Texture("base");
    Materials ms(1);
    ms.Set(0, 4);
    ModelMaterial& m = ms[0];
    m.textureRecord = &record;
    const ModelPassSet& set = SetUpRigid(&m);
    EXPECT_EQ(Kind(m), 0);
    EXPECT_EQ(gpm_ReadU32(m.bytes + kMatEnvColour), 0xFFC0C0C0u);
    EXPECT_EQ(m.bytes[kMatEnvCode], 0x42);
    EXPECT_EQ(m.bytes[kMatEnvMask], 1);
    ASSERT_EQ(set.count, 2);
    EXPECT_EQ(set.passes[1].envCode, 0x42);
    // Pass 1 of a plain set carries only the environment code. It counts towards the two passes
    // but holds no device material of its own.
    EXPECT_EQ(set.passes[1].deviceMaterial, nullptr);
    const uint32_t F = gpm_MaterialStateFlags(kRigid.get(), &m);
    ASSERT_NE(set.passes[0].deviceMaterial, nullptr);
    EXPECT_EQ(set.passes[0].deviceMaterial->texture0, record.variant[0]);
    EXPECT_EQ(set.passes[0].deviceMaterial->flags, F);
    ASSERT_NE(m.deviceMaterial, nullptr);
    EXPECT_NE(m.deviceMaterial, set.passes[0].deviceMaterial);
    // The material's own device material has the same flags as pass 0, except that the three
    // lowest bits are cleared and bit 8 is set. It is a separate object, so Keep has to take it.
    EXPECT_EQ(m.deviceMaterial->flags, (F & ~7u) | 8);
    EXPECT_EQ(set.passes[0].vertexShaders[0], 0u);

    // The corrected kind stays: a second set-up starts from it.
    SetUpRigid(&m);
    // The kind is now 0 and no longer triggers the kind 4 correction, so code 0x42 must come from
    // the bytes the first set-up stored. The set is read through m.passSet because the reference
    // above was taken from the first set-up.
    EXPECT_EQ(Kind(m), 0);
    EXPECT_EQ(m.passSet->passes[1].envCode, 0x42);
}

struct KindCorrection {
    const char* name;
    uint32_t optionMask;
    bool skinned;
    int8_t kind, corrected;
};

// The same kind can end differently by mask: kind 11 becomes 0 without T&L, 8 without pixel
// shaders, and stays 11 with both. The missing T&L rule covers skinned models too, while kind 4
// without pixel shaders is changed only for rigid ones.
const KindCorrection kCorrections[] = {
    {"NoTnLClearsEveryKind", 1, false, 4, 0},        {"NoTnLClearsSkinnedToo", 1, true, 11, 0},
    {"Kind5WithoutPixelShaders", 4, false, 5, 0},    {"Kind6WithoutPixelShaders", 4, false, 6, 0},
    {"Kind11WithoutPixelShaders", 4, false, 11, 8},  {"Kind12SkinnedWithoutPixelShaders", 4, true, 12, 8},
    {"Kind20WithoutPixelShaders", 4, false, 20, 1},  {"Kind3WithoutPixelShaders", 4, false, 3, 1},
    {"SkinnedKind4KeepsItsKind", 4, true, 4, 4},     {"KindsStayWithPixelShaders", 0, false, 11, 11},
};

// The fixture is a test class already, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class ModelKindCorrection : public ModelMaterialTest, public ::testing::WithParamInterface<KindCorrection> {};

TEST_P(ModelKindCorrection, StoresTheKindTheDeviceCanDraw) {
    const KindCorrection& c = GetParam();
    OpenWith(c.optionMask);
    // Set's default colour source 2 counts as textured, so the set-up does go by the kind, even
    // though no texture record is attached.
    Materials m(1);
    m.Set(0, c.kind);
    if (c.skinned)
        SetUpSkinned(&m[0]);
    else
        SetUpRigid(&m[0]);
    EXPECT_EQ(Kind(m[0]), c.corrected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelKindCorrection, ::testing::ValuesIn(kCorrections),
                         [](const auto& info) { return std::string(info.param.name); });

// Mask 6 turns kind 5 into the plain set-up as it does kind 4, but with opaque white and code 1 in
// place of grey and 0x42.
TEST_F(ModelMaterialTest, Kind5WithoutPixelShadersGetsAWhiteEnvironmentPass) {
    OpenWith(6);
    Materials ms(1);
    ms.Set(0, 5);
    ModelMaterial& m = ms[0];
    const ModelPassSet& set = SetUpRigid(&m);
    EXPECT_EQ(gpm_ReadU32(m.bytes + kMatEnvColour), 0xFFFFFFFFu);
    EXPECT_EQ(m.bytes[kMatEnvCode], 1);
    EXPECT_EQ(m.bytes[kMatEnvMask], 1);
    EXPECT_EQ(set.passes[1].envCode, 1);
}

// ---- Pass tables ----

// One pass as the drawing reads it.
struct PassShape {
    int vs;  // ModelVS number, 0 none
    uint8_t state, flags, env;
    uint8_t stages[4];
    bool material;
};

// count is stated apart from the list because a set may count passes that stay empty: Rigid7
// counts 2 and fills one, Rigid9IsEmpty counts 2 and fills none. ownMaterial says that the
// material's own device material is set, and the test then wants it to be the one of pass 2.
struct PassCase {
    const char* name;
    bool skinned, secondStage;
    int8_t kind;
    uint32_t materialFlags;
    uint8_t count;
    std::vector<PassShape> passes;  // passes past these are empty
    bool ownMaterial;
};

// A second stage changes only vertex shaders: for kind 2 it turns 2 and 4 into 3 and 5, for kind 4
// it turns 10 and 4 into 11 and 5. State codes, flags and stage codes stay the same. The bump flag
// makes a rigid kind 0 use the kind 1 passes, but leaves a skinned kind 0 with an empty set. Kinds
// without a table still take a set with count 2.
const std::vector<PassCase>& PassCases() {
    static const std::vector<PassCase> k = {
        {"Rigid1", false, false, 1, 0, 3,
         {{1, 9, 0, 0, {}, true}, {6, 10, 1, 0, {}, true}, {12, 8, 0, 0, {}, true}}, true},
        {"Rigid0WithBumpIsKind1", false, false, 0, kModelMatBump, 3,
         {{1, 9, 0, 0, {}, true}, {6, 10, 1, 0, {}, true}, {12, 8, 0, 0, {}, true}}, true},
        {"Rigid8", false, false, 8, 0, 3,
         {{7, 9, 0, 0, {}, true}, {6, 10, 1, 0, {}, true}, {12, 8, 0, 0, {}, true}}, true},
        {"Rigid2", false, false, 2, 0, 2, {{2, 8, 0, 0, {0, 0, 6, 0}, true}, {4, 10, 1, 0, {0, 1, 1, 0}, true}}, false},
        {"Rigid2SecondStage", false, true, 2, 0, 2,
         {{3, 8, 0, 0, {0, 0, 6, 0}, true}, {5, 10, 1, 0, {0, 1, 1, 0}, true}}, false},
        {"Rigid3", false, false, 3, 0, 1, {{14, 8, 0, 0, {}, true}}, false},
        {"Rigid4", false, false, 4, 0, 3,
         {{10, 8, 0, 0, {}, true}, {15, 10, 0, 0x43, {}, true}, {4, 10, 1, 0, {0, 1, 1, 0}, true}}, false},
        {"Rigid4SecondStage", false, true, 4, 0, 3,
         {{11, 8, 0, 0, {}, true}, {15, 10, 0, 0x43, {}, true}, {5, 10, 1, 0, {0, 1, 1, 0}, true}}, false},
        {"Rigid5", false, false, 5, 0, 2, {{15, 9, 0, 3, {}, true}, {15, 8, 0, 0, {}, true}}, false},
        {"Rigid6", false, false, 6, 0, 2, {{15, 9, 0, 3, {}, true}, {10, 8, 0, 0, {}, true}}, false},
        {"Rigid7", false, false, 7, 0, 2, {{0, 0, 0, 0, {}, true}}, false},
        {"Rigid11", false, false, 11, 0, 1, {{8, 8, 0, 0, {0, 0, 6, 0}, true}}, false},
        {"Rigid20", false, false, 20, 0, 3,
         {{1, 9, 0, 0, {}, true}, {9, 10, 1, 0, {0, 1, 0, 0}, true}, {12, 8, 0, 0, {}, true}}, true},
        {"Rigid9IsEmpty", false, false, 9, 0, 2, {}, false},
        {"Rigid13IsEmpty", false, false, 13, 0, 2, {}, false},
        {"RigidNegativeIsEmpty", false, false, -3, 0, 2, {}, false},
        {"Skinned8", true, false, 8, 0, 3,
         {{21, 9, 0, 0, {5, 0, 0, 0}, true}, {22, 10, 1, 0, {5, 0, 0, 0}, true}, {20, 8, 0, 0, {4, 0, 0, 0}, true}},
         true},
        {"Skinned11", true, false, 11, 0, 2,
         {{23, 8, 0, 0, {5, 0, 6, 4}, true}, {24, 10, 1, 0, {5, 0, 6, 4}, true}}, false},
        {"Skinned12", true, false, 12, 0, 2,
         {{23, 8, 0, 0, {5, 0, 6, 4}, true}, {24, 10, 1, 0, {5, 0, 6, 4}, true}}, false},
        {"Skinned1IsEmpty", true, false, 1, 0, 2, {}, false},
        {"Skinned0WithBumpGetsNoMaterial", true, false, 0, kModelMatBump, 2, {}, false},
    };
    return k;
}

class ModelPassTables : public ModelMaterialTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ModelPassTables, GiveEachKindItsPasses) {
    const PassCase& c = GetParam();
    OpenWith(0);
    ModelTextureRecord record{}, secondRecord{};
    record.variant[0] = Texture("C");
    record.normalMap = Texture("N");
    // The second stage's texture is put in variant 1, not 0, because that is the slot the set-up
    // takes it from.
    secondRecord.variant[1] = Texture("S");
    Materials pair(2);
    pair.Set(0, c.kind, 2, 0, c.materialFlags);
    pair[0].textureRecord = &record;
    pair[0].bytes[kMatSecondStage] = c.secondStage;
    // The neighbour gets its texture in every row, but it matters only in rows that set the
    // second-stage byte.
    pair[1].textureRecord = &secondRecord;
    const ModelPassSet& set = c.skinned ? SetUpSkinned(&pair[0]) : SetUpRigid(&pair[0]);
    EXPECT_EQ(set.count, c.count);
    EXPECT_EQ(set.inUse, 1);
    for (size_t i = 0; i < 4; ++i) {
        const ModelPassRecord& p = set.passes[i];
        SCOPED_TRACE("pass " + std::to_string(i));
        // Slots past the expected passes must be blank even when count covers them, so a pass left
        // over from another kind would show here.
        if (i >= c.passes.size()) {
            EXPECT_EQ(p.deviceMaterial, nullptr);
            EXPECT_EQ(p.vertexShaders[0], 0u);
            EXPECT_EQ(p.stateCode, 0);
            continue;
        }
        const PassShape& e = c.passes[i];
        EXPECT_EQ(p.vertexShaders[0], e.vs ? gpm_ModelVS(e.vs) : 0u);
        // With anyShaderParts at 0 a pass uses only the first shader slot. The other slots are
        // filled when the shader is chosen by the number of lights.
        EXPECT_EQ(p.vertexShaders[1], 0u);
        EXPECT_EQ(p.stateCode, e.state);
        EXPECT_EQ(p.flags, e.flags);
        EXPECT_EQ(p.envCode, e.env);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(p.stageTextures[k], e.stages[k]) << k;
        EXPECT_EQ(p.deviceMaterial != nullptr, e.material);
    }
    EXPECT_EQ(pair[0].deviceMaterial != nullptr, c.ownMaterial);
    if (c.ownMaterial) {
        EXPECT_EQ(pair[0].deviceMaterial, set.passes[2].deviceMaterial);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModelPassTables, ::testing::ValuesIn(PassCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelMaterialTest, ThePassMaterialsTakeTheirTexturesShadersAndFlags) {
    OpenWith(0);
    ModelTextureRecord record{}, secondRecord{};
    // The three textures are distinct objects, so a swapped stage shows up as a wrong pointer.
    GTexture* C = record.variant[0] = Texture("C");
    GTexture* N = record.normalMap = Texture("N");
    GTexture* S = secondRecord.variant[1] = Texture("S");
    Materials pair(2);
    pair.Set(0, 4, 2, 0, kModelMatTwoSided);
    pair[0].textureRecord = &record;
    pair[0].bytes[kMatSecondStage] = 1;
    pair[1].textureRecord = &secondRecord;
    const uint32_t F = gpm_MaterialStateFlags(kRigid.get(), &pair[0]);
    const ModelPassSet& set = SetUpRigid(&pair[0]);
    const GMaterial* m0 = set.passes[0].deviceMaterial;  // W4(N, C, S, 0, L3, PS02, Fm)
    EXPECT_EQ(m0->texture0, N);
    EXPECT_EQ(m0->texture1, C);
    EXPECT_EQ(m0->texture2, S);
    EXPECT_EQ(m0->texture3, nullptr);
    EXPECT_EQ(m0->pixelShader, gpm_ModelPS(2));
    // Of F, this pass keeps just 0x400000 and 0x20000; the source and blend bits are dropped. Pass
    // 1 below keeps the whole of F and adds bit 2.
    EXPECT_EQ(m0->flags, F & 0x420000u);
    const GMaterial* m1 = set.passes[1].deviceMaterial;  // W4(N, 0, 0, 0, L4, PS05, F | 2)
    EXPECT_EQ(m1->pixelShader, gpm_ModelPS(5));
    EXPECT_EQ(m1->flags, F | 2);
    const GMaterial* m2 = set.passes[2].deviceMaterial;  // W4(N, 0, 0, D, L4, PS08, Fm), D = S
    EXPECT_EQ(m2->texture3, S);
    EXPECT_EQ(m2->pixelShader, gpm_ModelPS(8));
}

// Colour source 1 means untextured. The set-up then ignores kind 4 and the texture record, so
// texture0 stays null although variant 0 is filled. Unlike a correction for missing caps this
// leaves the stored kind alone, and pass 1 takes whatever environment code the bytes hold, here 7.
TEST_F(ModelMaterialTest, AnUntexturedMaterialGetsThePlainSetUpWithTexture0WhateverItsKind) {
    OpenWith(0);
    ModelTextureRecord record{};
    record.variant[0] = Texture("C");
    Materials ms(1);
    ms.Set(0, 4, 1, 0);
    ModelMaterial& m = ms[0];
    m.textureRecord = &record;
    m.bytes[kMatEnvCode] = 7;
    const ModelPassSet& set = SetUpRigid(&m);
    EXPECT_EQ(set.count, 2);
    ASSERT_NE(set.passes[0].deviceMaterial, nullptr);
    EXPECT_EQ(set.passes[0].deviceMaterial->texture0, nullptr);
    EXPECT_EQ(set.passes[0].vertexShaders[0], 0u);
    EXPECT_EQ(set.passes[1].envCode, 7);
    EXPECT_EQ(Kind(m), 4);
}

TEST_F(ModelMaterialTest, SkinnedPlainPassesOfAShaderModelChooseTheirShaderByLights) {
    OpenWith(0);
    Materials m(1);
    m.Set(0, 11, 1, 0);
    // Colour source 1 brings the plain set-up, and anyShaderParts of 1 makes it use vertex
    // shaders. The temporary record is gone after this statement, while the set lives on in the
    // table.
    const ModelPassSet& set = SetUpSkinned(&m[0], Record(3, 1).get());
    const ModelPassRecord& p = set.passes[0];
    // Slot n holds shader 16 + n, so slot 0 has 16 and slot 3 has 19. The flag checked next marks
    // the slots as alternatives to be picked by lights.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(p.vertexShaders[n], gpm_ModelVS(16 + n)) << n;
    EXPECT_EQ(p.flags, kPassShaderByLights);
    EXPECT_EQ(p.stateCode, 8);
    EXPECT_EQ(p.stageTextures[0], kStageFaceColour);  // a kind 11 before any correction
}

TEST_F(ModelMaterialTest, AfterTheTableIsFullMaterialsGetNoPassSet) {
    OpenWith(0);
    Materials materials(kModelPassSetCount + 2);
    // Kind 9 makes no device material yet still uses up a set, so the table can be filled without
    // anything left to release.
    for (size_t i = 0; i < materials.list.size(); ++i) materials.Set(i, 9);
    gpm_SetupModelMaterials(kRigid.get(), materials.data(), materials.count());
    // Two materials more than the table has sets: the count stops at the limit, the last set goes
    // to index limit - 1, and the two left over get null instead of a shared or reused set.
    EXPECT_EQ(gpm_PassSets.count, kModelPassSetCount);
    EXPECT_EQ(materials[kModelPassSetCount - 1].passSet, &gpm_PassSets.sets[kModelPassSetCount - 1]);
    EXPECT_EQ(materials[kModelPassSetCount].passSet, nullptr);
    EXPECT_EQ(materials[kModelPassSetCount + 1].passSet, nullptr);
}

TEST_F(ModelMaterialTest, SecondStageRecordsAreNotSetUpThemselves) {
    OpenWith(0);
    Materials m(3);
    for (size_t i = 0; i < 3; ++i) m.Set(i, 1);
    m[0].bytes[kMatSecondStage] = 1;
    gpm_SetupModelMaterials(kRigid.get(), m.data(), 3);
    // Keep passes over the null pass set of the second-stage record.
    for (const ModelMaterial& x : m.list) Keep(x);
    EXPECT_NE(m[0].passSet, nullptr);
    EXPECT_EQ(m[1].passSet, nullptr);
    EXPECT_NE(m[2].passSet, nullptr);
    // Three materials use two sets, because record 1 serves only as the second stage of record 0.
    EXPECT_EQ(gpm_PassSets.count, 2);
}

TEST_F(ModelMaterialTest, ASecondStageOnTheLastMaterialNamesNoRecordPastTheArray) {
    OpenWith(0);
    Materials m(2);
    m.Set(0, 2);
    m.Set(1, 2);
    m[1].bytes[kMatSecondStage] = 1;
    gpm_SetupModelMaterials(kRigid.get(), m.data(), 2);  // ASan sees a read past the blob
    // The set-up clears the byte in the material itself, so later readers see no second stage
    // either. Shader 2 below confirms it; with a second stage kind 2 would use shader 3.
    EXPECT_EQ(m[1].bytes[kMatSecondStage], 0);
    ASSERT_NE(m[1].passSet, nullptr);
    EXPECT_EQ(m[1].passSet->passes[0].vertexShaders[0], gpm_ModelVS(2));
}

// ---- Device loss ----

// One loaded model with one render model of 200 materials: enough that
// twenty-one missions' worth of sets would overflow the table.
TEST_F(ModelMaterialTest, TwentyDeviceLossesInOneMissionLeaveEveryMaterialItsPasses) {
    OpenWith(0);
    Materials materials(200);
    // Odd materials are kind 1 with three passes, even ones kind 0 with two. Both ways of owning a
    // device material, inside a pass and outside, therefore go through every loss.
    for (size_t i = 0; i < 200; ++i) materials.Set(i, i % 2 ? 1 : 0, 2, 0, 0);  // bump passes and plain ones
    ModelRModel rmodel{};
    rmodel.materials = materials.data();
    rmodel.materialCount = materials.count();
    std::unique_ptr<ModelRecord> model = Record(1);
    // The restore callback finds the materials through the file's model list, so the record needs
    // a render-model count, the render model and a place at the head of the list.
    gpm_WriteI32(model->header.bytes + kModelHdrRModelCount, 1);
    model->header.blocks.rmodels[0] = &rmodel;
    model->buffersBuilt = 1;
    gpm_File.head = model.get();
    gpm_SetupModelMaterials(model.get(), materials.data(), materials.count());
    // A reference to the object is taken, not just its pointer, so that the check at the end can
    // tell the first material from a later one at the same address.
    const GObjectRef firstOwn = gobject_Ref(&materials[0].deviceMaterial->header);  // a plain material's
    Ghw::SetDeviceCallbacks(gpm_OnDeviceLost, gpm_OnDeviceRestored);
    for (int loss = 0; loss < 20; ++loss) {
        SCOPED_TRACE("loss " + std::to_string(loss));
        gfx8::gfx8_ScriptDeviceLoss(Ghw::GetDevice(), 1, 0);
        Ghw::Present();
        Ghw::Present();
        int checks = 0;
        // Polls until the device is back, at most eight times. A device that does not return
        // leaves checks at 8 and fails the assertion below instead of looping for ever.
        while (Ghw::CheckDevice() != kGhwOk && ++checks < 8) {
        }
        ASSERT_LT(checks, 8);
        // The count returns to 200 after each loss, so the restore fills the table from the start
        // and does not append to it. Appending would give 400 after the first.
        EXPECT_EQ(gpm_PassSets.count, 200);
        EXPECT_EQ(model->buffersBuilt, 0);
        EXPECT_NE(gpm_ModelVS(1), 0u);
        EXPECT_NE(gpm_ModelPS(9), 0u);
    }
    // The callbacks are taken off before the local model goes out of scope, so that no later
    // device event reaches it.
    Ghw::SetDeviceCallbacks(nullptr, nullptr);
    for (size_t i = 0; i < 200; ++i) {
        const ModelMaterial& m = materials[i];
        ASSERT_NE(m.passSet, nullptr) << i;
        EXPECT_EQ(m.passSet->count, i % 2 ? 3 : 2) << i;
        EXPECT_TRUE(GMaterial::IsLive(m.passSet->passes[0].deviceMaterial)) << i;
        EXPECT_TRUE(GMaterial::IsLive(m.deviceMaterial)) << i;
        // Only the materials of the last round are noted, since each restore replaces the earlier
        // ones.
        Keep(m);
    }
    // The plain set-up's own device material of the first round is gone.
    EXPECT_FALSE(GMaterial::IsLive(firstOwn));
    // The list head points at a local record and must be unlinked before the test returns.
    gpm_File.head = nullptr;
}

TEST_F(ModelMaterialTest, EmptyingTheTableReleasesEveryPassMaterialAndKeepsTheCount) {
    OpenWith(0);
    Materials materials(3);
    for (size_t i = 0; i < 3; ++i) materials.Set(i, 4);
    gpm_SetupModelMaterials(kRigid.get(), materials.data(), 3);
    std::vector<GMaterial*> made;
    for (const ModelMaterial& m : materials.list)
        for (const ModelPassRecord& p : m.passSet->passes)
            if (p.deviceMaterial) made.push_back(p.deviceMaterial);
    // Three kind 4 materials with three passes each make nine device materials. Kind 4 has none of
    // its own outside the passes, so Keep is not needed.
    ASSERT_EQ(made.size(), 9u);
    gpm_EmptyPassSets();
    for (GMaterial* m : made) EXPECT_FALSE(GMaterial::IsLive(m));
    EXPECT_EQ(gpm_PassSets.count, 3);  // kept: the sets are not handed out again
    EXPECT_EQ(gpm_PassSets.sets[0].inUse, 0);
}

TEST_F(ModelMaterialTest, ALostDeviceHoldsNoModelShader) {
    OpenWith(0);
    // Cleared after the set-up so that the log holds only the calls made by the loss.
    rec.ClearLog();
    rec.SetFilter({gfx8::Method::DeletePixelShader, gfx8::Method::DeleteVertexShader});
    gpm_OnDeviceLost();
    // Nine pixel shaders and 26 vertex shaders, 35 deletions in all.
    ASSERT_EQ(Calls().size(), 9u + 26u);
    EXPECT_EQ(Calls().front().method, gfx8::Method::DeletePixelShader);  // pixel shaders first
    EXPECT_EQ(Calls().back().method, gfx8::Method::DeleteVertexShader);
    // The OR is zero only if all three handles are zero, so one check covers the vertex shader,
    // the pixel shader and the declaration.
    EXPECT_EQ(gpm_ModelVS(1) | gpm_ModelPS(1) | ModelDeclTangent, 0u);
}

// ---- Models the reader made from mk3di's descriptions ----

class ModelFileMaterials : public ModelMaterialTest {
protected:
    void SetUp() override {
        ModelMaterialTest::SetUp();
        heaps = std::make_unique<GlobalHeaps>(0x400000, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        file_ResetHandles();
    }
    void TearDown() override {
        // The buffers are released while the models are still linked. Then the list is cut, the
        // model data freed and the records destroyed; the heaps go last, after the base fixture
        // has finished.
        gpm_ReleaseAllBuffers();  // what a device restore built
        gpm_File.head = nullptr;
        for (auto& r : records) gpm_FreeModelData(r.get());
        records.clear();
        file_ResetHandles();
        ModelMaterialTest::TearDown();
        heaps.reset();
    }
    // The description read into a record linked at the head of the model list.
    ModelRecord* Load(const std::string& description) {
        modeltest::writeFile("M.3DI", modeltest::modelBytes(description));
        // The vector holds pointers, so loading another model may grow it without moving the
        // records that are already linked or returned.
        records.push_back(std::make_unique<ModelRecord>());
        ModelRecord* r = records.back().get();
        // All ones, so the load mask takes no state flag away from the materials read from the
        // file.
        r->loadMask = 0xFFFFFFFFu;
        EXPECT_EQ(gpm_ReadModelFile(r, "M.3DI"), 0);
        // New models go in front, so the one loaded last is the head.
        r->next = gpm_File.head;
        gpm_File.head = r;
        return r;
    }
    std::unique_ptr<GlobalHeaps> heaps;
    std::vector<std::unique_ptr<ModelRecord>> records;
};

TEST_F(ModelFileMaterials, ASecondStageNamedPastTheLastMaterialIsNone) {
    OpenWith(0);
    ModelRecord* r = Load("kind M\nvertices 8\ntexture 1 base.tga fallback=8,8\nrmodel\n"
                          "material source=2,0 textures=1,1,1 shader=2 second=1\nsegment\ngroup material=0 count=3");
    ModelRModel* rm = r->header.blocks.rmodels[0];
    ASSERT_EQ(rm->materialCount, 1);
    ModelMaterial* m = &rm->materials[0];
    EXPECT_EQ(gpm_MaterialStateFlags(r, m) & kStateClampUV2, 0u);
    // This call is given no material count, unlike gpm_SetupModelMaterials, so the end of the
    // array must be respected without it.
    gpm_SetupMaterial(r, m);  // as the manager's texture pass calls it, one material at a time
    ASSERT_NE(m->passSet, nullptr);
    EXPECT_EQ(m->passSet->passes[0].vertexShaders[0], gpm_ModelVS(2));  // the shader without a second stage
}

TEST_F(ModelFileMaterials, EveryMaterialOfTheFilesRenderModelsGetsItsPassesAndKeepsThemOverALoss) {
    OpenWith(0);
    ModelRecord* rigid = Load(
        "kind M\nvertices 8\ntexture 1 base.tga fallback=8,8\nrmodel\n"
        "material source=2,0 textures=1,1,1 shader=4 second=1\nmaterial source=2,0 textures=1,1,1 flags=0x8\n"
        "material source=1,0 shader=20\nmaterial source=2,0 textures=1,1,1 flags=0x200\n"
        "segment\ngroup material=0 count=3\ngroup material=3 count=3");
    ModelRecord* skinned = Load(
        "kind P\nvertices 8 bones=0,0,0,0\ntexture 1 skin.tga\nrmodel skinned\n"
        "material source=2,1 textures=1,1,1 shader=11\nsegment items=0\nskin\ngroup material=0 count=6");
    ModelRModel* rm = rigid->header.blocks.rmodels[0];
    ModelRModel* sm = skinned->header.blocks.rmodels[0];
    ASSERT_EQ(rm->materialCount, 4);
    ASSERT_EQ(sm->materialCount, 1);

    // Run once after the first set-up and again after the loss. It reads the pass sets through the
    // render models each time, because a restore hands them out anew.
    auto check = [&] {
        ModelMaterial* m = rm->materials;
        ASSERT_NE(m[0].passSet, nullptr);
        EXPECT_EQ(m[0].passSet->count, 3);  // kind 4 with its second stage
        EXPECT_EQ(m[0].passSet->passes[0].vertexShaders[0], gpm_ModelVS(11));
        EXPECT_EQ(gpm_MaterialStateFlags(rigid, &m[0]) & kStateClampUV2, kStateClampUV2);
        EXPECT_EQ(m[1].passSet, nullptr);  // the second-stage record
        ASSERT_NE(m[2].passSet, nullptr);
        EXPECT_EQ(m[2].passSet->count, 2);  // untextured: plain, whatever its kind
        EXPECT_EQ(Kind(m[2]), 20);
        ASSERT_NE(m[3].passSet, nullptr);
        EXPECT_EQ(m[3].passSet->count, 3);  // kind 0 with the bump flag: kind 1's passes
        EXPECT_EQ(m[3].passSet->passes[0].vertexShaders[0], gpm_ModelVS(1));
        ASSERT_NE(sm->materials[0].passSet, nullptr);
        EXPECT_EQ(sm->materials[0].passSet->passes[1].vertexShaders[0], gpm_ModelVS(24));
        // Materials 0, 2 and 3 of the rigid model and the one skinned material take a set each;
        // rigid material 1 is only a second stage.
        EXPECT_EQ(gpm_PassSets.count, 4);
    };
    // The same call serves both models and goes by the record's kind: the skinned one ends up with
    // shader 24, which belongs to the skinned passes.
    gpm_SetupModelMaterials(rigid, rm->materials, rm->materialCount);
    gpm_SetupModelMaterials(skinned, sm->materials, sm->materialCount);
    check();
    // The callbacks are called directly, in the order a real loss would bring them, so no device
    // loss has to be scripted.
    gpm_OnDeviceLost();
    gpm_OnDeviceRestored();
    check();
    // Only the untextured material has a device material outside its passes, and only the one from
    // after the restore is still to be released.
    Keep(rm->materials[2]);
}

}  // namespace

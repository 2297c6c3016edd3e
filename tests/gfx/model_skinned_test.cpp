// The skinned model draw on the null executor behind the recorder, over
// models mk3di writes: the mode each device gets, the bones each mode
// uploads (world matrices, shader constants or the processor's palette),
// the vertex counts of lists and strips, the lights of the shader mode, a
// failed lock of the processor path, bone lists the draw refuses, the
// mirror, and the projected-light passes from the prepared table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_buffers.h"
#include "gfx/model_draw.h"
#include "gfx/model_manager.h"
#include "gfx/model_material.h"
#include "gfx/model_shaders.h"
#include "gsys_fixture.h"
#include "model_fixture.h"
#include "platform/gfx8/core/core.h"
#include "render/model_skin.h"
#include "runtime/sys_clock.h"
#include "testkit/heaps.h"

namespace {

using gfx8::Method;
using gfx8::rec::Entry;

uint32_t s_ticks = 0;
uint32_t skinTicks() { return s_ticks; }
void skinSleep(uint32_t) {}
const SysClock kSkinClock{skinTicks, skinSleep};

// A palette-skinned model of three bones (segments): 12 vertices, each
// between bones 0 and 1 of its group by halves; an opaque list of 6
// indices on bones 1 and 2 and a strip of 5 on bone 0, each spanning
// vertices 0 to 7, then a translucent list of 3 spanning 0 to 3.
const char* kPalette =
    "kind P\nvertices 12 bones=0,1,0,0 weights=0.5,0.5,0\nrmodel skinned\nmaterial\nmaterial blend=2\n"
    "segment items=0 repeat=3\nskin\n"
    "group material=0 count=6 span=7 bones=1,2\ngroup material=0 count=5 span=7 strip bones=0\n"
    "group material=1 count=3 span=3 bones=2 translucent\n";

// A two-matrix model: one group of 6 indices between bones 2 and 1.
const char* kTwoMatrix =
    "kind S\nvertices 8 weights=0.25\nrmodel skinned\nmaterial\nsegment items=0 repeat=3\nskin\n"
    "group material=0 count=6 bones=2,1\n";

struct Draw {
    uint32_t type, vertices, startIndex, primitives;
    bool operator==(const Draw&) const = default;
};

void PrintTo(const Draw& d, std::ostream* os) {
    *os << "{" << d.type << "," << d.vertices << "," << d.startIndex << "," << d.primitives << "}";
}

RenderMatrix Translation(float x, float y, float z) {
    RenderMatrix m;
    math_MatTranslate(&m, x, y, z);
    return m;
}

class ModelSkinned : public gsystest::GsysTest {
protected:
    void SetUp() override {
        GsysTest::SetUp();
        heaps = std::make_unique<GlobalHeaps>(0x1000000, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        modeltest::resetModelWords();
        model_ResetDraws();
        saved = sys_SetClock(&kSkinClock);
        s_ticks = 777;
        Open();
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        gsys_ResetScene(1000);
        gpm_Init(0);
        gsys_SetViewport(0, 0, 640, 480);
        RenderMatrix view = Translation(0.0f, 0.0f, 10.0f);
        gsys_SetCamera(&view, 90.0f);
        bones = {Translation(1, 0, 0), Translation(0, 2, 0), Translation(0, 0, 3)};
    }
    void TearDown() override {
        Ghw::EndScene();
        gpm_UnloadAll();
        modeltest::resetModelWords();
        model_ResetDraws();
        model_ClearProjectors();
        sys_SetClock(saved);
        GsysTest::TearDown();
        heaps.reset();
    }
    // The model written and loaded, and unless more are to come its
    // materials set up and the buffers of every model loaded built.
    ModelRModel* Load(const std::string& description, const char* name = "s", bool last = true) {
        modeltest::writeFile(std::string(name) + ".3DI", modeltest::modelBytes(description));
        ModelHandle h = gpm_LoadModel(name, nullptr);
        EXPECT_NE(h, nullptr);
        if (h == nullptr) return nullptr;
        if (last) {
            gpm_ReloadTextures();
            EXPECT_EQ(gpm_BuildVertexBuffers(), 0);
        }
        handle = h;
        return h->blocks.rmodels[0];
    }
    // No segment with the shader flag (which the manager's shader
    // abilities set on every segment of a skin): the device's abilities
    // alone pick the mode.
    static void NoShaderFlags(ModelRModel* rm) {
        for (int32_t i = 0; i < rm->segmentCount; ++i) rm->segments[i].bytes[kSegShaderPath] = 0;
    }
    // The device's abilities as the draw reads them.
    static void SetDevice(uint32_t shaders, uint32_t blending, uint32_t tnl) {
        gsys_Scene.caps.hwVertexShaders = shaders;
        gsys_Scene.caps.paletteSkinning = blending;
        gsys_Scene.caps.hwTnL = tnl;
    }
    std::vector<Draw> Draws() const {
        std::vector<Draw> out;
        for (const Entry& e : Calls())
            if (e.method == Method::DrawIndexedPrimitive) out.push_back({e.args[0], e.args[2], e.args[3], e.args[4]});
        return out;
    }
    std::vector<uint32_t> FirstArgs(Method m) const {
        std::vector<uint32_t> out;
        for (const Entry& e : Calls())
            if (e.method == m) out.push_back(e.args[0]);
        return out;
    }
    // The matrices set for a transform state, in order.
    std::vector<RenderMatrix> Transforms(uint32_t state) const {
        std::vector<RenderMatrix> out;
        for (const Entry& e : Calls()) {
            if (e.method != Method::SetTransform || e.args[0] != state) continue;
            RenderMatrix m;
            std::memcpy(&m, e.data.data(), sizeof m);
            out.push_back(m);
        }
        return out;
    }
    // The vertex-shader constant writes starting at reg, as floats.
    std::vector<std::vector<float>> Constants(uint32_t reg) const {
        std::vector<std::vector<float>> out;
        for (const Entry& e : Calls()) {
            if (e.method != Method::SetVertexShaderConstant || e.args[0] != reg) continue;
            std::vector<float> f(e.data.size() / 4);
            std::memcpy(f.data(), e.data.data(), e.data.size());
            out.push_back(f);
        }
        return out;
    }
    uint32_t State(uint32_t state) const {
        uint32_t v = 0;
        Ghw::GetDevice()->GetRenderState(state, &v);
        return v;
    }

    std::unique_ptr<GlobalHeaps> heaps;
    const SysClock* saved = nullptr;
    ModelHandle handle = nullptr;
    std::vector<RenderMatrix> bones;
};

void ExpectMatrix(const RenderMatrix& got, const RenderMatrix& want) {
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.m[k / 4][k % 4], want.m[k / 4][k % 4], 1e-5f) << k;
}

TEST_F(ModelSkinned, EachDeviceGetsItsModeAndKindTwoAlwaysBlendsTwoMatrices) {
    ModelRModel* palette = Load(kPalette, "p", false);
    ModelRModel* two = Load(kTwoMatrix, "t");
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(two, nullptr);
    const uint32_t shader0 = palette->materials[0].passSet->passes[0].vertexShaders[0];
    ASSERT_NE(shader0, 0u);
    const uint32_t declaration = gpm_RecordOf(handle)->vertexFormat;  // of the two-matrix model
    ASSERT_EQ(declaration, kModelFvfSkinnedOld);
    const uint32_t paletteDecl = model_RecordOf(palette)->vertexFormat;
    const struct {
        uint32_t shaders, blending, tnl;
        bool segmentFlag;
        uint32_t vertexShader;  // 0: the pass record's shader (mode 1)
        std::vector<uint32_t> vertexBlend;  // VERTEXBLEND as sent, on the way in and out
    } cases[] = {
        {1, 0, 1, false, 0, {0, 0}},  // vertex shaders: mode 1, flag or not
        {1, 1, 1, false, 0, {0, 0}},
        {0, 0, 1, true, 0, {0, 0}},  // a segment's shader flag alone: mode 1
        {0, 1, 1, false, paletteDecl, {3, 0}},  // indexed blending: mode 3
        {0, 0, 1, false, kSkinVertexOutFvf, {}},  // hardware transform: the processor, no state
        {0, 0, 0, false, paletteDecl, {3, 0}},  // neither: mode 3 in software
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shaders << c.blending << c.tnl << c.segmentFlag);
        SetDevice(c.shaders, c.blending, c.tnl);
        for (int32_t i = 0; i < palette->segmentCount; ++i) palette->segments[i].bytes[kSegShaderPath] = c.segmentFlag;
        rec.ClearLog();
        model_DrawSkinned(palette, bones.data());
        const std::vector<uint32_t> shaders = FirstArgs(Method::SetVertexShader);
        ASSERT_FALSE(shaders.empty());
        if (c.vertexShader == 0) {
            EXPECT_EQ(Constants(9).size(), 1u);
            EXPECT_EQ(shaders[0], shader0);
        } else {
            for (uint32_t s : shaders) EXPECT_EQ(s, c.vertexShader);
        }
        const std::vector<uint32_t> blends = [&] {
            std::vector<uint32_t> v;
            for (const Entry& e : Calls())
                if (e.method == Method::SetRenderState && e.args[0] == gfx8::RS_VERTEXBLEND) v.push_back(e.args[1]);
            return v;
        }();
        // Sent only when the device's mode changes, and back to mode 0.
        EXPECT_EQ(blends, c.vertexBlend);
        EXPECT_EQ(State(gfx8::RS_VERTEXBLEND), 0u);
        EXPECT_EQ(model_Words.requestedBlend, 0);
        EXPECT_EQ(model_Words.deviceBlend, 0);
        EXPECT_EQ(model_Words.drawTime, 777u);

        rec.ClearLog();
        model_DrawSkinned(two, bones.data());
        for (uint32_t s : FirstArgs(Method::SetVertexShader)) EXPECT_EQ(s, kModelFvfSkinnedOld);
        EXPECT_EQ(Draws(), (std::vector<Draw>{{gfx8::PT_TRIANGLELIST, 8, 0, 2}}));
        EXPECT_EQ(State(gfx8::RS_VERTEXBLEND), 0u);
    }
}

TEST_F(ModelSkinned, NothingIsDrawnWithTheSwitchOffForARigidModelOrWithoutAVertexBuffer) {
    ModelRModel* palette = Load(kPalette, "p", false);
    ModelRModel* rigid = Load("kind M\nvertices 4\nrmodel\nmaterial\nsegment\ngroup material=0 count=3\n", "r");
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(rigid, nullptr);
    SetDevice(0, 1, 1);
    model_ToggleSkinnedDraw();
    rec.ClearLog();
    model_DrawSkinned(palette, bones.data());
    EXPECT_TRUE(Calls().empty());
    model_ToggleSkinnedDraw();
    model_DrawSkinned(rigid, bones.data());
    EXPECT_TRUE(Draws().empty());
    ModelBinding& a = palette->binding[0];
    gfx8::VertexBuffer* vb = a.vertexBuffer;
    a.vertexBuffer = nullptr;
    for (int32_t mode = 1; mode <= 3; ++mode) model_DrawBlendedP(palette, bones.data(), nullptr, mode);
    EXPECT_TRUE(Draws().empty());
    a.vertexBuffer = vb;
    model_DrawBlendedP(palette, bones.data(), nullptr, 4);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(ModelSkinned, EveryPathDrawsTheHighestIndexPlusOneVerticesAndCountsThem) {
    ModelRModel* rm = Load(kPalette);
    ASSERT_NE(rm, nullptr);
    // Opaque list (6 indices from 0), strip (5 from 6), translucent list (3 from 11).
    const std::vector<Draw> want = {{gfx8::PT_TRIANGLELIST, 8, 0, 2},
                                    {gfx8::PT_TRIANGLESTRIP, 8, 6, 3},
                                    {gfx8::PT_TRIANGLELIST, 4, 11, 1}};
    for (int32_t mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        gsys_BeginFrame();
        rec.ClearLog();
        model_DrawBlendedP(rm, bones.data(), nullptr, mode);
        std::vector<Draw> got = Draws();
        // Pass records past 0 may draw a group again; the first three are pass 0's.
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], want[0]);
        EXPECT_EQ(got[1], want[1]);
        EXPECT_EQ(got.back(), want[2]);
        uint32_t vertices = 0, triangles = 0;
        for (const Draw& d : got) vertices += d.vertices, triangles += d.primitives;
        EXPECT_EQ(gsys_Scene.stats.vertices, vertices);
        EXPECT_EQ(gsys_Scene.stats.triangles, triangles);
    }
}

TEST_F(ModelSkinned, IndexedBlendingTakesEachGroupsBonesAsWorldMatrices) {
    ModelRModel* rm = Load(kPalette);
    ASSERT_NE(rm, nullptr);
    NoShaderFlags(rm);
    for (uint32_t blending : {1u, 0u}) {
        SCOPED_TRACE(blending);
        SetDevice(0, blending, 0);
        rec.ClearLog();
        model_DrawBlended(rm, bones.data(), nullptr, 0);
        // Group 0: bones 1, 2; the strip: bone 0; the translucent: bone 2.
        const std::vector<RenderMatrix> w0 = Transforms(gfx8::TS_WORLDMATRIX(0));
        const std::vector<RenderMatrix> w1 = Transforms(gfx8::TS_WORLDMATRIX(1));
        ASSERT_EQ(w0.size(), 3u);
        ASSERT_EQ(w1.size(), 1u);
        ExpectMatrix(w0[0], bones[1]);
        ExpectMatrix(w1[0], bones[2]);
        ExpectMatrix(w0[1], bones[0]);
        ExpectMatrix(w0[2], bones[2]);
        EXPECT_TRUE(MatchInOrder(Calls(), {gfx8::rec::RS(gfx8::RS_VERTEXBLEND, 3),
                                           gfx8::rec::RS(gfx8::RS_INDEXEDVERTEXBLENDENABLE, 1),
                                           gfx8::rec::RS(gfx8::RS_SOFTWAREVERTEXPROCESSING, blending ? 0 : 1),
                                           gfx8::rec::Op(Method::SetStreamSource, {0, gfx8::rec::kAny, 60}),
                                           gfx8::rec::Op(Method::DrawIndexedPrimitive),
                                           gfx8::rec::RS(gfx8::RS_VERTEXBLEND, 0),
                                           gfx8::rec::RS(gfx8::RS_INDEXEDVERTEXBLENDENABLE, 0)}));
    }
}

TEST_F(ModelSkinned, TheProcessorSkinsIntoTheDynamicBufferFromItsStartEachDraw) {
    // Bone 1 also turns a quarter about x, so that its normal differs.
    ModelRModel* rm = Load(kPalette);
    ASSERT_NE(rm, nullptr);
    RenderMatrix turned = bones[1];
    turned.m[1][1] = turned.m[2][2] = 0.0f;
    turned.m[1][2] = 1.0f;
    turned.m[2][1] = -1.0f;
    bones[1] = turned;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        rec.ClearLog();
        model_DrawBlendedP(rm, bones.data(), nullptr, 2);
        // Eight vertices for each opaque group, four for the translucent one,
        // one after the other from the buffer's start.
        const std::vector<uint32_t> bases = [&] {
            std::vector<uint32_t> v;
            for (const Entry& e : Calls())
                if (e.method == Method::SetIndices) v.push_back(e.args[1]);
            return v;
        }();
        ASSERT_EQ(bases.size(), 3u);
        EXPECT_EQ(bases, (std::vector<uint32_t>{0, 8, 16}));
        EXPECT_TRUE(MatchInOrder(Calls(), {gfx8::rec::Op(Method::SetStreamSource, {0, gfx8::rec::kAny, 44}),
                                           gfx8::rec::Op(Method::SetVertexShader, {kSkinVertexOutFvf}),
                                           gfx8::rec::Op(Method::DrawIndexedPrimitive)}));
        // Group 0's palette is bones 1 and 2: vertex 3 at (3, 0, 0) is half
        // through bone 1 (turned, up 2) and half through bone 2 (out 3).
        const auto* out = reinterpret_cast<const SkinVertexOut*>(gfx8::CoreAccess::Bits(gpm_Buffers.dynamicVB.buffer));
        EXPECT_FLOAT_EQ(out[3].x, 3.0f);
        EXPECT_FLOAT_EQ(out[3].y, 1.0f);
        EXPECT_FLOAT_EQ(out[3].z, 1.5f);
        // The normal +z through the first bone alone: turned onto -y.
        EXPECT_NEAR(out[3].ny, -1.0f, 1e-6f);
        EXPECT_NEAR(out[3].nz, 0.0f, 1e-6f);
        // The strip's palette is bone 0 alone; a vertex's second bone past it
        // reads the identity: half moved by (1, 0, 0).
        EXPECT_FLOAT_EQ(out[8 + 3].x, 3.5f);
        EXPECT_FLOAT_EQ(out[8 + 3].y, 0.0f);
        EXPECT_FLOAT_EQ(out[8 + 3].nz, 1.0f);
    }
    EXPECT_EQ(model_Words.requestedBlend, 0);
}

TEST_F(ModelSkinned, AFailedProcessorPathDrawsNothingAndLeavesTheStatesSound) {
    ModelRModel* rm = Load(kPalette);
    ASSERT_NE(rm, nullptr);
    DynamicVB& dynamic = gpm_Buffers.dynamicVB;
    // Which groups still draw (as strip flag and vertex count): group 0 is
    // the list of 8, group 1 the strip of 8, group 2 the list of 4.
    const struct {
        const char* what;
        void (*spoil)(ModelRModel*);
        void (*mend)(ModelRModel*);
        std::vector<std::pair<uint32_t, uint32_t>> drawn;
    } cases[] = {
        {"the dynamic buffer held locked", [](ModelRModel*) { gpm_Buffers.dynamicVB.locked = 1; },
         [](ModelRModel*) { gpm_Buffers.dynamicVB.locked = 0; }, {}},
        {"a group wider than the dynamic buffer", [](ModelRModel*) { gpm_Buffers.dynamicVB.capacity = 4; },
         [](ModelRModel*) { gpm_Buffers.dynamicVB.capacity = kModelDynamicMinVertices; },
         {{gfx8::PT_TRIANGLELIST, 4}}},
        {"vertices past the source buffer",
         [](ModelRModel* m) { gpm_WriteU32(m->skinItems[0].lists[0][0].bytes + kGroupVertexSpan, 40000); },
         [](ModelRModel* m) { gpm_WriteU32(m->skinItems[0].lists[0][0].bytes + kGroupVertexSpan, 7); },
         {{gfx8::PT_TRIANGLESTRIP, 8}, {gfx8::PT_TRIANGLELIST, 4}}},
        {"no blending from the game", [](ModelRModel*) { gfx_ResetGame(); },
         [](ModelRModel*) { game_InstallGfxGame(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(dynamic.capacity, static_cast<uint32_t>(kModelDynamicMinVertices));
        c.spoil(rm);
        gsys_BeginFrame();
        rec.ClearLog();
        model_DrawBlendedP(rm, bones.data(), nullptr, 2);
        const std::vector<Draw> drawn = Draws();
        c.mend(rm);
        // No draw from a stream the failed group did not set, and none
        // counted; the blend mode back at 0.
        std::vector<std::pair<uint32_t, uint32_t>> kinds;
        for (const Draw& d : drawn) {
            const std::pair<uint32_t, uint32_t> k{d.type, d.vertices};
            if (kinds.empty() || kinds.back() != k) kinds.push_back(k);
        }
        EXPECT_EQ(kinds, c.drawn);
        EXPECT_EQ(gsys_Scene.stats.listCalls + gsys_Scene.stats.stripCalls, drawn.size());
        EXPECT_EQ(model_Words.requestedBlend, 0);
        EXPECT_EQ(State(gfx8::RS_VERTEXBLEND), 0u);
        // The source buffer is not left locked: the next draw skins and
        // draws every group again.
        rec.ClearLog();
        model_DrawBlendedP(rm, bones.data(), nullptr, 2);
        EXPECT_GE(Draws().size(), 3u);
    }
}

TEST_F(ModelSkinned, ABoneListTheModelCannotHoldKeepsItsGroupFromBeingDrawn) {
    ModelRModel* rm = Load(kPalette);
    ASSERT_NE(rm, nullptr);
    uint8_t* g = rm->skinItems[0].lists[0][0].bytes;
    const struct {
        const char* what;
        uint8_t bone, count;
    } cases[] = {{"a segment past the model's three", 3, 2}, {"a segment past the 64", 200, 2},
                 {"seventeen bones", 1, 17}, {"a negative count", 1, 0xFF}};
    for (int32_t mode = 1; mode <= 3; ++mode) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << mode << " " << c.what);
            g[kGroupBones + 1] = c.bone;
            g[kGroupBoneCount] = c.count;
            rec.ClearLog();
            model_DrawBlendedP(rm, bones.data(), nullptr, mode);
            // The strip and the translucent list draw; group 0 (a list of 8) never.
            const std::vector<Draw> drawn = Draws();
            EXPECT_FALSE(drawn.empty());
            for (const Draw& d : drawn) EXPECT_FALSE(d.type == gfx8::PT_TRIANGLELIST && d.vertices == 8);
        }
        g[kGroupBones + 1] = 2;
        g[kGroupBoneCount] = 2;
    }
    // The processor path checks the palette it builds itself.
    g[kGroupBoneCount] = 17;
    EXPECT_EQ(model_SkinSoftware(&rm->skinItems[0].lists[0][0], bones.data(), rm->binding->vertexBuffer,
                                 rm->binding->indexBuffer, rm->binding),
              -1);
    g[kGroupBoneCount] = 2;
}

TEST_F(ModelSkinned, TheShaderModeUploadsTheCameraAndBonesAndUsesAtMostThreeLights) {
    // kPalette's first group alone.
    ModelRModel* rm = Load("kind P\nvertices 12 bones=0,1,0,0 weights=0.5,0.5,0\nrmodel skinned\nmaterial\n"
                           "segment items=0 repeat=3\nskin\ngroup material=0 count=6 span=7 bones=1,2\n");
    ASSERT_NE(rm, nullptr);
    // Pass 0 alone drawn, with a shader for each number of lights.
    ModelPassSet& set = *rm->materials[0].passSet;
    ModelPassRecord& pass0 = set.passes[0];
    for (int n = 0; n < 4; ++n) pass0.vertexShaders[n] = gpm_ModelVS(13 + n);
    GMaterial* later[2] = {set.passes[1].deviceMaterial, set.passes[2].deviceMaterial};
    for (int p = 1; p < 3; ++p) set.passes[p].deviceMaterial = nullptr, set.passes[p].envCode = 0;
    light_ResetAll();
    const FixVec near{0, 0, 0};
    for (int k = 0; k < 4; ++k) ASSERT_NE(light_Create(&near, 8 << 16, 0xFF8040, 0, 0), 0);
    const FixVec lo{-(1 << 16), -(1 << 16), -(1 << 16)}, hi{1 << 16, 1 << 16, 1 << 16};
    light_SelectForObject(&lo, &hi);
    ASSERT_GE(light_Table.listLength, 4);
    const struct {
        uint8_t flags;
        int lightsUsed;
        size_t drawsOfGroup0;
    } cases[] = {{0, 0, 1}, {kPassShaderByLights, 3, 1}, {kPassPerLight, 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.flags));
        pass0.flags = c.flags;
        rec.ClearLog();
        model_DrawBlendedP(rm, bones.data(), nullptr, 1);
        // c0-c3 the transposed view x projection, c9 the bone-byte scale.
        const std::vector<std::vector<float>> c0 = Constants(0), c9 = Constants(9);
        ASSERT_EQ(c0.size(), 1u);
        const RenderMatrix vp = model_Product4(gsys_Camera.view, gsys_Camera.projection);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(c0[0][size_t(k)], vp.m[k % 4][k / 4], 1e-5f) << k;
        ASSERT_EQ(c9.size(), 1u);
        EXPECT_EQ(c9[0], (std::vector<float>{1023.0f, 1.0f, 255.0f, 0.0f}));
        // Group 0's bones 1 and 2 at c32 and c36, transposed, each pass.
        const std::vector<std::vector<float>> c32 = Constants(32), c36 = Constants(36);
        ASSERT_FALSE(c32.empty());
        ASSERT_FALSE(c36.empty());
        EXPECT_FLOAT_EQ(c32[0][7], 2.0f);   // bone 1's y translation, row 1 column 3
        EXPECT_FLOAT_EQ(c36[0][11], 3.0f);  // bone 2's z translation
        // The three lights' parameters at 21, 24 and 27; never at 30.
        EXPECT_EQ(Constants(24).size(), c.lightsUsed >= 2 ? 1u : 0u);
        EXPECT_EQ(Constants(27).size(), c.lightsUsed >= 3 ? 1u : 0u);
        EXPECT_TRUE(Constants(30).empty());
        const std::vector<uint32_t> shaders = FirstArgs(Method::SetVertexShader);
        ASSERT_FALSE(shaders.empty());
        EXPECT_EQ(shaders[0], pass0.vertexShaders[c.lightsUsed]);
        size_t lists = 0;
        for (const Draw& d : Draws()) lists += d.type == gfx8::PT_TRIANGLELIST && d.vertices == 8;
        EXPECT_EQ(lists, c.drawsOfGroup0);
        if (c.flags == kPassPerLight) {
            EXPECT_EQ(Constants(21).size(), 4u);
        }
    }
    set.passes[1].deviceMaterial = later[0];
    set.passes[2].deviceMaterial = later[1];
    light_ResetAll();
}

TEST_F(ModelSkinned, KindTwoPutsItsTwoBonesOnWorldMatricesZeroAndOne) {
    ModelRModel* rm = Load(kTwoMatrix);
    ASSERT_NE(rm, nullptr);
    rec.ClearLog();
    model_DrawSkinned(rm, bones.data());
    const std::vector<RenderMatrix> w0 = Transforms(gfx8::TS_WORLDMATRIX(0)), w1 = Transforms(gfx8::TS_WORLDMATRIX(1));
    ASSERT_EQ(w0.size(), 1u);
    ASSERT_EQ(w1.size(), 1u);
    ExpectMatrix(w0[0], bones[2]);
    ExpectMatrix(w1[0], bones[1]);
    EXPECT_TRUE(MatchInOrder(Calls(), {gfx8::rec::RS(gfx8::RS_VERTEXBLEND, 1),
                                       gfx8::rec::Op(Method::SetStreamSource, {0, gfx8::rec::kAny, 48}),
                                       gfx8::rec::Op(Method::SetVertexShader, {kModelFvfSkinnedOld}),
                                       gfx8::rec::Op(Method::DrawIndexedPrimitive, {gfx8::PT_TRIANGLELIST, 0, 8}),
                                       gfx8::rec::RS(gfx8::RS_VERTEXBLEND, 0)}));
    // Its vertices carry the one weight mk3di gave them.
    const auto* v = reinterpret_cast<const float*>(handle->blocks.vertices);
    EXPECT_FLOAT_EQ(v[3], 0.25f);
}

TEST_F(ModelSkinned, InTheMirroredSceneTheSkinDrawsThroughTheReflection) {
    ModelRModel* rm = Load(kPalette);
    ASSERT_NE(rm, nullptr);
    NoShaderFlags(rm);
    SetDevice(0, 1, 1);
    model_Mirror.reflecting = 1;
    math_MatIdentity(&model_Mirror.reflection);
    model_Mirror.reflection.m[2][2] = -1.0f;
    model_Mirror.reflection.m[3][2] = 4.0f;
    rec.ClearLog();
    model_DrawSkinned(rm, bones.data());
    model_Mirror.reflecting = 0;
    const std::vector<RenderMatrix> w0 = Transforms(gfx8::TS_WORLDMATRIX(0));
    ASSERT_FALSE(w0.empty());
    // Bone 1 (up 2) then the reflection in z = 2.
    RenderMatrix want = bones[1];
    want.m[2][2] = -1.0f;
    want.m[3][2] = 4.0f;
    ExpectMatrix(w0[0], want);
}

TEST_F(ModelSkinned, PreparedProjectorsDrawALitBaseAPassEachAndTheDimmedSkin) {
    ModelRModel* rm = Load(std::string(kPalette) + "projector material=0\nprojector material=1\n");
    ASSERT_NE(rm, nullptr);
    NoShaderFlags(rm);
    SetDevice(0, 1, 1);
    const float dir[3] = {1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
        RenderMatrix own = Translation(0.25f * float(i + 1), 0.0f, 0.0f);
        std::memcpy(rm->projectors[i].bytes + kProjectorMatrix, &own, sizeof own);
        std::memcpy(rm->projectors[i].bytes + kProjectorDirection, dir, sizeof dir);
    }
    // A camera turned a quarter about y, so that the direction's frame shows.
    RenderMatrix view;
    math_MatIdentity(&view);
    view.m[0][0] = view.m[2][2] = 0.0f;
    view.m[0][2] = 1.0f;
    view.m[2][0] = -1.0f;
    gsys_SetCamera(&view, 90.0f);
    const RenderMatrix object = Translation(0.0f, 0.0f, 5.0f);
    model_PrepareProjectors(handle, &object);
    ASSERT_EQ(model_Words.projectorCount, 2);
    const RenderStateRecord* top = gsys_Stack.top;
    rec.ClearLog();
    model_DrawSkinned(rm, bones.data());
    // Four draws of the three groups: the base, two projectors, the dimmed.
    EXPECT_EQ(Draws().size(), 4u * 3u);
    // The projections, past the identities every skinned draw starts with.
    std::vector<RenderMatrix> t0;
    const RenderMatrix identity = gsystest::Identity();
    for (const RenderMatrix& m : Transforms(gfx8::TS_TEXTURE0))
        if (std::memcmp(&m, &identity, sizeof m) != 0) t0.push_back(m);
    ASSERT_EQ(t0.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const RenderMatrix want = *math_MatMultiply(&gsys_Camera.camera, &model_Projectors.entries[i].matrix);
        ExpectMatrix(t0[size_t(i)], want);
    }
    // The light along the object-frame direction through the camera's rotation.
    gfx8::Light light{};
    ASSERT_EQ(Ghw::GetDevice()->GetLight(0, &light), 0);
    const RenderMatrix& c = gsys_Camera.camera;
    const float wx = c.m[0][0], wy = c.m[0][1], wz = c.m[0][2];
    const float len = std::sqrt(wx * wx + wy * wy + wz * wz);
    EXPECT_NEAR(light.Direction.x * len, wx, 1e-5f);
    EXPECT_NEAR(light.Direction.y * len, wy, 1e-5f);
    EXPECT_NEAR(light.Direction.z * len, wz, 1e-5f);
    EXPECT_EQ(gsys_Stack.top, top);
    EXPECT_EQ(model_Words.requestedBlend, 0);
}

}  // namespace

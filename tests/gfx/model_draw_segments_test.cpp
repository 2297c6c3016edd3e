// The rigid model draw on the null executor behind the recorder, over
// models mk3di writes: the switch, the visibility of segments, the opaque
// passes and what picks their binding, stages and per-light draws, the
// translucent groups queued or drawn at once, the mirror planes with their
// callback and the projected-light passes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/glib2/gtarget.h"
#include "gfx/glib2/ghw_local.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_deferred.h"
#include "gfx/model_draw.h"
#include "gfx/model_manager.h"
#include "gfx/model_material.h"
#include "gfx/model_shaders.h"
#include "gsys_fixture.h"
#include "model_fixture.h"
#include "runtime/sys_clock.h"
#include "testkit/heaps.h"

namespace {

using gfx8::rec::Entry;
using gfx8::Method;

uint32_t s_now = 0;
uint32_t testTicks() { return s_now; }
void testSleep(uint32_t) {}
const SysClock kTestClock{testTicks, testSleep};

// Two segments of 12 vertices' model: segment i has an opaque group of
// 6 + 3i indices on material i and a translucent group of 3 on material 2.
const char* kTwoSegments =
    "kind M\nvertices 12\nrmodel\nmaterial\nmaterial\nmaterial\n"
    "segment\ngroup material=0 count=6 span=11\ngroup material=2 count=3 span=11 translucent\n"
    "segment\ngroup material=1 count=9 span=11\ngroup material=2 count=3 span=11 translucent\n";

class ModelDraw : public gsystest::GsysTest {
protected:
    void SetUp() override {
        GsysTest::SetUp();
        heaps = std::make_unique<GlobalHeaps>(0x1000000, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        modeltest::resetModelWords();
        model_ResetDraws();
        saved = sys_SetClock(&kTestClock);
        s_now = 4321;
        Open();
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        gsys_ResetScene(1000);
        gpm_Init(0);
        gsys_SetViewport(0, 0, 640, 480);
        RenderMatrix view;
        math_MatTranslate(&view, 0.0f, 0.0f, 10.0f);
        gsys_SetCamera(&view, 90.0f);
    }
    void TearDown() override {
        Ghw::EndScene();
        gpm_UnloadAll();
        modeltest::resetModelWords();
        model_ResetDraws();
        sys_SetClock(saved);
        GsysTest::TearDown();
        heaps.reset();
    }
    // The model written and loaded, its materials set up and its buffers
    // built; its first render model.
    ModelRModel* Load(const std::string& description, const char* name = "m") {
        modeltest::writeFile(std::string(name) + ".3DI", modeltest::modelBytes(description));
        ModelHandle h = gpm_LoadModel(name, nullptr);
        EXPECT_NE(h, nullptr);
        if (h == nullptr) return nullptr;
        gpm_ReloadTextures();
        EXPECT_EQ(gpm_BuildVertexBuffers(), 0);
        return h->blocks.rmodels[0];
    }
    // n identity input matrices, every segment visible.
    static std::vector<RenderMatrix> Inputs(int32_t n) {
        std::vector<RenderMatrix> m(static_cast<size_t>(n));
        for (RenderMatrix& r : m) math_MatIdentity(&r);
        return m;
    }
    // The recorded draws' primitive counts, in order.
    std::vector<uint32_t> Draws() const {
        std::vector<uint32_t> out;
        for (const Entry& e : Calls())
            if (e.method == Method::DrawIndexedPrimitive) out.push_back(e.args[4]);
        return out;
    }
    int32_t CountOf(Method m, uint32_t firstArg) const {
        int32_t n = 0;
        for (const Entry& e : Calls()) n += e.method == m && !e.args.empty() && e.args[0] == firstArg;
        return n;
    }

    // The textures put on a stage (not the stage emptied).
    int32_t TexturesBound(uint32_t stage) const {
        int32_t n = 0;
        for (const Entry& e : Calls())
            n += e.method == Method::SetTexture && e.args.size() > 1 && e.args[0] == stage && e.args[1] != 0;
        return n;
    }

    std::unique_ptr<GlobalHeaps> heaps;
    const SysClock* saved = nullptr;
};

TEST_F(ModelDraw, TheSwitchAndTheVisibilityDecideWhatIsDrawnAndCounted) {
    ModelRModel* rm = Load(kTwoSegments);
    ASSERT_NE(rm, nullptr);
    gsys_PushState()->drawImmediately = 1;
    const struct {
        bool switchOn;
        float visible0, visible1;
        std::vector<uint32_t> draws;  // triangles of each draw
    } cases[] = {
        {true, 1.0f, 1.0f, {2, 3, 1, 1}},  // opaque of both, then translucent of both
        {true, 0.0f, 1.0f, {3, 1}},
        {true, 1.0f, 0.0f, {2, 1}},
        {true, 0.0f, 0.0f, {}},
        {false, 1.0f, 1.0f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.switchOn << c.visible0 << c.visible1);
        model_ResetDraws();
        if (!c.switchOn) model_ToggleSegmentedDraw();
        model_Words.drawTime = 0;
        gsys_BeginFrame();
        rec.ClearLog();
        std::vector<RenderMatrix> in = Inputs(2);
        in[0].m[3][3] = c.visible0;
        in[1].m[3][3] = c.visible1;
        model_DrawSegmented(rm, in.data());
        EXPECT_EQ(Draws(), c.draws);
        uint32_t triangles = 0;
        for (uint32_t t : c.draws) triangles += t;
        EXPECT_EQ(gsys_Scene.stats.triangles, triangles);
        EXPECT_EQ(gsys_Scene.stats.vertices, 12u * c.draws.size());
        EXPECT_EQ(model_Words.drawTime, c.switchOn ? 4321u : 0u);
    }
    gsys_PopState();
}

// One segment, three translucent groups: plain, flagged 0x40000 and plain.
const char* kTranslucent =
    "kind M\nvertices 12\nrmodel\nmaterial\nmaterial flags=0x40000\n"
    "segment\ngroup material=0 count=6 span=11\n"
    "group material=0 count=3 span=11 translucent\ngroup material=1 count=6 span=11 translucent\n"
    "group material=0 count=9 span=11 translucent\n";

TEST_F(ModelDraw, TranslucentGroupsQueueWithDepthsFallingByAHundredThousandthAGroup) {
    ModelRModel* rm = Load(kTranslucent);
    ASSERT_NE(rm, nullptr);
    std::vector<RenderMatrix> in = Inputs(1);
    in[0].m[3][2] = 5.0f;  // view depth 15
    gsys_PushState()->excludeFlags |= 0x40000;
    gsys_BeginFrame();
    rec.ClearLog();
    model_DrawSegmented(rm, in.data());
    EXPECT_EQ(Draws(), (std::vector<uint32_t>{2}));
    // The flagged group is left out; the third keeps its place in the list.
    ASSERT_EQ(model_Words.deferredCount, 2);
    EXPECT_FLOAT_EQ(model_Deferred[0].depth, 15.0f);
    EXPECT_FLOAT_EQ(model_Deferred[1].depth, 15.0f - 2 * 0.00001f);
    EXPECT_EQ(model_Deferred[0].group, &rm->segments[0].items[0].lists[1][0]);
    EXPECT_EQ(model_Deferred[1].group, &rm->segments[0].items[0].lists[1][2]);
    EXPECT_EQ(model_Deferred[1].matrix.m[3][2], 5.0f);
    gsys_PopState();
}

TEST_F(ModelDraw, TranslucentGroupsDrawAtOnceInPassZeroWhenAskedOrWhenMirrored) {
    ModelRModel* rm = Load(kTranslucent);
    ASSERT_NE(rm, nullptr);
    std::vector<RenderMatrix> in = Inputs(1);
    gsys_PushState()->excludeFlags |= 0x40000;
    // Once each, in pass 0, but for the flagged group, which its material's
    // filter leaves out.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        gsys_BeginFrame();
        rec.ClearLog();
        if (way == 0) {
            gsys_PushState()->drawImmediately = 1;
            model_DrawSegmented(rm, in.data());
            gsys_PopState();
        } else {
            model_DrawSegments(rm, in.data(), nullptr, 1);
        }
        EXPECT_EQ(Draws(), (std::vector<uint32_t>{2, 1, 3}));
        EXPECT_EQ(model_Words.deferredCount, 0);
    }
    gsys_PopState();
}

TEST_F(ModelDraw, WithoutHardwareTransformAGroupWithAnEnvironmentCodeIsNotDrawn) {
    ModelRModel* rm = Load("kind M\nvertices 12\nrmodel\nmaterial\nsegment\ngroup material=0 count=6 span=11\n");
    ASSERT_NE(rm, nullptr);
    ModelPassRecord& pass0 = rm->materials[0].passSet->passes[0];
    const struct {
        uint8_t env;
        uint32_t tnl;
        size_t draws;
    } cases[] = {{0, 1, 1}, {0, 0, 1}, {1, 1, 1}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.env) << c.tnl);
        pass0.envCode = c.env;
        gsys_Scene.caps.hwTnL = c.tnl;
        rec.ClearLog();
        model_DrawSegmented(rm, Inputs(1).data());
        EXPECT_EQ(Draws().size(), c.draws);
    }
}

// One segment: a plain group, one never mirrored (0x40000) and one of the
// slower ramp (0x80000); a mirror plane of one triangle on material 0.
const char* kMirror =
    "kind M\nvertices 12\nrmodel\nmaterial\nmaterial flags=0x40000\nmaterial flags=0x80000\n"
    "segment\ngroup material=0 count=6 span=11\ngroup material=1 count=9 span=11\n"
    "group material=2 count=12 span=11\nspecial material=0 count=3\n";

// The plane z = 2 in the model, facing the camera.
void MakeMirror(ModelRModel* rm) {
    uint8_t* s = rm->specials[0].bytes;
    gpm_WriteU32(s, 1);
    const float plane[6] = {0.0f, 0.0f, 2.0f, 0.0f, 0.0f, -1.0f};
    std::memcpy(s + 4, plane, sizeof plane);
    gpm_WriteU32(s + 60, 0);
    gpm_WriteU32(s + 64, 0);
    gpm_WriteU32(s + 68, 2);
}

struct Callback {
    int32_t calls = 0;
    int32_t reflecting = -1;
    uint32_t winding = 0;
    const ModelRModel* rm = nullptr;
    RenderMatrix* inputs = nullptr;
    gfx8::Matrix world{};
};
Callback s_callback;

void mirroredScene(uint32_t a, uint32_t b) {
    Callback& c = s_callback;
    ++c.calls;
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, 9u);
    c.reflecting = model_Mirror.reflecting;
    c.winding = gsys_Scene.cullWinding;
    model_DrawSegmented(c.rm, c.inputs);
    Ghw::GetDevice()->GetTransform(gfx8::TS_WORLDMATRIX(0), &c.world);
    c.inputs[0].m[3][0] = 99.0f;  // the scene's objects use the caller's array
}

TEST_F(ModelDraw, AMirrorDrawsTheReflectionRampsTheMirroredSceneAndThePlaneOverIt) {
    ModelRModel* rm = Load(kMirror);
    ASSERT_NE(rm, nullptr);
    MakeMirror(rm);
    const struct {
        bool callback;
        std::vector<uint32_t> draws;
    } cases[] = {
        // plane; reflection without 0x40000; the ramp without 0x80000; the
        // slow ramp of 0x80000; [the scene]; the plane; the model.
        {false, {1, 2, 4, 2, 4, 1, 2, 3, 4}},
        {true, {1, 2, 4, 2, 4, 2, 4, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        std::vector<RenderMatrix> in = Inputs(1);
        s_callback = Callback{};
        s_callback.rm = rm;
        s_callback.inputs = in.data();
        gsys_SetCullWinding(0);
        gsys_SetDrawCallback(c.callback ? mirroredScene : nullptr, 7, 9);
        rec.ClearLog();
        model_DrawSegmented(rm, in.data());
        EXPECT_EQ(Draws(), c.draws);
        EXPECT_EQ(s_callback.calls, c.callback ? 1 : 0);
        EXPECT_EQ(model_Mirror.reflecting, 0);
        EXPECT_EQ(gsys_Scene.cullWinding, 0u);
        EXPECT_EQ(in[0].m[3][0], 0.0f);
        if (!c.callback) continue;
        EXPECT_EQ(s_callback.reflecting, 1);
        EXPECT_EQ(s_callback.winding, 1u);
        // Drawn through the reflection in z = 2: z goes to 4 - z.
        EXPECT_FLOAT_EQ(s_callback.world.m[2][2], -1.0f);
        EXPECT_FLOAT_EQ(s_callback.world.m[3][2], 4.0f);
    }
    gsys_SetDrawCallback(nullptr, 0, 0);
}

TEST_F(ModelDraw, ProjectedLightsDrawADimmedBaseAndAPassPerProjectorThroughItsMatrix) {
    const struct {
        const char* flags;
        size_t draws;
    } cases[] = {
        // base, projector, dimmed model; parts of 0x10000 (which the base
        // record hides) show in the projector's lit pass alone; parts of
        // 0x20000 are drawn only after the projectors.
        {"0", 3}, {"0x10000", 1}, {"0x20000", 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const std::string name = "p" + std::to_string(n++);
        ModelRModel* rm = Load(std::string("kind M\nvertices 12\nrmodel\nmaterial flags=") + c.flags +
                                   "\nsegment\ngroup material=0 count=6 span=11\nprojector material=0\n",
                               name.c_str());
        ASSERT_NE(rm, nullptr);
        RenderMatrix own;
        math_MatTranslate(&own, 0.25f, 0.5f, 0.0f);
        own.m[0][0] = own.m[1][1] = 0.5f;
        std::memcpy(rm->projectors[0].bytes + kProjectorMatrix, &own, sizeof own);
        std::vector<RenderMatrix> in = Inputs(1);
        in[0].m[3][0] = 3.0f;
        rec.ClearLog();
        model_DrawSegmented(rm, in.data());
        EXPECT_EQ(Draws(), std::vector<uint32_t>(c.draws, 2));
        if (c.draws == 1) continue;  // the texture transform is the same
        // The first texture transform is C x inverse(input) x the record's.
        const RenderMatrix inverse = *math_MatInverse(&in[0]);
        const RenderMatrix objectFrame = *math_MatMultiply(&inverse, &own);
        const RenderMatrix want = *math_MatMultiply(&gsys_Camera.camera, &objectFrame);
        bool found = false;
        for (const Entry& e : Calls()) {
            if (e.method != Method::SetTransform || e.args[0] != gfx8::TS_TEXTURE0) continue;
            RenderMatrix got;
            ASSERT_EQ(e.data.size(), sizeof got);
            std::memcpy(&got, e.data.data(), sizeof got);
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.m[k / 4][k % 4], want.m[k / 4][k % 4], 1e-5f) << k;
            found = true;
            break;
        }
        EXPECT_TRUE(found);
    }
}

// Two segments, each an opaque group on a bump material: drawn through the
// vertex shaders (pass 0 and the base pass 2; pass 1 once per point light).
const char* kShaded =
    "kind M\nvertices 12\ntexture 1 bump.tga fallback=8,8\nrmodel\nmaterial textures=1 flags=0x200 shader=1 source=2,2\n"
    "segment\ngroup material=0 count=6 span=11\nsegment\ngroup material=0 count=6 span=11\nstream\n";

TEST_F(ModelDraw, ShaderSegmentsShareTheirConstantsSetTheirOwnAndDrawPass1PerLight) {
    ModelRModel* rm = Load(kShaded);
    ASSERT_NE(rm, nullptr);
    ASSERT_EQ(rm->segments[0].bytes[kSegShaderPath], 1);
    const ModelPassSet& set = *rm->materials[0].passSet;
    ASSERT_NE(set.passes[0].vertexShaders[0], 0u);
    ASSERT_NE(set.passes[1].flags & kPassPerLight, 0);
    SceneLightRecord lights{};
    lights.sunOn = 1;
    lights.sun[0] = 1.0f, lights.sun[1] = 0.5f, lights.sun[2] = 0.25f;
    gsys_SetSceneLights(&lights);
    light_ResetAll();
    const FixVec near{0, 0, 0};
    for (int k = 0; k < 2; ++k) ASSERT_NE(light_Create(&near, 8 << 16, 0xFF8040, 0, 0), 0);
    const uint32_t other = gpm_ModelVS(2);
    const struct {
        bool lit;
        uint32_t override;
    } cases[] = {{false, 0}, {true, 0}, {false, other}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lit << " " << c.override);
        if (c.lit) {
            const FixVec lo{-(1 << 16), -(1 << 16), -(1 << 16)}, hi{1 << 16, 1 << 16, 1 << 16};
            light_SelectForObject(&lo, &hi);
            ASSERT_EQ(light_Table.listLength, 2);
        } else {
            light_Table.listLength = 0;
        }
        gsys_PushState()->shaderOverride = c.override;
        rec.ClearLog();
        model_DrawSegmented(rm, Inputs(2).data());
        gsys_PopState();
        // Per segment: pass 0, pass 1 once per light, pass 2.
        EXPECT_EQ(Draws().size(), 2u * (c.lit ? 4 : 2));
        EXPECT_EQ(CountOf(Method::SetVertexShaderConstant, 10), 1);
        EXPECT_EQ(CountOf(Method::SetVertexShaderConstant, 0), 2);
        EXPECT_EQ(CountOf(Method::SetVertexShaderConstant, 21), c.lit ? 4 : 0);
        // The ambient for every pass of a shader group, and once shared.
        EXPECT_EQ(CountOf(Method::SetPixelShaderConstant, 5), 2 * 3 + 1);
        // The override replaces every pass's shader.
        EXPECT_EQ(CountOf(Method::SetVertexShader, set.passes[0].vertexShaders[0]), c.override ? 0 : 2);
        EXPECT_EQ(CountOf(Method::SetVertexShader, other), c.override ? 6 : 0);
        // The sun's colour, each channel x 255 truncated.
        EXPECT_EQ(ghw_Module.textureFactor, 0xFF7F3Fu);
    }
    light_ResetAll();
}

// The shader passes light with the sun through the texture factor: with
// the sun off they take none, whatever colour the record carries, as the
// fixed-function path's sun light is off.
TEST_F(ModelDraw, TheShaderPassesTakeTheSunOnlyWhileItIsOn) {
    ModelRModel* rm = Load(kShaded);
    ASSERT_NE(rm, nullptr);
    const struct {
        int32_t sunOn;
        uint32_t factor;
    } cases[] = {{1, 0xFF7F3F}, {0, 0}, {1, 0xFF7F3F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sunOn);
        SceneLightRecord lights{};
        lights.sunOn = c.sunOn;
        lights.sun[0] = 1.0f, lights.sun[1] = 0.5f, lights.sun[2] = 0.25f;
        gsys_SetSceneLights(&lights);
        Ghw::SetTextureFactor(0x123456);
        model_DrawSegmented(rm, Inputs(2).data());
        EXPECT_EQ(ghw_Module.textureFactor, c.factor);
    }
}

TEST_F(ModelDraw, StageCodesFourAndFiveBindTheFaceTargetsWhenTheyAreSet) {
    ModelRModel* rm = Load("kind M\nvertices 12\nrmodel\nmaterial\nsegment\ngroup material=0 count=6 span=11\n");
    ASSERT_NE(rm, nullptr);
    ModelPassRecord& pass0 = rm->materials[0].passSet->passes[0];
    pass0.stageTextures[2] = kStageFaceColour;
    pass0.stageTextures[3] = kStageFaceNormalMap;
    GTarget* colour = GTarget::Create(32, 32);
    GTarget* normal = GTarget::Create(32, 32);
    for (int set = 0; set < 2; ++set) {
        SCOPED_TRACE(set);
        gsys_SetFaceColorTexture(set ? reinterpret_cast<GTexture*>(colour) : nullptr);
        gsys_SetFaceNormalTexture(set ? reinterpret_cast<GTexture*>(normal) : nullptr);
        rec.ClearLog();
        model_DrawSegmented(rm, Inputs(1).data());
        EXPECT_EQ(TexturesBound(2), set);
        EXPECT_EQ(TexturesBound(3), set);
    }
    gsys_SetFaceColorTexture(nullptr);
    gsys_SetFaceNormalTexture(nullptr);
    GTarget::Release(colour);
    GTarget::Release(normal);
}

}  // namespace

// The frame's translucent model parts: queued from an mk3di model whose
// bindings hold buffers of the null device, sorted far to near by the flush
// and drawn with the matrix, frame and colours of their queueing.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/glib2/ghw_local.h"
#include "gfx/gsys.h"
#include "gfx/model_deferred.h"
#include "gfx/model_draw.h"
#include "gfx/model_material.h"
#include "model_draw_fixture.h"

namespace {

using gfx8::rec::Entry;
using gfx8::rec::Op;
using gfx8::rec::RS;
using gfx8::rec::TSS;

// Queues translucent parts of a small loaded model, flushes them and reads the result from the
// recorder's log. Each part carries a tag as the x translation of its matrix, so the world
// matrices set by the flush spell out the drawing order. The fixture gives the record two bindings
// with different strides and base indices, which shows in the log whether a part went the
// fixed-function way or through a vertex shader. Tests clear the log between queueing and
// flushing, and change shared state there to see what a queued part had already fixed.
const char* kTranslucent =
    "kind M\nvertices 8\nrmodel\nmaterial\nmaterial\nmaterial\nmaterial\nsegment\n"
    "group material=0 count=6 translucent\ngroup material=1 count=3 translucent\n";

// The translation's x lands in m[3][0], where WorldTags reads it back.
RenderMatrix Tagged(float tag) {
    RenderMatrix m;
    math_MatTranslate(&m, tag, 0, 0);
    return m;
}

class ModelDeferred : public drawtest::ModelDrawTest {
protected:
    void SetUp() override {
        // The base fixture must come first, since it makes the heaps and clock that loading relies
        // on, and the device must be open before buffers are created on it.
        ModelDrawTest::SetUp();
        Open();
        gsys_ResetScene(1000);
        rm = Load(kTranslucent, &record);
        ASSERT_NE(rm, nullptr);
        ASSERT_EQ(rm->groupCount, 2);
        // The pass sets belong to the fixture, so a test can give a material a shader or state
        // code by writing to sets[i]. The two groups use materials 0 and 1; materials 2 and 3
        // serve as further flip-book frames.
        for (int32_t i = 0; i < rm->materialCount; ++i) rm->materials[i].passSet = &sets[i];
        gfx8::Device* d = Ghw::GetDevice();
        for (int b = 0; b < 2; ++b) {
            ASSERT_EQ(d->CreateVertexBuffer(44 * 64, 0, 0, gfx8::POOL_MANAGED, &vb[b]), gfx8::OK);
            ASSERT_EQ(d->CreateIndexBuffer(2 * 64, 0, gfx8::FMT_INDEX16, gfx8::POOL_MANAGED, &ib[b]), gfx8::OK);
            // Binding A gets base index 100 and stride 44, binding B 200 and 68. The expected
            // SetIndices and SetStreamSource calls tell the bindings apart by these numbers.
            record->bindings[b] = ModelBinding{vb[b], ib[b], 100 * (b + 1), 0, b == 0 ? 44 : 68, b};
        }
        record->vertexFormat = 0x252;
        rec.ClearLog();
    }
    void TearDown() override {
        for (int b = 0; b < 2; ++b) {
            // The record lets go of the buffers before they are released, so the base TearDown,
            // which frees the model data, finds no stale pointers in it.
            record->bindings[b] = ModelBinding{};
            if (vb[b]) vb[b]->Release();
            if (ib[b]) ib[b]->Release();
        }
        ModelDrawTest::TearDown();
    }
    void Queue(float tag, float depth, int group = 0) {
        // This matrix is gone by the time of the flush, so the tags come out right only if the
        // queue keeps its own copy.
        const RenderMatrix m = Tagged(tag);
        model_QueueDeferred(rm, &m, rm->binding, &rm->groups[group], depth);
    }
    // The tags of the world matrices the flush set, in order.
    std::vector<float> WorldTags() const {
        std::vector<float> tags;
        for (const Entry& e : Calls()) {
            // Texture matrices go through SetTransform too and have to be skipped.
            if (e.method != gfx8::Method::SetTransform || e.args[0] != gfx8::TS_WORLD) continue;
            gfx8::Matrix m;
            std::memcpy(&m, e.data.data(), sizeof m);
            tags.push_back(m.m[3][0]);
        }
        return tags;
    }
    int32_t Count(gfx8::Method m) const {
        int32_t n = 0;
        for (const Entry& e : Calls()) n += e.method == m;
        return n;
    }

    ModelRModel* rm = nullptr;
    ModelRecord* record = nullptr;
    ModelPassSet sets[4]{};
    gfx8::VertexBuffer* vb[2]{};
    gfx8::IndexBuffer* ib[2]{};
};

// The sort must be stable: depths 5, 5, 7, 5, 5 draw part 2 first, then 0, 1, 3 and 4 as queued.
TEST_F(ModelDeferred, PartsAreDrawnFarToNearAndEqualDepthsInQueueOrder) {
    struct Case {
        const char* name;
        std::vector<float> depths;
        std::vector<float> order;  // tags: a part's tag is its queue position
    };
    const Case cases[] = {
        {"depths 10, 30, 20", {10, 30, 20}, {1, 2, 0}},
        {"equal depths", {5, 5, 7, 5, 5}, {2, 0, 1, 3, 4}},
        {"one part", {3}, {0}},
        {"already sorted", {9, 8, 7, 6}, {0, 1, 2, 3}},
        {"reversed, with a tie at the end", {1, 2, 3, 3}, {2, 3, 1, 0}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.depths.size(); ++i) Queue(static_cast<float>(i), c.depths[i]);
        rec.ClearLog();
        model_FlushDeferred();
        EXPECT_EQ(WorldTags(), c.order) << c.name;
        EXPECT_EQ(model_Words.deferredCount, 0) << c.name;
    }
}

TEST_F(ModelDeferred, The4097thPartIsDroppedAndTheFlushEmptiesTheList) {
    // One part more than the list holds, all at one depth, so they are drawn in queue order.
    for (int i = 0; i < kDeferredParts + 1; ++i) Queue(static_cast<float>(i), 1.0f);
    EXPECT_EQ(model_Words.deferredCount, kDeferredParts);
    rec.ClearLog();
    model_FlushDeferred();
    const std::vector<float> tags = WorldTags();
    ASSERT_EQ(tags.size(), static_cast<size_t>(kDeferredParts));
    // The last tag drawn is that of the last part accepted, which shows that the extra part was
    // dropped and did not replace an earlier one.
    EXPECT_EQ(tags.back(), static_cast<float>(kDeferredParts - 1));
    rec.ClearLog();
    model_FlushDeferred();
    EXPECT_TRUE(WorldTags().empty());
}

TEST_F(ModelDeferred, AnEmptyFlushSetsOnlyStageZeroAndSoftwareProcessing) {
    const gfx8::Matrix m{};
    Ghw::SetStageOp(0, 8, &m);
    // The flush must leave the render state stack at the level where it found it, even with
    // nothing to draw.
    const RenderStateRecord* top = gsys_Stack.top;
    rec.ClearLog();
    model_FlushDeferred();
    EXPECT_CALLS_EXACTLY(Calls(), {TSS(0, gfx8::TSS_TEXCOORDINDEX, 0),
                                   TSS(0, gfx8::TSS_TEXTURETRANSFORMFLAGS, gfx8::TTFF_DISABLE),
                                   Op(gfx8::Method::SetTransform, {gfx8::TS_TEXTURE0}),
                                   RS(gfx8::RS_SOFTWAREVERTEXPROCESSING, 0)});
    EXPECT_EQ(gsys_Stack.top, top);
}

TEST_F(ModelDeferred, ARejectedMaterialIsDrawnAllTheSameThroughBindingA) {
    gpm_WriteU32(rm->materials[0].bytes + kMatFlags, 0x10000);  // the base record excludes it
    Queue(1, 1);
    rec.ClearLog();
    model_FlushDeferred();
    EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_SOFTWAREVERTEXPROCESSING, 0),
                                    Op(gfx8::Method::SetStreamSource, {0, gfx8::rec::kAny, 44}),
                                    Op(gfx8::Method::SetVertexShader, {0x252}),
                                    Op(gfx8::Method::SetIndices, {gfx8::rec::kAny, 100})});
    EXPECT_EQ(gsys_Stack.top, &gsys_Stack.records[0]);
}

TEST_F(ModelDeferred, APartKeepsTheFrameAndColoursOfItsQueueing) {
    // Material 0 flips through materials 0 to 3; its selector shows frame 2
    // at queueing.
    uint8_t* b = rm->materials[0].bytes;
    gpm_WriteU32(b + kMatFlags, kMatFlipBook);
    b[kMatFrameCount] = 4;
    b[kMatFrameSelector] = 1;
    b[kMatSecondStage] = 1;  // frames are single records here all the same
    // With four frames, selector value 6 picks frame 6 mod 4 = 2.
    gsys_Scene.frameSelectors[1] = 6;
    model_SetTint(0x102030);
    Queue(1, 1);
    EXPECT_EQ(model_Deferred[0].material, &rm->materials[2]);
    EXPECT_EQ(model_Deferred[0].colours.ambientLight, 0x4080C0u);
    // Selector and tint change after queueing. A flush that read them late would pick frame 7 mod
    // 4 = 3 and a white ambient.
    gsys_Scene.frameSelectors[1] = 7;
    model_SetTint(0xFFFFFF);
    // State codes are set only now and still count, because the queued part points at its material
    // and the pass is looked up at the flush.
    sets[2].passes[0].stateCode = 10;
    sets[3].passes[0].stateCode = 9;
    rec.ClearLog();
    model_FlushDeferred();
    EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_AMBIENT, 0x4080C0)});
    EXPECT_EQ(gsys_Scene.appliedFlags, 10);  // frame 2's pass, not frame 3's
}

TEST_F(ModelDeferred, AShaderPartGoesThroughBindingBWithItsConstants) {
    // A shader of position and normal, for the device to take the handle.
    const uint32_t declaration[] = {0x20000000, 0x40000000 | 2u << 16 | 0, 0x40000000 | 2u << 16 | 3, 0xFFFFFFFF};
    uint32_t shader = 0;
    ASSERT_EQ(Ghw::GetDevice()->CreateVertexShader(declaration, nullptr, &shader, 0), gfx8::OK);
    // A non-zero shader handle in the first pass is what sends the part through binding B.
    sets[0].passes[0].vertexShaders[0] = shader;
    SceneLightRecord lights{};
    // The sun's 1, 0 and 0.5 become the texture factor 0xFF007F: 0.5 times 255 is 127.5, cut to
    // 0x7F.
    lights.sunOn = 1;
    lights.sun[0] = 1.0f;
    lights.sun[2] = 0.5f;
    gsys_SetSceneLights(&lights);
    Queue(3, 1);
    rec.ClearLog();
    model_FlushDeferred();
    // The shader path sets no world transform; the part's matrix travels in the shader constants
    // instead.
    EXPECT_TRUE(WorldTags().empty());
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(gfx8::Method::SetVertexShaderConstant, {0, 4}),
                                    Op(gfx8::Method::SetVertexShaderConstant, {4, 4}),
                                    RS(gfx8::RS_SOFTWAREVERTEXPROCESSING, 1),
                                    Op(gfx8::Method::SetStreamSource, {0, gfx8::rec::kAny, 68}),
                                    Op(gfx8::Method::SetVertexShader, {shader}),
                                    Op(gfx8::Method::SetIndices, {gfx8::rec::kAny, 200})});
    EXPECT_EQ(ghw_Module.textureFactor, 0xFF007Fu);  // the sun
    // The matrix constants: the part's matrix transposed in 4 to 7.
    for (const Entry& e : Calls()) {
        if (e.method != gfx8::Method::SetVertexShaderConstant || e.args[0] != 4) continue;
        float c[16];
        std::memcpy(c, e.data.data(), sizeof c);
        EXPECT_EQ(c[3], 3.0f);  // row 0, column 3: the translation's x
    }
    Ghw::GetDevice()->DeleteVertexShader(shader);
}

TEST_F(ModelDeferred, EnvironmentPassesFollowInTheSameOrder) {
    rm->materials[1].bytes[kMatEnvCode] = 0x01;
    Queue(1, 10, 1);
    Queue(2, 30, 0);  // no environment code
    Queue(3, 20, 1);
    rec.ClearLog();
    model_FlushDeferred();
    // The first passes run by depth 30, 20, 10 as tags 2, 3, 1. The environment passes come after
    // all of them, again far to near, and leave out part 2, whose material has no code.
    EXPECT_EQ(WorldTags(), (std::vector<float>{2, 3, 1, 3, 1}));
    // A part whose second pass has a shader goes through binding B there,
    // with the constants of its first pass.
    sets[1].passes[1].vertexShaders[0] = 1;
    Queue(4, 10, 1);
    rec.ClearLog();
    model_FlushDeferred();
    // Base index 100 followed by 200 shows the first pass on binding A and the environment pass on
    // binding B.
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(gfx8::Method::SetIndices, {gfx8::rec::kAny, 100}),
                                    Op(gfx8::Method::SetVertexShaderConstant, {0, 4}),
                                    Op(gfx8::Method::SetVertexShaderConstant, {4, 4}),
                                    RS(gfx8::RS_SOFTWAREVERTEXPROCESSING, 1),
                                    Op(gfx8::Method::SetIndices, {gfx8::rec::kAny, 200})});
    sets[1].passes[1].vertexShaders[0] = 0;
    // Without cube textures there is no environment pass.
    gsys_Scene.caps.cubeMaps = 0;
    // Material 1 still has its environment code, so the single tag comes from the missing cube map
    // capability alone.
    Queue(1, 10, 1);
    rec.ClearLog();
    model_FlushDeferred();
    EXPECT_EQ(WorldTags(), (std::vector<float>{1}));
}

TEST_F(ModelDeferred, TheFrameStartDropsWhatWasQueued) {
    Queue(1, 1);
    // Starting a frame empties the queue without drawing it, so parts not flushed by then are
    // lost.
    gsys_BeginFrame();
    rec.ClearLog();
    model_FlushDeferred();
    EXPECT_TRUE(WorldTags().empty());
}

}  // namespace

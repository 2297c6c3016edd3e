// The render-state stack, the scene reset, the frame's counters and the
// state flags, on the null executor.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/glib2/ghw_local.h"
#include "gsys_fixture.h"

namespace {

using gsystest::GsysTest;

// Compares the raw bytes of two records, padding included, so it suits a record that must not have
// been written at all rather than one rebuilt to equal values.
bool SameRecord(const RenderStateRecord& a, const RenderStateRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(GsysTest, TheSceneResetSetsTheClipDistancesTheBaseRecordAndTheClearDepth) {
    Open();
    EXPECT_EQ(gsys_Scene.farClip, 1000.0f);
    struct Case {
        int32_t far;
        float want;
    };
    // Zero and a negative distance both end at 1.0, while a positive one is taken as it is.
    for (const Case c : {Case{0, 1.0f}, Case{-5, 1.0f}, Case{1024, 1024.0f}}) {
        // Spoiled in each turn, so that the 0.2 below must come from this reset and not from an
        // earlier one.
        gsys_Scene.nearClip = 3.0f;
        EXPECT_EQ(gsys_ResetScene(c.far), 0);
        EXPECT_EQ(gsys_Scene.farClip, c.want) << c.far;
        EXPECT_EQ(gsys_Scene.nearClip, 0.2f);
    }
    const RenderStateRecord& base = *gsys_Stack.top;
    EXPECT_EQ(gsys_Stack.top, &gsys_Stack.records[0]);
    // The five fields are at 1 each and so add up to 5; one left at 0 would break the sum. The
    // group below is joined by OR instead, where a single stray bit shows.
    EXPECT_EQ(base.animateFrames + base.applyOwnMaterial + base.alphaTest + base.texCoordSetups +
                  base.lightingMaterial,
              5);
    EXPECT_EQ(base.applyAltMaterial | base.requireFlags | base.plainShader | base.drawImmediately |
                  base.clipPass | base.shaderOverride,
              0u);
    EXPECT_EQ(base.overrideMaterial, nullptr);
    EXPECT_EQ(base.excludeFlags, 0x10000u);
    // Compared by bit pattern, so that no rounding hides a difference. The value lies 512 steps of
    // 2^-24 below 1.0, which is 1 - 2^-15 or about 0.99997.
    EXPECT_EQ(gsystest::Bits(ghw_Module.clearDepth), 0x3F7FFE00u);
}

TEST_F(GsysTest, PopsStopAtTheBaseRecordAndLeaveItUnchanged) {
    gsys_ResetScene(1024);
    // A copy by value, taken before the pushes; a reference would follow the record and compare it
    // with itself.
    const RenderStateRecord before = gsys_Stack.records[0];
    gsys_PushStateFlagged();
    gsys_PushStateShader(7);
    EXPECT_EQ(gsys_Stack.top, &gsys_Stack.records[2]);
    // The flag comes from the record below: a shader push leaves plainShader as it finds it, so
    // the 1 set by the flagged push is inherited.
    EXPECT_EQ(gsys_Stack.top->plainShader, 1);
    EXPECT_EQ(gsys_Stack.top->shaderOverride, 7u);
    gsys_PopState();
    gsys_PopState();
    // One pop more than there were pushes; it must stay on record 0.
    gsys_PopState();
    EXPECT_EQ(gsys_Stack.top, &gsys_Stack.records[0]);
    EXPECT_TRUE(SameRecord(gsys_Stack.records[0], before));
}

TEST_F(GsysTest, TheClipPushCarriesItsMatrixAndItsPopPutsStageOneBack) {
    Open();
    gsys_ResetScene(1024);
    float plane[16];
    // Sixteen different values, 0 to 7.5, so that a transposed or shortened copy of the matrix
    // fails the comparison.
    for (int i = 0; i < 16; ++i) plane[i] = static_cast<float>(i) * 0.5f;
    gsys_PushMatrix(plane);
    const RenderStateRecord& top = *gsys_Stack.top;
    EXPECT_EQ(top.plainShader + top.drawImmediately + top.clipPass, 3);
    EXPECT_EQ(std::memcmp(top.clipMatrix, plane, sizeof plane), 0);
    gfx8::Matrix skew{};
    skew.m[0][0] = 2;
    // Gives stage 1 another mode and a matrix that is not the identity. Without this the checks
    // after the pop could pass although the pop had reset nothing.
    Ghw::SetStageOp(1, 12, &skew);
    gsys_PopStateResetStage1();
    EXPECT_EQ(gsys_Stack.top, &gsys_Stack.records[0]);
    EXPECT_EQ(gsys_Stack.top->clipPass, 0);
    EXPECT_EQ(ghw_Module.stageMode[1], 1u);
    gfx8::Matrix m{};
    // Reads the matrix from the device itself, since the module's stageMode alone would not show
    // that the transform was sent too.
    ASSERT_EQ(Ghw::GetDevice()->GetTransform(gfx8::TS_TEXTURE0 + 1, &m), gfx8::OK);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f);
}

TEST_F(GsysTest, TheGeometryOnlyPushAddsItsExclusionAndKeepsTheShaderWords) {
    gsys_ResetScene(1024);
    gsys_PushStateShader(9);
    RenderStateRecord* r = gsys_PushState();
    // A push returns the new top record, and the caller may adjust it in place before the next
    // push copies it.
    r->plainShader = r->drawImmediately = r->clipPass = 1;
    gsys_PushStateGeometryOnly();
    const RenderStateRecord& top = *gsys_Stack.top;
    // The base record's 0x10000 is kept and 0x20000 is added to it, which makes 0x30000.
    EXPECT_EQ(top.excludeFlags, 0x30000u);
    // All but applyAltMaterial were 1 in the base record and reached this one by inheritance, so
    // the push has to clear them itself.
    EXPECT_EQ(top.animateFrames | top.applyOwnMaterial | top.applyAltMaterial | top.alphaTest |
                  top.texCoordSetups | top.lightingMaterial,
              0);
    EXPECT_EQ(top.overrideMaterial, nullptr);
    EXPECT_EQ(top.plainShader + top.drawImmediately + top.clipPass, 3);
    // The 9 was set two pushes earlier and has passed through both.
    EXPECT_EQ(top.shaderOverride, 9u);
}

// The last record's push is refused (logged once) and its pop absorbed, so
// the pushes and pops of a pass stay paired and the stack never overruns.
TEST_F(GsysTest, APushAtTheTopIsRefusedOnceLoggedAndItsPopAbsorbed) {
    Open();
    gsys_ResetScene(1024);
    // Record i gets shader word i, so the word in the top record tells which record is on top: 255
    // when the stack is full, 254 after one real pop.
    for (int i = 1; i < kRenderStateDepth; ++i) gsys_PushStateShader(static_cast<uint32_t>(i));
    ASSERT_EQ(gsys_Stack.top, &gsys_Stack.records[kRenderStateDepth - 1]);
    EXPECT_FALSE(Logged("Too many render states"));
    // A refused push still returns a record that can be written, so callers need no null check.
    // What they write there must not reach the real top record, as the 255 below confirms.
    RenderStateRecord* refused = gsys_PushState();
    refused->shaderOverride = 0xDEAD;
    // A second refusal: it must neither log again nor set plainShader in the last real record.
    gsys_PushStateFlagged();
    EXPECT_TRUE(HasLogged("Too many render states pushed (max is 256)"));
    const std::string log = LogText();
    // The first and the last occurrence are at the same place, so the message is in the log
    // exactly once.
    EXPECT_EQ(log.find("Too many"), log.rfind("Too many"));
    EXPECT_EQ(gsys_Stack.top, &gsys_Stack.records[kRenderStateDepth - 1]);
    EXPECT_EQ(gsys_Stack.top->shaderOverride, 255u);
    EXPECT_EQ(gsys_Stack.top->plainShader, 0);
    // Two pushes were refused, so two pops are absorbed without moving the top; the third one
    // really pops.
    gsys_PopState();
    gsys_PopState();
    EXPECT_EQ(gsys_Stack.top, &gsys_Stack.records[kRenderStateDepth - 1]);
    gsys_PopState();
    EXPECT_EQ(gsys_Stack.top->shaderOverride, 254u);
}

TEST_F(GsysTest, TheCapabilityMaskClearsOnlyThisLayersFlags) {
    Open();
    CapsSummary device{};
    ASSERT_EQ(Ghw::GetCaps(&device), kGhwOk);
    // Both flags must be set on the device first, as clearing a flag that was already 0 would
    // prove nothing.
    ASSERT_EQ(device.hwVertexShaders, 1u);
    ASSERT_EQ(device.hwPixelShaders, 1u);
    // Set before the scene reset here, and after it further down: the mask survives a reset and
    // also takes effect at once.
    gsys_SetCapsMask(6);
    gsys_ResetScene(1024);
    EXPECT_EQ(gsys_Scene.caps.hwVertexShaders, 0u);
    EXPECT_EQ(gsys_Scene.caps.hwPixelShaders, 0u);
    EXPECT_EQ(gsys_Scene.caps.hwTnL, device.hwTnL);
    EXPECT_EQ(gsys_Scene.caps.paletteSkinning, device.paletteSkinning);
    EXPECT_EQ(ghw_Module.deviceCaps.hwVertexShaders, 1u);
    CapsSummary again{};
    Ghw::GetCaps(&again);
    EXPECT_EQ(again.hwPixelShaders, 1u);
    gsys_SetCapsMask(0);
    // With mask 0 the whole summary equals the device's again, so masking loses nothing for good.
    EXPECT_EQ(std::memcmp(&gsys_Scene.caps, &device, sizeof device), 0);
    gsys_SetCapsMask(9);
    EXPECT_EQ(gsys_Scene.caps.hwTnL | gsys_Scene.caps.paletteSkinning, 0u);
    EXPECT_EQ(gsys_Scene.caps.hwVertexShaders, 1u);
}

TEST_F(GsysTest, DrawCountersAcrossFramesAndTheSavedCopy) {
    gsys_BeginFrame();
    // A known starting point: 100 triangles, 300 vertices, 4 list draws and 2 strip draws.
    gsys_Scene.stats = DrawStats{100, 300, 4, 2};
    uint32_t t0, v0, c0, t1, v1, c1;
    gsys_GetDrawStats(&t0, &v0, &c0);
    gsys_Scene.stats.stripCalls += 5;  // a pass of strip draws only
    gsys_GetDrawStats(&t1, &v1, &c1);
    EXPECT_EQ(c1 - c0, 5u);
    // Saved after the five extra strip draws, which is why the restore at the end gives 2 + 5 = 7.
    gsys_SaveDrawStats();
    model_Words.deferredCount = 12;
    gsys_BeginFrame();
    EXPECT_EQ(model_Words.deferredCount, 0);
    EXPECT_EQ(gsys_Scene.appliedFlags, -1);
    gsys_GetDrawStats(&t0, &v0, &c0);
    // The new frame starts with no triangles and no vertices, yet the call count below still
    // reports the 4 list draws and drops the strip draws.
    EXPECT_EQ(t0 + v0, 0u);
    EXPECT_EQ(c0, 4u);  // last frame's list draws
    gsys_RestoreDrawStats();
    EXPECT_EQ(gsys_Scene.stats.triangles, 100u);
    EXPECT_EQ(gsys_Scene.stats.stripCalls, 7u);
}

TEST_F(GsysTest, ForcingTheStateFlagsSendsAllThenNone) {
    Open();
    gsys_ForceStateFlags();
    EXPECT_EQ(ghw_Module.stateFlags, 0u);
    EXPECT_EQ(gsys_Scene.wantedFlags, 0);
    EXPECT_EQ(gsys_Scene.appliedFlags, 0);
    // A leftover value, planted so that the reset has something to clear.
    gsys_Scene.appliedFlags = 5;
    gsys_ResetStateFlags();
    EXPECT_EQ(gsys_Scene.appliedFlags, 0);
}

}  // namespace

// Render targets on the null executor behind the recorder: their formats,
// what selecting clears and turns off, what deselecting puts back (alone,
// nested, and under the screen save), their failures, and a strict device
// reset with targets alive.
#include <gtest/gtest.h>

#include "gfx/glib2/gtarget.h"
#include "gfx/glib2/gtexture.h"
#include "ghw_fixture.h"
#include "platform/gfx8/core/core.h"

namespace {

using gfx8::CoreAccess;
using gfx8::Method;
using gfx8::rec::kAny;
using gfx8::rec::Op;
using gfx8::rec::RS;
using ghwtest::GhwTest;

// The id the recorder names a target's drawing surface by.
uint32_t LevelId(const GTarget* t) {
    // Gives 0 for a target without a texture, the same value the recorder has for no surface.
    gfx8::Surface* s = nullptr;
    if (t->texture == nullptr || gfx8::Failed(t->texture->GetSurfaceLevel(0, &s))) return 0;
    const uint32_t id = CoreAccess::Id(s);
    // Getting the surface took a reference. Keeping it would hold the texture alive past its
    // target and disturb a device reset.
    s->Release();
    return id;
}

class GTargetTest : public GhwTest {
protected:
    void TearDown() override {
        // Targets the test left are the process reset's to free.
        GhwTest::TearDown();
        // Counted after the base teardown, since the process reset in there is what frees the
        // leftovers.
        EXPECT_EQ(GObject::LiveCount(kGTarget), 0u);
    }
    // The screen's colour and depth surfaces as the recorder names them.
    void ScreenIds(uint32_t* colour, uint32_t* depth) {
        // The ids go out through pointers because ASSERT needs a function that returns void.
        gfx8::Device* d = Ghw::GetDevice();
        gfx8::Surface* c = nullptr;
        gfx8::Surface* z = nullptr;
        ASSERT_EQ(d->GetRenderTarget(&c), gfx8::OK);
        ASSERT_EQ(d->GetDepthStencilSurface(&z), gfx8::OK);
        *colour = CoreAccess::Id(c);
        *depth = CoreAccess::Id(z);
        // Both getters hand out a reference, given back once the ids are read; a screen surface
        // held here would outlive the test's use of it.
        c->Release();
        z->Release();
    }
};

TEST_F(GTargetTest, SelectClearsWhatTheColourAndTheDepthBufferAsk) {
    Open();
    struct Case {
        uint32_t hasDepth;
        uint32_t colour;
        bool clears;
        uint32_t flags;
        bool depthTestOff;
    };
    // A clear is sent when there is a colour to clear to or a depth buffer, and its flags name
    // just those parts. A target without depth that keeps its colour gets no clear at all.
    const Case cases[] = {
        {0, kGTargetKeepColour, false, 0, true},
        {0, 0xFF102030, true, gfx8::CLEAR_TARGET, true},
        {1, kGTargetKeepColour, true, gfx8::CLEAR_ZBUFFER, false},
        {1, 0xFF102030, true, gfx8::CLEAR_TARGET | gfx8::CLEAR_ZBUFFER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.hasDepth << " colour " << std::hex << c.colour);
        GTarget* t = GTarget::CreateEx(32, 16, c.hasDepth);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->texture, nullptr);
        EXPECT_EQ(t->depth != nullptr, c.hasDepth != 0);
        // Drops the creation calls, so that the checks below see what the select sent.
        rec.ClearLog();
        ASSERT_EQ(GTarget::SelectEx(t, c.colour, 0.25f), kGhwOk);
        // Without a depth buffer the depth argument must be 0, so that the screen's depth surface
        // does not stay bound to a target of another size. With one, any id will do here.
        EXPECT_CALLS_IN_ORDER(Calls(), {Op(Method::SetRenderTarget, {LevelId(t), c.hasDepth ? kAny : 0}),
                                        Op(Method::SetViewport, {0, 0, 32, 16})});
        if (c.clears) {
            EXPECT_CALLS_IN_ORDER(Calls(),
                                  {Op(Method::Clear, {0, c.flags, c.colour, gfx8::rec::FloatArg(0.25f)})});
        } else {
            EXPECT_CALLS_NONE_OF(Calls(), {Op(Method::Clear)});
        }
        // A target without depth has nothing to test against, so its select turns depth testing
        // off and its deselect turns it on again. One with its own depth leaves the state alone
        // both ways.
        if (c.depthTestOff) {
            EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_ZENABLE, 0)});
        } else {
            EXPECT_CALLS_NONE_OF(Calls(), {RS(gfx8::RS_ZENABLE, kAny)});
        }
        rec.ClearLog();
        ASSERT_EQ(GTarget::Deselect(t), kGhwOk);
        if (c.depthTestOff) {
            EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_ZENABLE, 1)});
        } else {
            EXPECT_CALLS_NONE_OF(Calls(), {RS(gfx8::RS_ZENABLE, kAny)});
        }
        // Released in each turn, so the next target starts with nothing selected and nothing left
        // over.
        EXPECT_EQ(GTarget::Release(t), kGhwOk);
    }
}

TEST_F(GTargetTest, EachDeselectPutsBackWhatWasCurrentAtItsSelect) {
    Open();
    uint32_t screen = 0, screenDepth = 0;
    ScreenIds(&screen, &screenDepth);
    // Not the full screen: a deselect that set a default viewport instead of the saved one would
    // be found out.
    gfx8::Viewport offset{8, 4, 100, 50, 0.0f, 1.0f};
    ASSERT_EQ(Ghw::GetDevice()->SetViewport(&offset), gfx8::OK);
    GTarget* a = GTarget::Create(64, 64);
    GTarget* b = GTarget::CreateEx(16, 8, 0);
    // Nested selects: a saves the screen with the offset viewport, then b saves a. Deselecting has
    // to run in the reverse order, as each target knows no more than what it replaced.
    ASSERT_EQ(a->Select(0, 1.0f), kGhwOk);
    ASSERT_EQ(b->Select(0, 1.0f), kGhwOk);
    rec.ClearLog();
    ASSERT_EQ(GTarget::Deselect(b), kGhwOk);
    // Deselecting b brings back both of a's surfaces and its 64x64 viewport, not the screen.
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(Method::SetRenderTarget, {LevelId(a), CoreAccess::Id(a->depth)}),
                                    Op(Method::SetViewport, {0, 0, 64, 64})});
    rec.ClearLog();
    ASSERT_EQ(GTarget::Deselect(a), kGhwOk);
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(Method::SetRenderTarget, {screen, screenDepth}),
                                    Op(Method::SetViewport, {8, 4, 100, 50})});
    // The saved surfaces are dropped after use, so an idle target keeps no hold on the screen.
    EXPECT_EQ(a->savedColour, nullptr);
    EXPECT_EQ(a->savedDepth, nullptr);
}

TEST_F(GTargetTest, UnderTheScreenSaveDeselectChangesNothingAndTheRestoreBringsTheScreenBack) {
    Open();
    uint32_t screen = 0, screenDepth = 0;
    ScreenIds(&screen, &screenDepth);
    GTarget* a = GTarget::Create(64, 64);
    GTarget* b = GTarget::CreateEx(32, 32, 0);
    // Saved before either select, so while it lasts the screen is this save's to restore and not
    // the targets'.
    Ghw::SaveRenderTarget();
    ASSERT_EQ(a->Select(0, 1.0f), kGhwOk);
    ASSERT_EQ(b->Select(kGTargetKeepColour, 1.0f), kGhwOk);
    EXPECT_EQ(b->savedColour, nullptr);  // the screen save holds the screen
    rec.ClearLog();
    // Both report success and yet send nothing: the last target stays current on the device until
    // the restore.
    EXPECT_EQ(GTarget::Deselect(b), kGhwOk);
    EXPECT_EQ(GTarget::Deselect(a), kGhwOk);
    EXPECT_TRUE(Calls().empty()) << gfx8::rec::FormatLog(Calls());
    // Narrows the log to three methods, so that the exact comparison is about surfaces, viewport
    // and render states.
    rec.SetFilter({Method::SetRenderTarget, Method::SetViewport, Method::SetRenderState});
    Ghw::RestoreRenderTarget();
    // Goes straight back to the screen past both targets. Depth testing is turned on because b,
    // which has no depth buffer, had turned it off.
    EXPECT_CALLS_EXACTLY(Calls(), {Op(Method::SetRenderTarget, {screen, screenDepth}),
                                   Op(Method::SetViewport, {0, 0, 640, 480}), RS(gfx8::RS_ZENABLE, 1)});
    // The save is over: a deselect restores again.
    ASSERT_EQ(a->Select(0, 1.0f), kGhwOk);
    rec.ClearLog();
    EXPECT_EQ(GTarget::Deselect(a), kGhwOk);
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(Method::SetRenderTarget, {screen, screenDepth})});
    // Without a save the restore only turns depth testing on.
    rec.ClearLog();
    Ghw::RestoreRenderTarget();
    // No surface and no viewport is touched, so a restore without a save cannot replace the
    // current target.
    EXPECT_CALLS_EXACTLY(Calls(), {RS(gfx8::RS_ZENABLE, 1)});
}

TEST_F(GTargetTest, TheColourAndDepthFormatsFollowTheDisplayAndTheCard) {
    struct Case {
        const char* profile;
        int32_t windowed, bitsPerPixel;
        gfx8::Format colour, depth;
    };
    // The depth format goes with the colour format: A8R8G8B8 gets D24S8, the other two get D16.
    // The middle case has the same card as the last, but a 16-bit full screen.
    const Case cases[] = {
        {"default", 1, 32, gfx8::FMT_A8R8G8B8, gfx8::FMT_D24S8},
        {"no A8R8G8B8 render target", 0, 16, gfx8::FMT_R5G6B5, gfx8::FMT_D16},
        // The display's own format where the card refuses A8R8G8B8 targets.
        {"no A8R8G8B8 render target", 1, 32, gfx8::FMT_X8R8G8B8, gfx8::FMT_D16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profile << " " << c.bitsPerPixel);
        // Chosen before Open, as the formats depend on what the opened device reports.
        ASSERT_TRUE(gfx8::gfx8_SetProfile(c.profile));
        Open(640, 480, c.windowed, c.bitsPerPixel);
        rec.SetFilter({Method::CreateTexture, Method::CreateDepthStencilSurface});
        GTarget* t = GTarget::Create(128, 64);
        ASSERT_NE(t, nullptr);
        // One texture with a single level in the default pool, and a depth surface of the same
        // size after it.
        EXPECT_CALLS_EXACTLY(Calls(), {Op(Method::CreateTexture, {kAny, 128, 64, 1, gfx8::USAGE_RENDERTARGET,
                                                                  c.colour, gfx8::POOL_DEFAULT}),
                                       Op(Method::CreateDepthStencilSurface, {kAny, 128, 64, c.depth})});
        rec.SetFilter({});
        // The next case needs a device with another profile, so everything is torn down here and
        // the fake system is put back.
        ghw_ResetProcess();
        Ghw::SetSystem(&ghwtest::kFakeSystem);
    }
}

TEST_F(GTargetTest, ATargetWithoutTextureStaysListedAndEverySelectReportsIt) {
    Open();
    // 2^20 = 1048576 pixels wide. The object is still returned, with its texture left null.
    GTarget* t = GTarget::Create(1 << 20, 4);  // past every texture size
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->texture, nullptr);
    // Making the surfaces reports the missing texture by a code of its own, while selecting and
    // deselecting give the general failure.
    EXPECT_EQ(t->CreateSurfaces(), kGTargetNoTexture);
    rec.ClearLog();
    EXPECT_EQ(t->Select(0, 1.0f), kGhwFailed);
    EXPECT_EQ(GTarget::Deselect(t), kGhwFailed);
    // The failure is found before the device is touched, so the current target stays as it was.
    EXPECT_TRUE(Calls().empty()) << gfx8::rec::FormatLog(Calls());
    EXPECT_TRUE(HasLogged("GTarget::Select()   m_pTex is NULL\n"));
    // The reset makes it again, and fails again, without harm.
    GTarget::ReleaseAllSurfaces();
    GTarget::RecreateAllSurfaces();
    EXPECT_EQ(t->texture, nullptr);
    // A failed recreation does not drop the target from the list; it leaves when its owner
    // releases it.
    EXPECT_EQ(GObject::LiveCount(kGTarget), 1u);
    EXPECT_EQ(GTarget::Release(t), kGhwOk);
    EXPECT_EQ(GObject::LiveCount(kGTarget), 0u);
}

TEST_F(GTargetTest, NoTargetGivenIsRefused) {
    Open();
    rec.ClearLog();
    // All four static entry points take a null target and answer with the failure code, and the
    // empty log shows that none of them reached the device.
    EXPECT_EQ(GTarget::Release(nullptr), kGhwFailed);
    EXPECT_EQ(GTarget::SelectEx(nullptr, 0, 1.0f), kGhwFailed);
    EXPECT_EQ(GTarget::Deselect(nullptr), kGhwFailed);
    EXPECT_EQ(GTarget::SetOnStage(nullptr, 0), kGhwFailed);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GTargetTest, SetOnStageSetsTheTextureAloneOnAnyStage) {
    Open();
    GTarget* t = GTarget::CreateEx(16, 16, 0);
    const uint32_t before = GTexture::FrameBytes();
    rec.ClearLog();
    EXPECT_EQ(GTarget::SetOnStage(t, 5), gfx8::OK);
    // Exactly one call: no stage states or filters are sent, so the caller sets those itself.
    EXPECT_CALLS_EXACTLY(Calls(), {Op(Method::SetTexture, {5, CoreAccess::Id(t->texture)})});
    // A target on a stage is not counted in the frame's texture memory, unlike a texture that is
    // bound.
    EXPECT_EQ(GTexture::FrameBytes(), before);
}

TEST_F(GTargetTest, AStrictResetPassesWithLiveTargetsWhichDrawAfterIt) {
    Open();
    // Target textures live in the default pool, which Direct3D 8 wants released before a reset.
    // The strict profile is asserted first, as the absence of reports means little without it.
    ASSERT_TRUE(gfx8::gfx8_ActiveProfile().strict);
    GTarget* a = GTarget::Create(64, 32);
    GTarget* b = GTarget::CreateEx(16, 16, 0);
    // A target used before the reset holds nothing of the screen across it.
    ASSERT_EQ(a->Select(0, 1.0f), kGhwOk);
    ASSERT_EQ(GTarget::Deselect(a), kGhwOk);
    // Reports from the setup are dropped, so the counts below cover the reset and the drawing
    // after it.
    gfx8_ClearReports();
    ASSERT_EQ(Ghw::ResetDevice(window, 640, 480), kGhwOk);
    EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
    // The recreated targets keep their kind: a has its depth buffer again and b is still without
    // one.
    ASSERT_NE(a->texture, nullptr);
    ASSERT_NE(a->depth, nullptr);
    ASSERT_NE(b->texture, nullptr);
    EXPECT_EQ(b->depth, nullptr);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    // Recreated pointers are not enough; both targets must take a clear and a draw within a scene.
    for (GTarget* t : {a, b}) {
        ASSERT_EQ(t->Select(0xFF000000, 1.0f), kGhwOk);
        const GhwRectF uv{0, 0, 1, 1};
        const GhwRectF rect{0, 0, 8, 8};
        EXPECT_EQ(Ghw::DrawQuad(&uv, &rect), kGhwOk);
        EXPECT_EQ(GTarget::Deselect(t), kGhwOk);
    }
    Ghw::EndScene();
    // The count has not been cleared since before the reset, so this covers the whole sequence.
    EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
}

}  // namespace

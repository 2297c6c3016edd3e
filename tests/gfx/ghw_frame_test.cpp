// The frame: scenes, present, clears, the present window, the device check
// through a loss with the screen's callbacks, the explicit reset, and the
// snapshot.
#include <bit>
#include <string>
#include <vector>

#include "ghw_fixture.h"

using namespace gfx8::rec;
using ghwtest::GhwTest;

namespace {

// Test lifetime: the callbacks as they were called, with what held then.
std::vector<std::string> s_callbacks;

class GhwFrame : public GhwTest {
protected:
    void TearDown() override {
        // The list outlives the fixture and the tests compare it as a whole, so entries left
        // behind would make the next test in the same process fail.
        s_callbacks.clear();
        GhwTest::TearDown();
    }
};

TEST_F(GhwFrame, ASecondBeginSceneIsRefusedAndTheSceneStaysOpen) {
    Open();
    EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
    // The refusal is made by the layer: the exact list below holds two BeginScene calls for the
    // three made here.
    EXPECT_EQ(Ghw::BeginScene(), kGhwInScene);
    EXPECT_EQ(ghw_Module.inScene, 1u);
    EXPECT_EQ(Ghw::EndScene(), gfx8::OK);
    EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
    // Before the device's EndScene the layer unbinds both textures, the vertex stream, the indices
    // and the pixel shader, so none of them stays bound past the scene.
    EXPECT_CALLS_EXACTLY(
        Calls(),
        {Op(gfx8::Method::BeginScene), Tex(0, 0), Tex(1, 0), Op(gfx8::Method::SetStreamSource, {0, 0, 0}),
         Op(gfx8::Method::SetIndices, {0, 0}), Op(gfx8::Method::SetPixelShader, {0}),
         Op(gfx8::Method::EndScene), Op(gfx8::Method::BeginScene)});
}

TEST_F(GhwFrame, ASceneStartForcesTheCacheAndRestartsTheDynamicBuffers) {
    Open();
    Ghw::FlushRenderState();
    // Both flags are cleared by hand, so the ones read below can only have been set by BeginScene.
    ghw_Module.vb.discardNext = 0;
    ghw_Module.ib.discardNext = 0;
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    EXPECT_EQ(ghw_Object.m_bForceStates, 1u);
    EXPECT_EQ(ghw_Module.vb.discardNext, 1u);
    EXPECT_EQ(ghw_Module.ib.discardNext, 1u);
}

TEST_F(GhwFrame, PresentCountsTheFrameAndForcesTheCache) {
    Open();
    Ghw::FlushRenderState();
    rec.ClearLog();
    // The count is compared with its value before the call, so the test does not depend on where
    // counting starts.
    const uint32_t frame = ghw_Object.m_FrameNumber;
    EXPECT_EQ(Ghw::Present(), kGhwOk);
    EXPECT_EQ(ghw_Object.m_FrameNumber, frame + 1);
    EXPECT_EQ(ghw_Object.m_bForceStates, 1u);
    EXPECT_CALLS_EXACTLY(Calls(), {Op(gfx8::Method::Present, {0})});
}

TEST_F(GhwFrame, ClearsTakeTheStencilAlongOnADeviceWithStencil) {
    Open();
    ASSERT_EQ(ghw_Object.m_StencilBits, 8u);
    // A clear also flushes render states. With the filter only the Clear calls are logged, which
    // lets the lists be exact.
    rec.SetFilter({gfx8::Method::Clear});
    Ghw::SetClearColor(0xFF102030);
    Ghw::SetClearDepth(0.5f);
    // Bit 1 asks for the colour and bit 2 for the depth, and the layer adds the stencil itself.
    // Asking for 3 therefore reaches the device as 1 + 2 + 4 = 7.
    Ghw::Clear(nullptr, 1);
    Ghw::Clear(nullptr, 2);
    const GhwRect r{1, 2, 30, 40};
    Ghw::Clear(&r, 3);
    // A rectangle is passed on as left, top, right, bottom with a count of 1, and its bytes are
    // compared. A null rectangle goes out with a count of 0.
    const gfx8::ClearRect cr{1, 2, 30, 40};
    EXPECT_CALLS_EXACTLY(
        Calls(), {Op(gfx8::Method::Clear,
                     {0, gfx8::CLEAR_TARGET | gfx8::CLEAR_STENCIL, 0xFF102030, FloatArg(0.5f), 0}),
                  Op(gfx8::Method::Clear,
                     {0, gfx8::CLEAR_ZBUFFER | gfx8::CLEAR_STENCIL, 0xFF102030, FloatArg(0.5f), 0}),
                  CallWithData(gfx8::Method::Clear, {1, 7, 0xFF102030, FloatArg(0.5f), 0}, &cr, sizeof cr)});
}

TEST_F(GhwFrame, AClearSetsStencilModeOneForItsFlushAndZeroAfter) {
    Open();
    // Flushing first brings the device to the wanted states, so the stencil states logged after
    // this come from the clear.
    Ghw::FlushRenderState();
    rec.ClearLog();
    Ghw::Clear(nullptr, 1);
    EXPECT_CALLS_IN_ORDER(Calls(),
                          {RS(gfx8::RS_STENCILFUNC, gfx8::CMP_ALWAYS),
                           RS(gfx8::RS_STENCILPASS, gfx8::STENCILOP_REPLACE), Op(gfx8::Method::Clear)});
    EXPECT_EQ(ghw_Object.m_Wanted.stencilMode, 0u);
    // The wanted mode is back at 0 while the device still has mode 1: the change back is not sent
    // by the clear but waits for a later flush.
    EXPECT_EQ(ghw_Object.m_Current.stencilMode, 1u);
}

TEST_F(GhwFrame, WithoutModulate2XTheClearColourIsHalved) {
    Open();
    ghw_Object.m_bModulate2X = 0;
    rec.SetFilter({gfx8::Method::Clear});
    Ghw::SetClearColor(0xFFFFFFFF);
    Ghw::Clear(nullptr, 1);
    // Halving works on each of the four bytes, alpha included: 0xFF becomes 0x7F. The flags are
    // left open by kAny, since this test is about the colour.
    EXPECT_CALLS_EXACTLY(Calls(), {Op(gfx8::Method::Clear, {0, kAny, 0x7F7F7F7F})});
}

TEST_F(GhwFrame, ADestroyedWindowIsRefusedAndTheOldOneKept) {
    Open();
    EXPECT_EQ(Ghw::SetWindow(window), kGhwOk);
    EXPECT_EQ(ghw_Module.presentWindow, window);
    plat_DestroyWindow(window);
    EXPECT_EQ(Ghw::SetWindow(window), kGhwNotAWindow);
    // Only the pointer's value is compared, because the window is already destroyed. The fixture's
    // TearDown asks plat_IsWindow first and so does not destroy it twice.
    EXPECT_EQ(ghw_Module.presentWindow, window);
    EXPECT_EQ(Ghw::SetWindow(nullptr), kGhwOk);
    EXPECT_EQ(ghw_Module.presentWindow, nullptr);
}

// A loss after the next present, lasting two checks.
void ScriptLoss() { gfx8::gfx8_ScriptDeviceLoss(Ghw::GetDevice(), 1, 2); }

void PreReset() {
    // Notes whether the layer's vertex buffer exists at the moment of the call, which tells where
    // the callback stands between releasing and making the buffers.
    s_callbacks.push_back(std::string("pre buffers ") + std::to_string(ghw_Module.vb.buffer != nullptr));
}
void PostReset() {
    s_callbacks.push_back(std::string("post buffers ") + std::to_string(ghw_Module.vb.buffer != nullptr));
}

TEST_F(GhwFrame, ALostDeviceIsResetOnTheCallThatFindsItReady) {
    Open();
    Ghw::SetDeviceCallbacks(PreReset, PostReset);
    ScriptLoss();
    EXPECT_EQ(Ghw::CheckDevice(), kGhwOk);
    EXPECT_EQ(Ghw::Present(), kGhwOk);
    // The scripted loss takes effect after the first present, so that one succeeds and the second
    // fails.
    EXPECT_EQ(Ghw::Present(), kGhwFailed);  // lost
    rec.ClearLog();
    // These two checks use up the two that the script keeps the device lost for. No callback runs
    // in that time, so the screen keeps its resources until a reset is really tried.
    EXPECT_EQ(Ghw::CheckDevice(), kGhwDeviceLost);
    EXPECT_EQ(Ghw::CheckDevice(), kGhwDeviceLost);
    EXPECT_TRUE(s_callbacks.empty());
    // The reset succeeds, yet its call returns kGhwFailed, and kGhwOk comes only from the next
    // check. A caller that draws only on kGhwOk therefore skips this frame.
    EXPECT_EQ(Ghw::CheckDevice(), kGhwFailed);  // the call that resets
    // Both entries say 0: the layer's buffers are released before the first callback and made
    // again after the second, so neither callback may use them.
    EXPECT_EQ(s_callbacks, (std::vector<std::string>{"pre buffers 0", "post buffers 0"}));
    EXPECT_EQ(Ghw::CheckDevice(), kGhwOk);
    EXPECT_NE(ghw_Module.vb.buffer, nullptr);
    EXPECT_NE(ghw_Module.ib.buffer, nullptr);
    EXPECT_TRUE(HasLogged("Resetting device....\n"));
    // The reset's defaults follow the reset itself.
    EXPECT_CALLS_IN_ORDER(Calls(),
                          {Op(gfx8::Method::Reset, {0}), RS(gfx8::RS_SOFTWAREVERTEXPROCESSING, 0),
                           Op(gfx8::Method::CreateVertexBuffer, {kAny, 64000}),
                           Op(gfx8::Method::CreateIndexBuffer, {kAny, 16384}), RS(gfx8::RS_DITHERENABLE, 1),
                           RS(gfx8::RS_ALPHAFUNC, gfx8::CMP_GREATER), RS(gfx8::RS_ZENABLE, 1),
                           RS(gfx8::RS_SOFTWAREVERTEXPROCESSING, 0), TSS(1, gfx8::TSS_MIPMAPLODBIAS, 0)});
    EXPECT_CALLS_NONE_OF(Calls(), {Op(gfx8::Method::SetTextureStageState, {kAny, gfx8::TSS_MAXANISOTROPY})});
    EXPECT_EQ(Ghw::Present(), kGhwOk);
}

// Test lifetime: a buffer of the default pool the screen holds.
gfx8::VertexBuffer* s_held = nullptr;
// Decides whether the callback gives up s_held, and with it whether the reset can succeed.
bool s_releaseOnPre = false;

void PreResetReleasing() {
    s_callbacks.push_back("pre");
    if (s_releaseOnPre && s_held != nullptr) {
        s_held->Release();
        s_held = nullptr;
    }
}
void PostResetCounting() { s_callbacks.push_back("post"); }

TEST_F(GhwFrame, AFailedResetIsTriedAgainByTheNextCheck) {
    Open();
    // A device cannot be reset while a resource of the default pool is alive, so holding this
    // buffer makes the reset fail.
    ASSERT_EQ(
        Ghw::GetDevice()->CreateVertexBuffer(400, gfx8::USAGE_WRITEONLY, 0, gfx8::POOL_DEFAULT, &s_held),
        gfx8::OK);
    s_releaseOnPre = false;
    Ghw::SetDeviceCallbacks(PreResetReleasing, PostResetCounting);
    // With no checks to wait out, the first CheckDevice after the present already tries the reset.
    gfx8::gfx8_ScriptDeviceLoss(Ghw::GetDevice(), 1, 0);
    Ghw::Present();
    EXPECT_EQ(Ghw::CheckDevice(), kGhwFailed);  // a buffer of the default pool still lives
    // A failed reset runs only the first callback. The retry runs it again, so it must cope with
    // being called twice before the second one, as PreResetReleasing does by setting s_held to
    // null.
    EXPECT_EQ(s_callbacks, (std::vector<std::string>{"pre"}));
    EXPECT_EQ(ghw_Module.vb.buffer, nullptr);  // left released
    s_releaseOnPre = true;
    EXPECT_EQ(Ghw::CheckDevice(), kGhwFailed);
    EXPECT_EQ(s_callbacks, (std::vector<std::string>{"pre", "pre", "post"}));
    EXPECT_EQ(Ghw::CheckDevice(), kGhwOk);
    EXPECT_NE(ghw_Module.vb.buffer, nullptr);
    // The callback has normally released the buffer by now. This covers a run in which the retry
    // never reached it.
    if (s_held != nullptr) s_held->Release();
    s_held = nullptr;
}

TEST_F(GhwFrame, AResetToANewSizeKeepsTheWindowAndTheCallbacks) {
    Open();
    Ghw::SetDeviceCallbacks(PreReset, PostReset);
    // An explicit reset returns kGhwOk from the same call, where a reset made by CheckDevice
    // reports kGhwFailed first.
    EXPECT_EQ(Ghw::ResetDevice(window, 320, 200), kGhwOk);
    EXPECT_EQ(ghw_Object.m_PresentParams.BackBufferWidth, 320u);
    EXPECT_EQ(ghw_Object.m_PresentParams.BackBufferHeight, 200u);
    EXPECT_EQ(s_callbacks, (std::vector<std::string>{"pre buffers 0", "post buffers 0"}));
    EXPECT_NE(ghw_Module.vb.buffer, nullptr);
    GhwRect vp{};
    Ghw::GetViewportRect(&vp);
    EXPECT_EQ(vp.right, 320);
    EXPECT_EQ(vp.bottom, 200);
    // Callbacks cleared with two nulls are not called.
    Ghw::SetDeviceCallbacks(nullptr, nullptr);
    EXPECT_EQ(Ghw::ResetDevice(window, 640, 480), kGhwOk);
    EXPECT_EQ(s_callbacks.size(), 2u);
}

TEST_F(GhwFrame, WithoutADeviceTheFrameDoesNothing) {
    // The results differ without a device: the check and the scene calls say kGhwNotReady, while
    // present, both resets and the snapshot say kGhwFailed.
    EXPECT_EQ(Ghw::CheckDevice(), kGhwNotReady);
    EXPECT_EQ(Ghw::BeginScene(), kGhwNotReady);
    EXPECT_EQ(Ghw::EndScene(), kGhwNotReady);
    EXPECT_EQ(Ghw::Present(), kGhwFailed);
    EXPECT_EQ(Ghw::Reset(), kGhwFailed);
    EXPECT_EQ(Ghw::ResetDevice(window, 320, 200), kGhwFailed);
    Ghw::Clear(nullptr, 3);
    uint32_t pixels[4];
    EXPECT_EQ(Ghw::TakeSnapshot(nullptr, pixels, 4, 1), kGhwFailed);
    EXPECT_TRUE(Calls().empty());
}

class GhwSnapshot : public GhwTest {
protected:
    // A device of that back-buffer format (through the desktop's depth),
    // cleared to the colour.
    void OpenCleared(uint32_t desktopBpp, uint32_t colour, uint32_t width = 640, uint32_t height = 480) {
        // The profile must be in place before Open, because the device takes its format from it.
        // The fixture's TearDown sets the default again.
        gfx8::Profile p = gfx8::gfx8_DefaultProfile();
        p.desktopBpp = desktopBpp;
        gfx8::gfx8_SetProfileRecord(p);
        Open(width, height);
        Ghw::SetClearColor(colour);
        Ghw::Clear(nullptr, 1);
    }
};

TEST_F(GhwSnapshot, ModeZeroWritesNothing) {
    OpenCleared(32, 0xFF123456);
    std::vector<uint32_t> pixels(8, 0xDEADBEEF);
    EXPECT_EQ(Ghw::TakeSnapshot(nullptr, pixels.data(), 8, 0), kGhwOk);
    EXPECT_EQ(pixels, std::vector<uint32_t>(8, 0xDEADBEEF));
    // The log line is written even though mode 0 copies nothing, while the refused calls of the
    // next test leave none.
    EXPECT_TRUE(HasLogged("Taking Snapshot\n"));
}

TEST_F(GhwSnapshot, NoBufferOrNoRoomIsRefused) {
    OpenCleared(32, 0);
    uint32_t pixel = 0;
    EXPECT_EQ(Ghw::TakeSnapshot(nullptr, nullptr, 8, 1), kGhwFailed);
    EXPECT_EQ(Ghw::TakeSnapshot(nullptr, &pixel, 0, 1), kGhwFailed);
    EXPECT_FALSE(Logged("Taking Snapshot"));
}

TEST_F(GhwSnapshot, TheCountStopsTheCopyWhateverTheArea) {
    OpenCleared(32, 0xFF204080);
    // The target has 640 * 480 = 307200 pixels, far more than the 1000 allowed. The 100 words
    // behind them keep their pattern only if the copy stops in time, which is in the second row,
    // after 360 of its pixels.
    std::vector<uint32_t> pixels(1100, 0xDEADBEEF);
    EXPECT_EQ(Ghw::TakeSnapshot(nullptr, pixels.data(), 1000, 1), kGhwOk);
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(pixels[i], 0xFF204080u) << i;
    EXPECT_EQ(pixels[1000], 0xDEADBEEFu);
}

TEST_F(GhwSnapshot, ARectangleReadsItsRowsFromTheirStart) {
    OpenCleared(32, 0xFF000000, 64, 48);
    const GhwRect band{4, 2, 12, 6};
    Ghw::SetClearColor(0xFFFF0000);
    Ghw::Clear(&band, 1);
    std::vector<uint32_t> pixels(10 * 4, 0);
    const GhwRect area{2, 2, 12, 6};
    ASSERT_EQ(Ghw::TakeSnapshot(&area, pixels.data(), static_cast<uint32_t>(pixels.size()), 1), kGhwOk);
    // The area starts two columns left of the band, so columns 0 and 1 are black and the other
    // eight red. Rows follow each other without a gap: pixel x, y is word y * 10 + x.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 10; ++x)
            EXPECT_EQ(pixels[y * 10 + x], x < 2 ? 0xFF000000u : 0xFFFF0000u) << x << "," << y;
}

TEST_F(GhwSnapshot, ARectangleOutsideTheTargetReadsOnlyWhatIsInside) {
    OpenCleared(32, 0xFF00FF00, 64, 48);
    std::vector<uint32_t> pixels(200, 0xDEADBEEF);
    const GhwRect area{60, 46, 100, 100};
    ASSERT_EQ(Ghw::TakeSnapshot(&area, pixels.data(), static_cast<uint32_t>(pixels.size()), 1), kGhwOk);
    // Columns 60 to 63 and rows 46 and 47 lie inside the 64 by 48 target, so 4 * 2 = 8 words are
    // written, packed by the clipped width and not by the 40 asked for.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], 0xFF00FF00u) << i;
    EXPECT_EQ(pixels[8], 0xDEADBEEFu);
    const GhwRect behind{-5, -5, 2, 1};
    std::fill(pixels.begin(), pixels.end(), 0xDEADBEEF);
    ASSERT_EQ(Ghw::TakeSnapshot(&behind, pixels.data(), static_cast<uint32_t>(pixels.size()), 1), kGhwOk);
    // Clipped at the top left corner, the area keeps two columns of one row, so just words 0 and 1
    // are written.
    EXPECT_EQ(pixels[1], 0xFF00FF00u);
    EXPECT_EQ(pixels[2], 0xDEADBEEFu);
}

struct PixelCase {
    const char* name;
    uint32_t desktopBpp;
    uint32_t clearColour;
    uint32_t snapshot;
};

// googletest finds this by the argument's type, so it has to stay in the namespace of PixelCase. A
// failure then shows the case's name instead of its bytes.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class GhwSnapshotFormats : public GhwSnapshot, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(GhwSnapshotFormats, PixelsBecomeWords) {
    const PixelCase& c = GetParam();
    OpenCleared(c.desktopBpp, c.clearColour, 16, 8);
    uint32_t pixel = 0xDEADBEEF;
    // Room for one word is enough, since the whole target has been cleared to one colour.
    ASSERT_EQ(Ghw::TakeSnapshot(nullptr, &pixel, 1, 1), kGhwOk);
    EXPECT_EQ(pixel, c.snapshot);
}

// Sixteen-bit channels are widened by repeating their top bits: 0x80 is 16 in five bits and gives
// 128 + 4 = 0x84, and 32 in six bits and gives 128 + 2 = 0x82. The top byte is 0 for that format
// but 0xFF for the 32-bit one, whatever alpha was cleared.
INSTANTIATE_TEST_SUITE_P(Formats, GhwSnapshotFormats,
                         ::testing::Values(PixelCase{"R5G6B5White", 16, 0xFFFFFFFF, 0x00FFFFFF},
                                           PixelCase{"R5G6B5Black", 16, 0, 0},
                                           PixelCase{"R5G6B5Grey", 16, 0xFF808080, 0x00848284},
                                           PixelCase{"X8R8G8B8AsStored", 32, 0x80C0FFEE, 0xFFC0FFEE}),
                         [](const ::testing::TestParamInfo<PixelCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

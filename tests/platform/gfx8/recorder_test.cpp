// The recorder and its matchers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx8_fixture.h"
#include "testkit/expect_calls.h"

using namespace gfx8;
using namespace gfx8::rec;

namespace {

// Checks what the recorder writes down for device calls, and how the matchers and formatters read
// such a log. The matcher tests need no device: they run on this fixed list of five calls, whose
// order, arguments and zero-based positions the expectations quote, so a change here must be
// followed there. The Gfx8Recorder tests make real device calls and compare rec.Log() with
// patterns, clearing or filtering the log first where the match has to be exact. The last test
// works on the global executor and has to put the built-in one back.
std::vector<Entry> sampleLog() {
    return {
        {Method::SetRenderState, {RS_ZWRITEENABLE, 1}, {}},
        {Method::SetRenderState, {RS_ZFUNC, CMP_LESSEQUAL}, {}},
        {Method::SetTextureStageState, {0, TSS_MINFILTER, TEXF_LINEAR}, {}},
        {Method::SetTransform, {TS_VIEW}, {1, 2, 3}},
        {Method::DrawPrimitive, {PT_TRIANGLESTRIP, 40, 2}, {}},
    };
}

TEST(Gfx8Matchers, InOrder) {
    const std::vector<Entry> log = sampleLog();
    // Patterns need not be neighbours in the log: these match calls 0 and 2, with call 1 skipped.
    EXPECT_TRUE(MatchInOrder(log, {RS(RS_ZWRITEENABLE, 1), TSS(0, TSS_MINFILTER, TEXF_LINEAR)}));
    // A pattern may give fewer arguments than were logged. DrawPrimitive has three here and the
    // pattern checks the first alone.
    EXPECT_TRUE(MatchInOrder(log, {RS(RS_ZFUNC, kAny), Op(Method::DrawPrimitive, {PT_TRIANGLESTRIP})}));
    EXPECT_TRUE(MatchInOrder(log, {}));
    // Both calls are in the log, but at 2 and then 0. The search does not go back, so it fails,
    // and the message has to contain the text of both.
    const MatchResult r = MatchInOrder(log, {TSS(0, TSS_MINFILTER, TEXF_LINEAR), RS(RS_ZWRITEENABLE, 1)});
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("SetRenderState(ZWRITEENABLE, 1)"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("SetTextureStageState(0, MINFILTER, 2)"), std::string::npos) << r.message;
    EXPECT_FALSE(MatchInOrder(log, {RS(RS_ZWRITEENABLE, 0)}));
}

TEST(Gfx8Matchers, Exactly) {
    const std::vector<Entry> log = sampleLog();
    const uint8_t data[3] = {1, 2, 3};
    const uint8_t other[3] = {1, 2, 4};
    // The plain 4 matches the logged CMP_LESSEQUAL. The data of SetTransform is compared byte by
    // byte, so the next check fails on its last byte alone, 4 against 3.
    EXPECT_TRUE(MatchExactly(
        log, {RS(RS_ZWRITEENABLE, 1), RS(RS_ZFUNC, 4), TSS(0, TSS_MINFILTER, kAny),
              CallWithData(Method::SetTransform, {TS_VIEW}, data, 3), Op(Method::DrawPrimitive)}));
    EXPECT_FALSE(MatchExactly(
        log, {RS(RS_ZWRITEENABLE, 1), RS(RS_ZFUNC, 4), TSS(0, TSS_MINFILTER, kAny),
              CallWithData(Method::SetTransform, {TS_VIEW}, other, 3), Op(Method::DrawPrimitive)}));
    const MatchResult shortLog = MatchExactly(log, {RS(RS_ZWRITEENABLE, 1)});
    EXPECT_FALSE(shortLog);
    EXPECT_NE(shortLog.message.find("has 5 calls, expected 1"), std::string::npos) << shortLog.message;
    // The count of five is right and the last two patterns leave their arguments open, so the
    // swapped first two calls are what makes this fail.
    EXPECT_FALSE(MatchExactly(log, {RS(RS_ZFUNC, 4), RS(RS_ZWRITEENABLE, 1), TSS(0, TSS_MINFILTER, kAny),
                                    Op(Method::SetTransform), Op(Method::DrawPrimitive)}));
}

TEST(Gfx8Matchers, NoneOf) {
    const std::vector<Entry> log = sampleLog();
    EXPECT_TRUE(MatchNoneOf(log, {RS(RS_ALPHABLENDENABLE, kAny), Op(Method::Clear)}));
    // Clear is absent, so the second pattern is the one that hits; ZFUNC is the second entry,
    // reported as call 1 because positions count from zero.
    const MatchResult r = MatchNoneOf(log, {Op(Method::Clear), RS(RS_ZFUNC, kAny)});
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("call 1"), std::string::npos) << r.message;
}

TEST(Gfx8Matchers, Formatting) {
    EXPECT_EQ(FormatEntry({Method::SetRenderState, {RS_ZWRITEENABLE, 1}, {}}),
              "SetRenderState(ZWRITEENABLE, 1)");
    // A state without a known name is printed as its number, and a large value in hexadecimal
    // where small ones stay decimal.
    EXPECT_EQ(FormatEntry({Method::SetRenderState, {200, 0x88888888u}, {}}),
              "SetRenderState(200, 0x88888888)");
    EXPECT_EQ(FormatEntry({Method::SetTextureStageState, {1, TSS_COLOROP, TOP_MODULATE2X}, {}}),
              "SetTextureStageState(1, COLOROP, 5)");
    EXPECT_EQ(FormatPattern(RS(RS_FOGCOLOR, kAny)), "SetRenderState(FOGCOLOR, *)");
    EXPECT_EQ(FormatEntry({Method::SetMaterial, {}, std::vector<uint8_t>(68)}), "SetMaterial() +68 bytes");
}

class Gfx8Recorder : public gfx8test::Gfx8Test {};

TEST_F(Gfx8Recorder, LogsEveryAcceptedCallOnly) {
    Open();
    rec.SetFilter({Method::SetRenderState, Method::SetTexture, Method::SetTextureStageState});
    dev->SetRenderState(RS_ZWRITEENABLE, 1);
    dev->SetRenderState(999, 1);  // refused: not logged
    dev->SetTextureStageState(0, TSS_MINFILTER, TEXF_LINEAR);
    dev->SetTexture(0, nullptr);
    dev->BeginScene();  // filtered out
    // A null texture is logged as id 0, which is what the second argument of Tex stands for here.
    EXPECT_CALLS_EXACTLY(rec.Log(), {RS(RS_ZWRITEENABLE, 1), TSS(0, TSS_MINFILTER, TEXF_LINEAR), Tex(0, 0)});
    dev->EndScene();
}

// A session of the kinds of calls the game makes, from device creation on.
void session(Root* root, Device** out) {
    PresentParameters pp = gfx8test::WindowedParams();
    Device* dev = nullptr;
    ASSERT_EQ(
        root->CreateDevice(0, DEVTYPE_HAL, gfx8test::FakeWindow(), CREATE_MIXED_VERTEXPROCESSING, &pp, &dev),
        OK);
    *out = dev;
    // Lost after two presents, then one waiting call. Frames 0 and 1 are shown, frame 2 is
    // skipped, frame 3 resets the device and draws, and frame 4 draws as usual.
    gfx8_ScriptDeviceLoss(dev, 2, 1);
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(1600 * 40, USAGE_WRITEONLY | USAGE_DYNAMIC, 0x2C4, POOL_DEFAULT, &vb),
              OK);
    Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(32, 32, 0, 0, FMT_DXT1, POOL_MANAGED, &tex), OK);
    const uint32_t decl[] = {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT3), VSD_REG(5, VSDT_COLOR), VSD_END};
    uint32_t vs = 0;
    ASSERT_EQ(dev->CreateVertexShader(decl, nullptr, &vs, 0), OK);
    Material mat{};
    mat.Diffuse = {1, 0.5f, 0.25f, 1};
    mat.Power = 8;
    for (int frame = 0; frame < 5; ++frame) {
        // The frame of the graphics layer: skip it while lost, reset when
        // the device can be reset.
        const int32_t coop = dev->TestCooperativeLevel();
        if (coop == ERR_DEVICELOST) continue;
        if (coop == ERR_DEVICENOTRESET) {
            // The buffer is in the default pool, so Reset would be refused while it lives. The
            // managed texture and the shader handle are kept across the reset.
            vb->Release();
            PresentParameters again = gfx8test::WindowedParams();
            ASSERT_EQ(dev->Reset(&again), OK);
            ASSERT_EQ(
                dev->CreateVertexBuffer(1600 * 40, USAGE_WRITEONLY | USAGE_DYNAMIC, 0x2C4, POOL_DEFAULT, &vb),
                OK);
        }
        dev->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF203040, 1.0f, 0);
        dev->BeginScene();
        uint8_t* p = nullptr;
        vb->Lock(0, 4 * 40, &p, frame ? LOCK_NOOVERWRITE | LOCK_NOSYSLOCK : LOCK_DISCARD | LOCK_NOSYSLOCK);
        // The bytes depend on the index and the frame alone; anything that varied from run to run
        // could make the two logs differ.
        for (int i = 0; i < 4 * 40; ++i) p[i] = static_cast<uint8_t>(i + frame);
        vb->Unlock();
        dev->SetRenderState(RS_ZWRITEENABLE, frame & 1);
        dev->SetTextureStageState(0, TSS_MINFILTER, TEXF_LINEAR);
        dev->SetTexture(0, tex);
        dev->SetMaterial(&mat);
        Light l{};
        l.Type = LIGHT_DIRECTIONAL;
        l.Direction = {0, -1, 0};
        dev->SetLight(static_cast<uint32_t>(frame), &l);
        dev->LightEnable(static_cast<uint32_t>(frame), 1);
        dev->SetVertexShader(0x2C4);
        dev->SetStreamSource(0, vb, 40);
        dev->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2);
        dev->SetVertexShader(vs);
        uint32_t passes = 0;
        dev->ValidateDevice(&passes);
        dev->EndScene();
        dev->SetTexture(0, nullptr);
        // Unbinding at the end of the frame drops the device's hold on the buffer, so that the
        // release before a reset really is the last one.
        dev->SetStreamSource(0, nullptr, 0);
        dev->Present(nullptr, nullptr, nullptr, nullptr);
    }
    vb->Release();
    tex->Release();
}

TEST_F(Gfx8Recorder, AScriptedSessionGivesTheSameLogTwice) {
    std::vector<Entry> logs[2];
    for (std::vector<Entry>& log : logs) {
        rec.ClearLog();
        root = gfx8_Create(SDK_VERSION);
        session(root, &dev);
        // Copied before the releases below, so the log compared runs from creation to the end of
        // the session and leaves the teardown out.
        log = rec.Log();
        dev->Release();
        dev = nullptr;
        root->Release();
        root = nullptr;
    }
    // Two empty logs would also be equal; the lower bound makes sure that the sessions really ran.
    EXPECT_GT(logs[0].size(), 60u);
    EXPECT_EQ(logs[0], logs[1]);
    // The loss in the middle is there: a refused present, a reset.
    EXPECT_CALLS_IN_ORDER(
        logs[0], {Op(Method::Present, {OK}), Op(Method::Present, {OK}),
                  Op(Method::TestCooperativeLevel, {static_cast<uint32_t>(ERR_DEVICELOST)}),
                  Op(Method::TestCooperativeLevel, {static_cast<uint32_t>(ERR_DEVICENOTRESET)}),
                  Op(Method::Reset, {OK}), Op(Method::CreateVertexBuffer), Op(Method::Present, {OK})});
}

// The snapshot path: the render target copied into an image surface and
// read there, each step a device call.
TEST_F(Gfx8Recorder, SnapshotThroughCopyRects) {
    Open();
    dev->Clear(0, nullptr, CLEAR_TARGET, 0x00123456, 0.0f, 0);
    // The exact match at the end covers what follows, so the calls of Open and the clear must not
    // be in the log.
    rec.ClearLog();
    Surface* rt = nullptr;
    ASSERT_EQ(dev->GetRenderTarget(&rt), OK);
    SurfaceDesc d;
    ASSERT_EQ(rt->GetDesc(&d), OK);
    Surface* copy = nullptr;
    ASSERT_EQ(dev->CreateImageSurface(d.Width, d.Height, d.Format, &copy), OK);
    ASSERT_EQ(dev->CopyRects(rt, nullptr, 0, copy, nullptr), OK);
    LockedRect lr;
    ASSERT_EQ(copy->LockRect(&lr, nullptr, LOCK_READONLY), OK);
    uint32_t px;
    // Row 5, pixel 7: at a pitch of 256 bytes that is 5 * 256 + 7 * 4 = 1308 bytes in. The clear
    // colour had 0 in its top byte, yet the X8 format reads back 0xFF there.
    std::memcpy(&px, static_cast<uint8_t*>(lr.pBits) + 5 * lr.Pitch + 7 * 4, 4);
    EXPECT_EQ(px, 0xFF123456u);
    copy->UnlockRect();
    EXPECT_EQ(copy->Release(), 0u);
    EXPECT_EQ(rt->Release(), 2u);
    // The device still holds the target, so its id can be asked for after our release. The copy is
    // gone by now, which is why its id is left open as kAny.
    const uint32_t rtId = Id(rt);
    // Null rectangles are logged in their worked-out form: CopyRects of the whole surface counts
    // as 1 rectangle, and LockRect of the whole shows four zeros. GetDesc leaves no entry.
    EXPECT_CALLS_EXACTLY(
        rec.Log(),
        {Op(Method::GetRenderTarget, {rtId}), Op(Method::CreateImageSurface, {kAny, 64, 48, FMT_X8R8G8B8}),
         Op(Method::CopyRects, {rtId, 1, kAny}), Op(Method::LockRect, {kAny, 0, 0, 0, 0, LOCK_READONLY}),
         Op(Method::UnlockRect), Op(Method::Release, {kAny, 0}), Op(Method::Release, {rtId, 2})});
}

}  // namespace

TEST(Gfx8Executor, AChosenExecutorIsToldFromTheBuiltInOne) {
    // Holds only if no earlier test in the process has left an executor of its own set.
    EXPECT_FALSE(gfx8_ExecutorChosen());
    EXPECT_STREQ(gfx8_GetExecutor()->Name(), "null");
    Recorder rec;
    gfx8_SetExecutor(&rec);
    EXPECT_TRUE(gfx8_ExecutorChosen());
    EXPECT_EQ(gfx8_GetExecutor(), &rec);
    // The recorder is a local object, so it must be taken out before it goes out of scope; null
    // brings the built-in executor back.
    gfx8_SetExecutor(nullptr);
    EXPECT_FALSE(gfx8_ExecutorChosen());
}

// Reset and device loss.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx8_fixture.h"
#include "testkit/expect_calls.h"

using namespace gfx8;
using namespace gfx8::rec;

namespace {

// Takes a device through refused resets, losses and recoveries and checks what the calls answer in
// each state. A test opens the device first, then goes through Present and ResetTo, which build
// their arguments afresh so that a test reads as a list of calls and results. A failed Reset
// leaves TestCooperativeLevel at ERR_DEVICENOTRESET and Present at ERR_DEVICELOST until a later
// Reset succeeds. The scripted tests reach the same states by counting presents, either from a
// profile set before Open or from a script armed on the open device.
class Gfx8Loss : public gfx8test::Gfx8Test {
protected:
    int32_t Present() { return dev->Present(nullptr, nullptr, nullptr, nullptr); }
    int32_t ResetTo(uint32_t w, uint32_t h) {
        PresentParameters pp = gfx8test::WindowedParams(w, h);
        return dev->Reset(&pp);
    }
};

// The cases share one device, so each must end with a successful reset; otherwise the next would
// start on a lost device and its refusal would prove nothing.
TEST_F(Gfx8Loss, ResetRefusedWhileADefaultResourceLives) {
    Open();
    const struct {
        const char* name;
        Resource* (*make)(Device*);
    } cases[] = {
        {"vertex buffer",
         [](Device* d) -> Resource* {
             VertexBuffer* b = nullptr;
             d->CreateVertexBuffer(400, USAGE_WRITEONLY | USAGE_DYNAMIC, 0x2C4, POOL_DEFAULT, &b);
             return b;
         }},
        {"render-target texture",
         [](Device* d) -> Resource* {
             Texture* t = nullptr;
             d->CreateTexture(64, 64, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &t);
             return t;
         }},
        {"cube",
         [](Device* d) -> Resource* {
             CubeTexture* t = nullptr;
             d->CreateCubeTexture(32, 1, USAGE_RENDERTARGET, FMT_X8R8G8B8, POOL_DEFAULT, &t);
             return t;
         }},
        {"depth surface",
         [](Device* d) -> Resource* {
             Surface* s = nullptr;
             d->CreateDepthStencilSurface(64, 64, FMT_D24S8, 0, &s);
             return s;
         }},
        {"held back buffer",
         [](Device* d) -> Resource* {
             Surface* s = nullptr;
             // The back buffer belongs to the device, so it is the extra reference taken here that
             // blocks the reset. Releasing it gives back that reference and does not destroy the
             // surface.
             d->GetBackBuffer(0, BACKBUFFER_TYPE_MONO, &s);
             return s;
         }},
    };
    for (const auto& c : cases) {
        Resource* r = c.make(dev);
        ASSERT_NE(r, nullptr) << c.name;
        // The size is a valid one: the same call succeeds below once the resource is released, so
        // the refusal can come only from the live resource.
        EXPECT_EQ(ResetTo(64, 48), ERR_INVALIDCALL) << c.name;
        EXPECT_EQ(dev->TestCooperativeLevel(), ERR_DEVICENOTRESET)
            << c.name;  // a failed reset leaves it lost
        // Present answers ERR_DEVICELOST even when a reset is already possible; it takes
        // TestCooperativeLevel to tell that state from a loss that still has to be waited out.
        EXPECT_EQ(Present(), ERR_DEVICELOST) << c.name;
        r->Release();
        EXPECT_EQ(ResetTo(64, 48), OK) << c.name;
        EXPECT_EQ(dev->TestCooperativeLevel(), OK) << c.name;
        EXPECT_EQ(Present(), OK) << c.name;
    }
}

TEST_F(Gfx8Loss, ManagedAndSystemMemorySurvive) {
    Open();
    Texture* managed = nullptr;
    Surface* image = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &managed), OK);
    ASSERT_EQ(dev->CreateImageSurface(4, 4, FMT_A8R8G8B8, &image), OK);
    LockedRect lr;
    managed->LockRect(0, &lr, nullptr, 0);
    // 64 bytes are the whole level, 4 rows of 4 pixels at 4 bytes, so byte 63 read after the reset
    // is the last byte of the last pixel.
    std::memset(lr.pBits, 0x5C, 64);
    managed->UnlockRect(0);
    ASSERT_EQ(ResetTo(128, 96), OK);
    ASSERT_EQ(managed->LockRect(0, &lr, nullptr, LOCK_READONLY), OK);
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[63], 0x5C);
    managed->UnlockRect(0);
    EXPECT_EQ(image->LockRect(&lr, nullptr, 0), OK);
    image->UnlockRect();
    managed->Release();
    image->Release();
}

TEST_F(Gfx8Loss, ResetReturnsStateToItsDefaults) {
    Open();
    Texture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), OK);
    const uint32_t decl[] = {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT3), VSD_END};
    uint32_t vs = 0;
    ASSERT_EQ(dev->CreateVertexShader(decl, nullptr, &vs, 0), OK);
    dev->SetTexture(1, t);
    dev->SetRenderState(RS_LIGHTING, 0);
    dev->SetRenderState(RS_ZFUNC, CMP_ALWAYS);
    dev->SetTextureStageState(0, TSS_MINFILTER, TEXF_LINEAR);
    Matrix m{};
    m.m[0][0] = 3.0f;
    dev->SetTransform(TS_VIEW, &m);
    Light l{};
    l.Type = LIGHT_POINT;
    dev->SetLight(12, &l);
    dev->LightEnable(12, 1);
    dev->SetVertexShader(vs);
    const float c[4] = {1, 2, 3, 4};
    dev->SetVertexShaderConstant(0, c, 1);
    // One reference is ours, the other is held by stage 1. The reset must drop the second, which
    // the count of 1 below shows.
    EXPECT_EQ(Refs(t), 2u);
    ASSERT_EQ(ResetTo(128, 96), OK);
    uint32_t v = 0;
    dev->GetRenderState(RS_LIGHTING, &v);
    EXPECT_EQ(v, 1u);
    dev->GetRenderState(RS_ZFUNC, &v);
    EXPECT_EQ(v, CMP_LESSEQUAL);
    dev->GetTextureStageState(0, TSS_MINFILTER, &v);
    EXPECT_EQ(v, TEXF_POINT);
    dev->GetTransform(TS_VIEW, &m);
    EXPECT_EQ(m.m[0][0], 1.0f);
    Light back;
    // The light is gone, not merely switched off: reading an index that was never set again after
    // the reset is refused.
    EXPECT_EQ(dev->GetLight(12, &back), ERR_INVALIDCALL);
    EXPECT_TRUE(State().enabledLights.empty());
    EXPECT_EQ(State().textures[1], nullptr);
    EXPECT_EQ(Refs(t), 1u);  // unbound
    EXPECT_EQ(State().vertexShader, 0u);
    EXPECT_EQ(dev->SetVertexShader(vs), OK);  // the handle survives
    Viewport vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 128u);
    EXPECT_EQ(vp.Height, 96u);
    Surface* bb = nullptr;
    dev->GetBackBuffer(0, BACKBUFFER_TYPE_MONO, &bb);
    SurfaceDesc d;
    bb->GetDesc(&d);
    EXPECT_EQ(d.Width, 128u);
    EXPECT_EQ(State().renderTarget, bb);
    bb->Release();
    t->Release();
}

// The scripted loss: lose after N presents, DEVICELOST for n calls of
// TestCooperativeLevel, then DEVICENOTRESET until a Reset.
TEST_F(Gfx8Loss, ScriptedLoss) {
    Profile p = gfx8_DefaultProfile();
    p.loseAfterPresents = 2;
    // Only calls of TestCooperativeLevel use these up. In the script a refused Reset comes before
    // the three calls and a refused Present between the second and third, and neither shortens the
    // wait.
    p.lostCalls = 3;
    gfx8_SetProfileRecord(p);
    Open();
    enum Step { PRESENT, TEST, RESET, DRAW_CLEAR };
    const struct {
        Step op;
        int32_t result;
    } script[] = {
        {TEST, OK},
        {PRESENT, OK},
        {PRESENT, OK},  // lost after this one
        {PRESENT, ERR_DEVICELOST},
        {DRAW_CLEAR, OK},  // accepted while lost, not carried out
        {RESET, ERR_DEVICELOST},
        {TEST, ERR_DEVICELOST},
        {TEST, ERR_DEVICELOST},
        {PRESENT, ERR_DEVICELOST},
        {TEST, ERR_DEVICELOST},
        {TEST, ERR_DEVICENOTRESET},
        {TEST, ERR_DEVICENOTRESET},
        {PRESENT, ERR_DEVICELOST},
        {RESET, OK},
        {TEST, OK},
        {PRESENT, OK},
        {PRESENT, OK},
        {PRESENT, OK},  // the script ran once
    };
    int step = 0;
    for (const auto& s : script) {
        int32_t r = OK;
        switch (s.op) {
            case PRESENT:
                r = Present();
                break;
            case TEST:
                r = dev->TestCooperativeLevel();
                break;
            case RESET:
                r = ResetTo(64, 48);
                break;
            case DRAW_CLEAR:
                r = dev->Clear(0, nullptr, CLEAR_TARGET, 0xFFFFFFFF, 0.0f, 0);
                // Reads the first pixel straight from the target's stored bits. Had the white
                // clear been carried out, it would be 0xFFFFFFFF.
                EXPECT_NE(*reinterpret_cast<uint32_t*>(CoreAccess::Bits(State().renderTarget)), 0xFFFFFFFFu);
                break;
        }
        EXPECT_EQ(r, s.result) << "step " << step;
        ++step;
    }
    // Refused calls are in the log too, with the result as their first argument; a reset adds the
    // new size after it.
    EXPECT_CALLS_IN_ORDER(rec.Log(),
                          {Op(Method::Present, {static_cast<uint32_t>(ERR_DEVICELOST)}),
                           Op(Method::TestCooperativeLevel, {static_cast<uint32_t>(ERR_DEVICENOTRESET)}),
                           Op(Method::Reset, {OK, 64, 48})});
}

TEST_F(Gfx8Loss, LossArmedOnALiveDeviceWithNoLostCalls) {
    Open();
    // Lost after one present, with no waiting calls: the first TestCooperativeLevel skips
    // ERR_DEVICELOST and already asks for the reset.
    gfx8_ScriptDeviceLoss(dev, 1, 0);
    EXPECT_EQ(Present(), OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), ERR_DEVICENOTRESET);
    EXPECT_EQ(ResetTo(64, 48), OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), OK);
}

TEST_F(Gfx8Loss, ResetChecksItsParameters) {
    Open();
    PresentParameters pp = gfx8test::WindowedParams();
    // A depth format the device refuses has the same effect as a live resource: the reset fails
    // and the device stays unusable until a valid one.
    pp.AutoDepthStencilFormat = FMT_D15S1;
    EXPECT_EQ(dev->Reset(&pp), ERR_INVALIDCALL);
    EXPECT_EQ(dev->TestCooperativeLevel(), ERR_DEVICENOTRESET);
    EXPECT_EQ(dev->Reset(nullptr), ERR_INVALIDCALL);
    pp = gfx8test::WindowedParams();
    pp.EnableAutoDepthStencil = 0;
    ASSERT_EQ(dev->Reset(&pp), OK);
    // Starts at 1 so that the 0 expected below has to be written by GetRenderState.
    uint32_t z = 1;
    dev->GetRenderState(RS_ZENABLE, &z);
    EXPECT_EQ(z, 0u);  // no depth buffer, no depth test
    Surface* ds = nullptr;
    EXPECT_EQ(dev->GetDepthStencilSurface(&ds), ERR_NOTFOUND);
}

}  // namespace

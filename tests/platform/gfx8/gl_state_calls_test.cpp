// The executor's count of the GL state calls its draws send: a draw sends
// only what differs from the state the one before left, one count per GL
// call of the kind it changes, and what a clear or a present sends for
// itself is not a draw's.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "testkit/gfx8test.h"

using namespace gfx8;
using gfx8::gl::GlStateCalls;
using gfx8test::Scene;

namespace {

constexpr uint32_t kSide = 16;

// What was sent between two readings, kind by kind, against what should.
::testing::AssertionResult Sent(const GlStateCalls& before, const GlStateCalls& after,
                                const GlStateCalls& want) {
    const GlStateCalls d = after - before;
    const uint64_t got[] = {d.program, d.uniforms, d.textures, d.samplers, d.blend,
                            d.depth,   d.stencil,  d.raster,   d.bindings};
    const uint64_t wanted[] = {want.program, want.uniforms, want.textures, want.samplers, want.blend,
                               want.depth,   want.stencil,  want.raster,   want.bindings};
    static const char* kNames[] = {"program", "uniforms", "textures", "samplers", "blend",
                                   "depth",   "stencil",  "raster",   "bindings"};
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    bool same = true;
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (got[i] == wanted[i]) continue;
        same = false;
        r << kNames[i] << ": " << got[i] << " sent, " << wanted[i] << " wanted; ";
    }
    return same ? ::testing::AssertionSuccess() : r;
}

// A scene that has drawn with both textures and both colour operations,
// ending on texture a, stage 0 MODULATE(TEXTURE, TFACTOR) and alpha
// blending: whatever a change switches to was used once, so no first use
// makes a program or a texture.
struct Drawn {
    Drawn() {
        if (!s.Ok()) return;
        a = s.MakeTexture(4, 4, FMT_A8R8G8B8, std::vector<uint32_t>(16, 0xFF806040));
        b = s.MakeTexture(4, 4, FMT_A8R8G8B8, std::vector<uint32_t>(16, 0x80204080));
        s.dev->SetRenderState(RS_LIGHTING, 0);
        s.dev->SetRenderState(RS_CULLMODE, CULL_NONE);
        s.dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
        s.dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        s.dev->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        s.dev->SetRenderState(RS_TEXTUREFACTOR, 0xFF808080);
        s.Clear(0xFF000000);
        Stage(TOP_ADD);
        s.dev->SetTexture(0, b);
        Draw();
        Stage(TOP_MODULATE);
        s.dev->SetTexture(0, a);
        Draw();
    }
    ~Drawn() {
        if (s.dev) s.dev->SetTexture(0, nullptr);
        if (a) a->Release();
        if (b) b->Release();
    }
    void Stage(uint32_t colorOp) {
        s.Stage(0, colorOp, TA_TEXTURE, TA_TFACTOR, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT);
    }
    void Draw() { s.Quad(2, 2, 12, 12, 0xFFFFFFFF); }
    bool Ok() const { return s.Ok() && a && b; }

    Scene s{kSide, kSide};
    Texture* a = nullptr;
    Texture* b = nullptr;
};

struct Change {
    const char* name;
    void (*apply)(Drawn&);
    GlStateCalls sent;  // by the draw after it
};

const Change kChanges[] = {
    {"nothing", [](Drawn&) {}, {}},
    {"the texture of stage 0", [](Drawn& d) { d.s.dev->SetTexture(0, d.b); }, {.textures = 1}},
    // Back to a program used before, whose uniforms are as it left them.
    {"the colour operation", [](Drawn& d) { d.Stage(TOP_ADD); }, {.program = 1}},
    {"the texture factor",
     [](Drawn& d) { d.s.dev->SetRenderState(RS_TEXTUREFACTOR, 0xFF404040); },
     {.uniforms = 1}},
    {"the source blend", [](Drawn& d) { d.s.dev->SetRenderState(RS_SRCBLEND, BLEND_ONE); }, {.blend = 1}},
    {"blending off", [](Drawn& d) { d.s.dev->SetRenderState(RS_ALPHABLENDENABLE, 0); }, {.blend = 1}},
    {"depth writes off", [](Drawn& d) { d.s.dev->SetRenderState(RS_ZWRITEENABLE, 0); }, {.depth = 1}},
    // Culling on, and the front winding.
    {"clockwise culling", [](Drawn& d) { d.s.dev->SetRenderState(RS_CULLMODE, CULL_CW); }, {.raster = 2}},
    // glViewport, and the program's viewport uniform.
    {"the viewport",
     [](Drawn& d) {
         const Viewport vp{0, 0, kSide / 2, kSide / 2, 0.0f, 1.0f};
         d.s.dev->SetViewport(&vp);
     },
     {.uniforms = 1, .raster = 1}},
};

TEST(GlStateCalls, TheDrawAfterAChangeSendsOnlyWhatChanged) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        Drawn d;
        ASSERT_TRUE(d.Ok());
        c.apply(d);
        const GlStateCalls before = gfx8test::Gl()->StateCalls();
        d.Draw();
        EXPECT_TRUE(Sent(before, gfx8test::Gl()->StateCalls(), c.sent));
    }
}

TEST(GlStateCalls, WhatClearsAndPresentsSendIsNotCounted) {
    Drawn d;
    ASSERT_TRUE(d.Ok());
    d.s.dev->SetRenderState(RS_ZWRITEENABLE, 0);
    d.Draw();
    const GlStateCalls before = gfx8test::Gl()->StateCalls();
    // The clear turns depth writes on for itself; the present binds the
    // front framebuffer and sends the gamma table on a unit of its own.
    d.s.dev->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    ASSERT_EQ(d.s.dev->Present(nullptr, nullptr, nullptr, nullptr), OK);
    const GlStateCalls between = gfx8test::Gl()->StateCalls();
    EXPECT_TRUE(Sent(before, between, {}));
    // The draw after them sets back what it needs.
    d.Draw();
    EXPECT_TRUE(Sent(between, gfx8test::Gl()->StateCalls(), {.depth = 1, .bindings = 1}));
}

TEST(GlStateCalls, ANewFilterRespecifiesTheSamplerAlone) {
    Drawn d;
    ASSERT_TRUE(d.Ok());
    d.s.dev->SetTextureStageState(0, TSS_MAGFILTER, TEXF_LINEAR);
    const GlStateCalls before = gfx8test::Gl()->StateCalls();
    d.Draw();
    const GlStateCalls sent = gfx8test::Gl()->StateCalls() - before;
    // Eight parameters, and the anisotropy where GL has it.
    EXPECT_GE(sent.samplers, 8u);
    EXPECT_LE(sent.samplers, 9u);
    EXPECT_EQ(sent.Total(), sent.samplers);
}

}  // namespace

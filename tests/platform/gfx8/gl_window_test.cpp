// The windowed context provider: a device on the window layer's window
// shows, after Present, the pixels the headless device puts into its front
// texture, by each of Present's ways (through the ramp, copied under the
// identity ramp, filled for a frame of one colour). In CI the window lives
// on SDL's offscreen driver; run under Xvfb with SDL_VIDEODRIVER=x11 the
// window's front buffer is read through the X server, a screenshot of what
// a screen would show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx8/gl/gl_context.h"
#include "platform/gfx8/gl/gl_executor.h"
#include "platform/window/plat_window.h"
#include "testkit/gfx8test.h"

using namespace gfx8;
using gfx8test::Image;

namespace {

constexpr uint32_t kSide = 32;

enum class Way { Mapped, Copied, Filled };

struct WindowCase {
    const char* name;
    Way way;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

const WindowCase kWays[] = {
    {"ThroughTheRamp", Way::Mapped}, {"Copied", Way::Copied}, {"Filled", Way::Filled}};

uint64_t Count(const gl::PresentStats& s, Way way) {
    return way == Way::Mapped ? s.mapped : way == Way::Copied ? s.copied : s.filled;
}

// A frame of flat quads and a filtered texture, with a gamma ramp of its
// own unless the copy is tested; or only the clear.
void DrawReference(Device* dev, Way way) {
    Texture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), OK);
    LockedRect lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), OK);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t v = 0xFF000000u | (x * 80) << 16 | (y * 80) << 8 | ((x ^ y) & 1) * 255;
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &v, 4);
        }
    t->UnlockRect(0);
    GammaRamp ramp{};
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = static_cast<uint16_t>(i * 257);
        ramp.green[i] = static_cast<uint16_t>(way == Way::Copied ? i * 257 : 65535 - i * 200);
        ramp.blue[i] = static_cast<uint16_t>(way == Way::Copied ? i * 257 : i * i);
    }
    dev->SetGammaRamp(0, &ramp);
    dev->SetRenderState(RS_LIGHTING, 0);
    dev->Clear(0, nullptr, CLEAR_TARGET, 0xFF204060, 1, 0);
    if (way == Way::Filled) {
        t->Release();
        return;
    }
    dev->SetVertexShader(gfx8test::kTLFvf);
    dev->BeginScene();
    auto quad = [&](float x0, float y0, float x1, float y1, uint32_t c) {
        const gfx8test::TLVertex v[4] = {{x0, y0, 0, 1, c, 0, 0, 0, 0, 0},
                                         {x1, y0, 0, 1, c, 0, 1, 0, 1, 0},
                                         {x0, y1, 0, 1, c, 0, 0, 1, 0, 1},
                                         {x1, y1, 0, 1, c, 0, 1, 1, 1, 1}};
        dev->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof v[0]);
    };
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    quad(2, 2, 10, 30, 0xFFFF0000);
    quad(12, 2, 20, 10, 0xFF00FF80);
    dev->SetTexture(0, t);
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    dev->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    dev->SetTextureStageState(0, TSS_MAGFILTER, TEXF_LINEAR);
    quad(12, 12, 30, 30, 0xFFFFFFC0);
    dev->EndScene();
    dev->SetTexture(0, nullptr);
    t->Release();
}

PlatResult WindowProc(PlatWindow* w, uint32_t m, PlatWParam wp, PlatLParam lp) {
    return plat_DefWindowProc(w, m, wp, lp);
}

class GlWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(GlWindow, ShowsWhatTheHeadlessDeviceShows) {
    const Way way = GetParam().way;
    Image headless;
    {
        gfx8test::Scene s(kSide, kSide);
        ASSERT_TRUE(s.Ok());
        DrawReference(s.dev, way);
        ASSERT_EQ(s.dev->Present(nullptr, nullptr, nullptr, nullptr), OK);
        ASSERT_TRUE(gfx8test::Gl()->ReadFront(s.dev, &headless.argb, &headless.width, &headless.height));
    }
    gfx8test::ReleaseGl();
    ASSERT_EQ(plat_Init(), 0);
    const PlatWindowDesc desc{"gfx8 window",           0, 0,         static_cast<int>(kSide),
                              static_cast<int>(kSide), 0, WindowProc};
    PlatWindow* window = plat_CreateWindowGL(desc);
    ASSERT_NE(window, nullptr);
    std::string error;
    std::unique_ptr<gl::Sdl2Window> context = gl::Sdl2Window::Create(window, &error);
    ASSERT_NE(context, nullptr) << error;
    Image shown;
    {
        gl::GlExecutor exec(context.get());
        gfx8_SetExecutor(&exec);
        Root* root = gfx8_Create(SDK_VERSION);
        ASSERT_NE(root, nullptr);
        PresentParameters pp{};
        pp.BackBufferFormat = FMT_X8R8G8B8;  // its size comes from the window
        pp.SwapEffect = SWAPEFFECT_COPY;
        pp.hDeviceWindow = window;
        pp.Windowed = 1;
        Device* dev = nullptr;
        ASSERT_EQ(root->CreateDevice(0, DEVTYPE_HAL, window, CREATE_MIXED_VERTEXPROCESSING, &pp, &dev), OK);
        EXPECT_EQ(pp.BackBufferWidth, kSide);
        EXPECT_EQ(pp.BackBufferHeight, kSide);
        // A real window shows its frames once it is mapped: pump, and show
        // the frame a few times.
        PlatMsg msg;
        for (int i = 0; i < 5; ++i) {
            DrawReference(dev, way);
            EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), OK);
            while (plat_PeekMessage(&msg, 0, 0, 1)) {
            }
        }
        EXPECT_EQ(Count(exec.Presents(), way), 5u);
        // Through the X server where there is one, else the window's buffer.
        const bool screen = context->ReadScreen(&shown.argb, &shown.width, &shown.height);
        if (!screen) {
            EXPECT_TRUE(exec.ReadWindow(&shown.argb, &shown.width, &shown.height, true));
        }
        if (std::getenv("GFX8_EXPECT_SCREEN")) {
            EXPECT_TRUE(screen) << "no screenshot from the X server";
        }
        dev->Release();
        root->Release();
        gfx8_SetExecutor(nullptr);
    }
    context.reset();
    plat_DestroyWindow(window);
    plat_Quit();
    gfx8test::MakeGlCurrent();
    ASSERT_EQ(shown.width, headless.width);
    ASSERT_EQ(shown.height, headless.height);
    size_t differ = 0;
    for (size_t i = 0; i < shown.argb.size(); ++i)
        if (gfx8test::ChannelDiff(shown.argb[i], headless.argb[i], false) != 0) ++differ;
    EXPECT_EQ(differ, 0u) << "of " << shown.argb.size() << " pixels";
    if (differ) {
        gfx8test::WriteArtifacts(shown, &headless, "GlWindow_shown");
        gfx8test::WriteArtifacts(headless, nullptr, "GlWindow_headless");
    }
    // The picture itself: the red quad, through a ramp that keeps red and
    // turns green 0 into full green unless it is the identity; where only
    // the clear was made, its colour through that ramp.
    const uint32_t shows = way == Way::Mapped ? 0xFFFFFF00 : way == Way::Copied ? 0xFFFF0000 : 0xFF20CD24;
    EXPECT_PIXEL(shown, 5, 20, shows, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, GlWindow, testing::ValuesIn(kWays),
                         [](const testing::TestParamInfo<WindowCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace

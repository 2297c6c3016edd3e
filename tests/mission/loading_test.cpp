// The loading screen on the null executor behind the recorder, on a clock
// of the test's own: the busy bar's cells and pulse, the redraws a step and
// the 300 ms allow, the progress digits, the pictures chosen and the reload
// picture's two frames.
#include "mission/loading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gfx/glib2/gimage.h"
#include "gfx/image.h"
#include "hud/canvas.h"
#include "image_layer.h"
#include "mission/mission.h"
#include "platform/gfx8/core/core.h"
#include "runtime/sys_clock.h"
#include "session/session.h"

using namespace gfx8::rec;
using imgtest::Source;

namespace {

uint32_t s_now = 100000;
const SysClock kClock{[] { return s_now; }, [](uint32_t) {}};

// A PCX of one colour, as the image writer makes it.
std::vector<uint8_t> PcxOf(int16_t width, int16_t height, uint32_t colour) {
    ImageDesc d;
    img_InitImage(&d);
    img_CreateBlank(&d, width, height);
    for (int32_t i = 0; i < d.pixelCount; ++i) static_cast<uint32_t*>(d.pixels)[i] = colour;
    EXPECT_EQ(img_SavePcx(&d, "made.pcx"), kImgOk);
    img_FreeImage(&d);
    std::ifstream in("made.pcx", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Loading : public imgtest::ImageLayerTest {
protected:
    void SetUp() override {
        ImageLayerTest::SetUp();
        before = sys_SetClock(&kClock);
        s_now = 100000;
        canvas_Main.width = 1024;
        canvas_Main.height = 768;
        loading_Reset();
        loadscreen_BarOn = 0;
        mission_Name[0] = '\0';
        mp_IsMultiplayer = 0;
        rec.ClearLog();
    }
    void TearDown() override {
        loading_End();
        loading_Reset();
        loadscreen_BarOn = 0;
        mission_Name[0] = '\0';
        mp_IsMultiplayer = 0;
        canvas_Main = Canvas{};
        sys_SetClock(before);
        ImageLayerTest::TearDown();
    }
    size_t Count(gfx8::Method m, uint32_t type = ~0u) const {
        size_t n = 0;
        for (const Entry& e : Calls())
            if (e.method == m && (type == ~0u || e.args[0] == type)) ++n;
        return n;
    }
    size_t Frames() const { return Count(gfx8::Method::Present); }
    // The vertices of each indexed 2D draw, in order.
    std::vector<std::vector<TLVertex>> IndexedDraws() const {
        std::vector<std::vector<TLVertex>> draws;
        uint32_t base = 0;
        for (const Entry& e : Calls()) {
            if (e.method == gfx8::Method::SetIndices) base = e.args[1];
            if (e.method != gfx8::Method::DrawIndexedPrimitive) continue;
            std::vector<TLVertex> v(e.args[2]);
            std::memcpy(v.data(), gfx8::CoreAccess::Bits(ghw_Module.vb.buffer) + base * sizeof(TLVertex),
                        v.size() * sizeof(TLVertex));
            draws.push_back(v);
        }
        return draws;
    }
    const SysClock* before = nullptr;
};

TEST_F(Loading, TheBarsPulseMovesACellAnAnimationStep) {
    // 16 cells of 10 pixels over a bar 162 wide.
    for (const int32_t animation : {0, 1, 17}) {
        SCOPED_TRACE(animation);
        rec.ClearLog();
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        loading_DrawBar(0.0f, 0.0f, 162.0f, 12.0f, animation);
        Ghw::EndScene();
        const auto draws = IndexedDraws();
        ASSERT_EQ(draws.size(), 17u);
        ASSERT_EQ(draws[0].size(), 4u);
        EXPECT_EQ(draws[0][0].diffuse, 0xFF000000u);
        EXPECT_EQ(draws[0][3].x, 162.0f);
        const int32_t bright = 4 + animation % 16;
        for (int32_t i = 0; i < 16; ++i) {
            const std::vector<TLVertex>& v = draws[1 + i];
            ASSERT_EQ(v.size(), 8u);
            const float left = 1.0f + 10.0f * static_cast<float>(i);
            EXPECT_FLOAT_EQ(v[0].x, left + 0.5f) << i;  // 0.05 c
            EXPECT_FLOAT_EQ(v[3].y, 11.0f - 0.5f) << i;
            EXPECT_FLOAT_EQ(v[4].x, left + 1.25f) << i;  // 0.125 c
            if (i == bright) {
                EXPECT_EQ(v[4].diffuse, 0xFF0050F0u) << i;
                EXPECT_EQ(v[0].diffuse, 0x7F002878u) << i;
            } else {
                EXPECT_NE(v[4].diffuse, 0xFF0050F0u) << i;
            }
        }
    }
}

TEST_F(Loading, RedrawsOnANewStepOrAfter300Ms) {
    loading_Begin();
    struct Case {
        uint32_t advance;
        int32_t step;
        size_t frames;  // drawn by this call
        int32_t animation;
    } cases[] = {
        {0, 0, 1, 1},     // the first call draws at once
        {100, 0, 0, 1},   // same step, too soon
        {100, 5, 1, 1},   // a new step, 200 ms on
        {99, 5, 0, 1},    // 299 ms after the pulse last moved
        {1, 5, 1, 2},     // 300 ms: the pulse moves on
        {0, 5, 0, 2},
    };
    for (const Case& c : cases) {
        s_now += c.advance;
        rec.ClearLog();
        loading_SetProgress(c.step);
        EXPECT_EQ(Frames(), c.frames) << s_now;
        EXPECT_EQ(loading_Screen.animation, c.animation) << s_now;
    }
    // The tick counter wraps: still 300 ms by the unsigned difference.
    s_now = 0xFFFFFF00u;
    loading_SetProgress(5);
    for (const auto& [advance, frames] : {std::pair{299u, size_t{0}}, std::pair{1u, size_t{1}}}) {
        s_now += advance;
        rec.ClearLog();
        loading_Tick();
        EXPECT_EQ(Frames(), frames) << s_now;
    }
    // Outside a load ticks draw nothing.
    loading_End();
    s_now += 1000;
    rec.ClearLog();
    loading_Tick();
    EXPECT_EQ(Frames(), 0u);
}

TEST_F(Loading, TheDigitsOfTheStep) {
    loadscreen_BarOn = 1;
    loading_Begin();
    struct Case {
        int32_t step;
        size_t lines;
    } cases[] = {
        {5, 6 + 5},       // "05": the tens digit always shows
        {100, 2 + 6 + 6},
        {88, 7 + 7},
        {42, 4 + 5},
    };
    for (const Case& c : cases) {
        rec.ClearLog();
        loading_SetProgress(c.step);
        EXPECT_EQ(Count(gfx8::Method::DrawPrimitive, gfx8::PT_LINELIST), c.lines) << c.step;
    }
    loadscreen_BarOn = 0;
    rec.ClearLog();
    loading_SetProgress(6);
    EXPECT_EQ(Count(gfx8::Method::DrawPrimitive, gfx8::PT_LINELIST), 0u);
}

TEST_F(Loading, PicturesOfTheMissionOrTheDefault) {
    Place(Source::Loose, {{"loadscrn.pcx", PcxOf(8, 4, 0xFF808080)}, {"m01.pcx", PcxOf(4, 2, 0xFF204060)}});
    struct Case {
        const char* mission;
        int32_t multiplayer;
        int32_t own;
        int32_t width;
    } cases[] = {
        {"m01.bms", 0, 1, 4},
        {"m02.bms", 0, 0, 8},
        {"m01.bms", 1, 0, 8},
        {"", 0, 0, 8},
    };
    for (const Case& c : cases) {
        std::snprintf(mission_Name, sizeof mission_Name, "%s", c.mission);
        mp_IsMultiplayer = c.multiplayer;
        loading_LoadPicture();
        ASSERT_NE(loadscreen_Image, nullptr) << c.mission;
        EXPECT_EQ(loading_Screen.ownPicture, c.own) << c.mission;
        EXPECT_EQ(loadscreen_Image->width, c.width) << c.mission;
    }
    loading_ReleasePicture();
    EXPECT_EQ(loadscreen_Image, nullptr);
}

TEST_F(Loading, WithoutAPictureAddLineDrawsNothingAndKeepsTheStep) {
    loading_Begin();
    loading_SetProgress(3);
    rec.ClearLog();
    loading_AddLine("Loading terrain", 0xFFFFFFFF, 9);
    EXPECT_EQ(Frames(), 0u);
    EXPECT_EQ(loading_Screen.step, 3);
    // No picture file at all: the screen shows the bar alone.
    loading_LoadPicture();
    EXPECT_EQ(loadscreen_Image, nullptr);
}

TEST_F(Loading, TheReloadPictureFillsBothBuffers) {
    loading_ShowReloadPicture();
    EXPECT_EQ(Frames(), 0u);  // no file: nothing
    Place(Source::Loose, "mnurelod.pcx", PcxOf(4, 4, 0xFFFFFFFF));
    rec.ClearLog();
    loading_ShowReloadPicture();
    EXPECT_EQ(Frames(), 2u);
    EXPECT_EQ(Count(gfx8::Method::Clear), 2u);
    EXPECT_EQ(Count(gfx8::Method::BeginScene), 2u);
}

}  // namespace

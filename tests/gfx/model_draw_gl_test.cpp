// Rigid models drawn through model_DrawSegmented on GL, on the software
// rasteriser: a model's reflection in its mirror plane lies where the
// plane puts it and fades with the distance from the plane, a projected
// light lands where its matrix puts it, the
// translucent parts of two models blend far to near whatever their order,
// and the game folder's sample crate shows at 640x480 as the game draws it.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gsys.h"
#include "gfx/model_apply.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_draw.h"
#include "gfx/model_manager.h"
#include "model_draw_gl_fixture.h"
#include "model_fixture.h"
#include "platform/gfx8/gl/gl_executor.h"
#include "platform/gfx8/gl/gl_host.h"
#include "testkit/gfx8test.h"
#include "testkit/heaps.h"
#include "testkit/tga.h"

namespace {

using modelgltest::Brightness;
using modelgltest::kSide;
using modelgltest::ModelDrawGl;


TEST_F(ModelDrawGl, AProjectedLightLandsWhereItsMatrixPutsIt) {
    // The projected picture: white in its left half, black in its right.
    gfx8test::Image spot;
    spot.width = spot.height = 8;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) spot.argb.push_back(x < 4 ? 0xFFFFFFFFu : 0xFF000000u);
    ASSERT_TRUE(gfx8test::tga_Write("spot.tga", spot));
    ModelHandle h = LoadSquare(
        "kind M\nvertices 4 colour=0xFF808080\ntexture 1 - second=spot.tga flags=0x8\nrmodel\nmaterial\n"
        "material textures=1 source=2,1\nsegment\ngroup material=0 count=12 span=3\nprojector material=1\n",
        3.0f);
    ASSERT_NE(h, nullptr);
    ModelRModel* rm = h->blocks.rmodels[0];
    ASSERT_NE(rm->projectors[0].texture, nullptr);
    const float dir[3] = {0.0f, 0.0f, 1.0f};
    std::memcpy(rm->projectors[0].bytes + kProjectorDirection, dir, sizeof dir);
    // The square's x from -3 to 3 (the whole screen) onto the picture's u
    // from 0 to 1: the left half lit; shifted by a quarter (the picture
    // repeats), the lit stripe is the middle half.
    const struct {
        float uOffset;
        uint32_t litX, darkX;
    } cases[] = {{0.5f, 20, 44}, {0.25f, 32, 8}, {0.25f, 32, 56}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uOffset);
        RenderMatrix m{};
        m.m[0][0] = 1.0f / 6.0f;
        m.m[1][1] = -1.0f / 6.0f;
        m.m[2][2] = 1.0f;
        m.m[3][0] = c.uOffset;
        m.m[3][1] = 0.5f;
        m.m[3][3] = 1.0f;
        std::memcpy(rm->projectors[0].bytes + kProjectorMatrix, &m, sizeof m);
        BeginFrame(0xFF000000);
        RenderMatrix input;
        math_MatTranslate(&input, 0.0f, 0.0f, 3.0f);
        model_DrawSegmented(rm, &input);
        const gfx8test::Image img = EndAndShoot();
        for (uint32_t y : {20u, 44u})
            EXPECT_GT(Brightness(img.At(c.litX, y)), Brightness(img.At(c.darkX, y)) + 150) << y;
    }
}

// A right triangle of side 1 (the square's corners (-,-), (+,-), (-,+), in
// both windings) with its mirror plane 0.25 below it, facing up: the
// triangle's corners at world (-0.5, 0.25), (0.5, 0.25), (-0.5, 1.25) at
// depth 2, where one unit spans 16 pixels, so it covers x 24 to 40 and
// y 12 to 28 with its right angle bottom left; the plane y = 0 is the
// screen's row 32; the reflection covers y 36 to 52 with its right angle
// top left. The plane's own polygon has no indices, so nothing covers the
// reflection. Reflected, the colour is the direct one darkened by the
// ramp at u = 1 - k d for a point d below the plane (k 0.5, or 0.125 for
// parts of the slow ramp), so the two ramps give one darkening at depths
// in the ratio 1 to 4.
TEST_F(ModelDrawGl, AMirrorPlaneShowsTheModelReflectedAndFadedWithTheDistanceFromThePlane) {
    // One triangle in each winding, then two degenerate ones: the fade
    // passes multiply what lies below, so a triangle drawn twice would
    // fade twice.
    static const uint16_t kTriangle[12] = {0, 1, 2, 0, 2, 1, 0, 0, 0, 0, 0, 0};
    gsys_CreateTextures();  // the reflection material
    // The part on the fast ramp, then on the slow one.
    const char* cases[] = {"0", "0x80000"};
    gfx8test::Image fades[2];
    for (const char* const& flags : cases) {
        SCOPED_TRACE(flags);
        const std::string text = std::string("kind M\nvertices 4 colour=0xFFE0E0E0\nrmodel\nmaterial source=1,1 flags=") +
                                 flags + "\nsegment\ngroup material=0 count=12 span=3\nspecial material=0 count=0\n";
        gpm_UnloadAll();
        ModelHandle h = LoadSquare(text, 0.5f, "mirror", kTriangle);
        ASSERT_NE(h, nullptr);
        ModelRModel* rm = h->blocks.rmodels[0];
        ASSERT_EQ(rm->specialCount, 1);
        uint8_t* s = rm->specials[0].bytes;
        gpm_WriteU32(s, 1);
        const float plane[6] = {0.0f, -0.75f, 0.0f, 0.0f, 1.0f, 0.0f};
        std::memcpy(s + 4, plane, sizeof plane);
        gpm_WriteU32(s + 60, 0);
        gpm_WriteU32(s + 64, 0);
        gpm_WriteU32(s + 68, 3);
        SceneLightRecord lights{};
        lights.sky[0] = lights.sky[1] = lights.sky[2] = 1.0f;
        lights.ground[0] = lights.ground[1] = lights.ground[2] = 1.0f;
        gsys_SetSceneLights(&lights);
        BeginFrame(0xFF000000);
        RenderMatrix input;
        math_MatTranslate(&input, 0.0f, 0.75f, 2.0f);
        model_DrawSegmented(rm, &input);
        gsys_FlushDeferred();
        const gfx8test::Image img = EndAndShoot();
        // Row by row, the drawn span against the triangle's and its
        // reflection's: the right edge grows downwards above the plane and
        // shrinks below it, the left edge stays at 24; rows far from
        // either are empty.
        for (int y = 0; y < static_cast<int>(kSide); ++y) {
            SCOPED_TRACE(y);
            int first = -1, last = -1;
            for (int x = 0; x < static_cast<int>(kSide); ++x) {
                if (Brightness(img.At(x, y)) <= 6) continue;
                if (first < 0) first = x;
                last = x;
            }
            const bool direct = y >= 13 && y <= 28, reflected = y >= 36 && y <= 51;
            const bool nearEdge = (y >= 11 && y <= 30) || (y >= 34 && y <= 53);
            if (!direct && !reflected) {
                if (!nearEdge) {
                    EXPECT_EQ(first, -1);
                }
                continue;
            }
            if ((y >= 11 && y <= 14) || (y >= 27 && y <= 30) || (y >= 34 && y <= 37) || (y >= 50 && y <= 53)) {
                if (first >= 0) {
                    EXPECT_NEAR(first, 24, 2);
                }
                continue;
            }
            EXPECT_NEAR(first, 24, 2);
            EXPECT_NEAR(last, direct ? 24 + (y - 13) : 39 - (y - 36), 2);
        }
        fades[&flags - cases] = img;
    }
    // Reflected, darker than direct, and the more so the farther below the
    // plane (the fast ramp).
    const auto ratio = [](const gfx8test::Image& img, uint32_t y) {
        return static_cast<double>(Brightness(img.At(24, y))) / Brightness(img.At(26, 26));
    };
    for (uint32_t y = 36; y < 51; ++y) {
        SCOPED_TRACE(y);
        EXPECT_LT(ratio(fades[0], y), 1.0);
        EXPECT_GT(ratio(fades[0], y), ratio(fades[0], y + 1) + 0.02);
        EXPECT_LT(ratio(fades[1], y), 1.0);
        EXPECT_GT(ratio(fades[1], y), ratio(fades[1], y + 1));
    }
    // The slow ramp rises a quarter as fast: 4.5 / 16 below the plane on
    // the fast one fades as 18 / 16 below it (between rows 49 and 50) on
    // the slow one.
    EXPECT_NEAR(ratio(fades[0], 36), (ratio(fades[1], 49) + ratio(fades[1], 50)) / 2, 0.02);
    // And the darkening is the ramp's grey at u = 1 - k d, filtered between
    // the 64 texels of 4 x column each (clamped at the last): the reflected
    // colour is the direct one times that grey, once (within about a third
    // of a row of the rasteriser's placement: 0.02).
    const auto grey = [](double u) {
        const double t = std::min(std::max(u * 64.0 - 0.5, 0.0), 63.0);
        return 4.0 * t / 255.0;
    };
    for (uint32_t y = 36; y <= 49; ++y) {
        SCOPED_TRACE(y);
        const double below = (y + 0.5 - 32.0) / 16.0;
        EXPECT_NEAR(ratio(fades[0], y), grey(1.0 - 0.5 * below), 0.02);
        EXPECT_NEAR(ratio(fades[1], y), grey(1.0 - 0.125 * below), 0.02);
    }
}

// A translucent square of one colour: blended at half its alpha, no depth
// written.
std::string TranslucentSquare(uint32_t colour) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "kind M\nvertices 4 colour=0x%08X\nrmodel\nmaterial source=1,1 blend=2\nsegment\n"
                  "group material=0 count=12 span=3 translucent\n",
                  colour);
    return text;
}

TEST_F(ModelDrawGl, TranslucentPartsOfTwoModelsBlendFarToNearWhateverTheirDrawOrder) {
    ModelHandle red = LoadSquare(TranslucentSquare(0xFFFF2020), 3.0f, "red");
    ModelHandle green = LoadSquare(TranslucentSquare(0xFF20FF20), 3.0f, "green");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);
    for (ModelHandle h : {red, green}) {
        uint8_t* m = h->blocks.rmodels[0]->materials[0].bytes;
        m[kMatAlpha] = 128;
    }
    gpm_ReloadTextures();
    SceneLightRecord lights{};
    lights.sky[0] = lights.sky[1] = lights.sky[2] = 1.0f;
    lights.ground[0] = lights.ground[1] = lights.ground[2] = 1.0f;
    gsys_SetSceneLights(&lights);
    RenderMatrix nearBy, farAway;
    math_MatTranslate(&nearBy, 0.0f, 0.0f, 3.0f);
    math_MatTranslate(&farAway, 0.0f, 0.0f, 6.0f);
    // The red square near, the green one far, in three ways: queued near
    // first and flushed; drawn at once far first; drawn at once near first.
    auto frame = [&](bool queued, bool nearFirst) {
        BeginFrame(0xFF000000);
        if (!queued) gsys_PushState()->drawImmediately = 1;
        RenderMatrix a = nearFirst ? nearBy : farAway, b = nearFirst ? farAway : nearBy;
        model_DrawSegmented((nearFirst ? red : green)->blocks.rmodels[0], &a);
        model_DrawSegmented((nearFirst ? green : red)->blocks.rmodels[0], &b);
        if (!queued) gsys_PopState();
        gsys_FlushDeferred();
        return EndAndShoot();
    };
    const gfx8test::Image flushed = frame(true, true);
    const gfx8test::Image farFirst = frame(false, false);
    const gfx8test::Image nearFirst = frame(false, true);
    const uint32_t centre = flushed.At(kSide / 2, kSide / 2);
    EXPECT_PIXEL(farFirst, kSide / 2, kSide / 2, centre, 1);
    EXPECT_GT(gfx8test::ChannelDiff(nearFirst.At(kSide / 2, kSide / 2), centre), 20);
    // Red over green: more red than green where both are.
    EXPECT_GT(centre >> 16 & 0xFF, centre >> 8 & 0xFF);
}

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kClear = 0xFF2040A0;

// The device at the game's 640x480.
class SampleModelGl : public ModelDrawGl {
protected:
    SampleModelGl() {
        width = kWidth;
        height = kHeight;
    }
    // The game folder's crate loaded by name and drawn as the game draws
    // it (the frame the tests below look at), then read back.
    gfx8test::Image ShootCrate() {
        const std::filesystem::path game = KESTREL_SAMPLE_GAME_DIR;
        std::filesystem::copy_file(game / "CRATE.3DI", "CRATE.3DI",
                                   std::filesystem::copy_options::overwrite_existing);
        ModelHandle crate = gpm_LoadModel("crate", nullptr);
        EXPECT_NE(crate, nullptr);
        if (crate == nullptr) return {};
        gpm_ReloadTextures();
        EXPECT_EQ(gpm_BuildVertexBuffers(), 0);
        const ModelRModel* rm = crate->blocks.rmodels[0];
        EXPECT_NE(rm, nullptr);
        if (rm == nullptr) return {};
        EXPECT_EQ(rm->segmentCount, 2);

        SceneLightRecord lights{};
        lights.sky[0] = lights.sky[1] = lights.sky[2] = 1.0f;
        lights.ground[0] = lights.ground[1] = lights.ground[2] = 1.0f;
        lights.hemisphere = 1.0f;
        gsys_SetSceneLights(&lights);
        BeginFrame(kClear);
        RenderMatrix inputs[2];
        for (RenderMatrix& m : inputs) math_MatTranslate(&m, 0.0f, -1.0f, 5.0f);
        model_DrawSegmented(rm, inputs);
        gsys_FlushDeferred();
        return EndAndShoot();
    }
};

// The crate (two units on a side, standing on y = 0) moved down one unit
// and five along the view: its front face, the square from (-1, -1, 4) to
// (1, 1, 4), is all of it the camera at the origin sees. With the 90 degree
// horizontal field of view one unit at depth 4 spans 80 pixels, so the face
// covers x 240 to 400 and y 160 to 320. Its texture is the model manager's
// checkerboard (the folder has no crate.tga): squares of 4 texels, 16 to a
// face, 10 pixels each on screen, the face's top-left square the darker.
TEST_F(SampleModelGl, TheSampleCrateShowsWhereTheCameraPutsItWithItsTexture) {
    const gfx8test::Image shot = ShootCrate();
    ASSERT_EQ(shot.argb.size(), size_t{kWidth} * kHeight);

    // The silhouette within 2 pixels: the clear colour 3 pixels outside
    // each edge, the crate 3 pixels inside, all along the edges.
    const auto isClear = [&](uint32_t x, uint32_t y) {
        return gfx8test::ChannelDiff(shot.At(x, y), kClear, false) <= 2;
    };
    for (uint32_t t = 170; t <= 310; t += 10) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(isClear(237, t));
        EXPECT_FALSE(isClear(243, t));
        EXPECT_FALSE(isClear(397, t));
        EXPECT_TRUE(isClear(403, t));
        const uint32_t x = t + 70;  // 240 .. 380
        EXPECT_TRUE(isClear(x, 157));
        EXPECT_FALSE(isClear(x, 163));
        EXPECT_FALSE(isClear(x, 317));
        EXPECT_TRUE(isClear(x, 323));
    }
    EXPECT_TRUE(isClear(10, 10));
    EXPECT_TRUE(isClear(kWidth - 10, kHeight - 10));
    // Inside, the checkerboard's two greys as lit: the centre of each
    // square along the top row and the left column alternates between a
    // darker and a lighter level, the same for every square of a kind.
    const uint32_t dark = shot.At(245, 165), light = shot.At(255, 165);
    EXPECT_GT(Brightness(light), Brightness(dark) + 30);
    for (uint32_t s = 0; s < 16; ++s) {
        SCOPED_TRACE(s);
        const uint32_t want = s % 2 ? light : dark;
        EXPECT_LE(gfx8test::ChannelDiff(shot.At(245 + 10 * s, 165), want, false), 3);
        EXPECT_LE(gfx8test::ChannelDiff(shot.At(245, 165 + 10 * s), want, false), 3);
    }
    // The greys are the texture's 0x30 and 0x50 under one light: in that
    // ratio, within rounding.
    const double ratio = static_cast<double>(Brightness(light)) / Brightness(dark);
    EXPECT_NEAR(ratio, 80.0 / 48.0, 0.12);
}

// The same frame on a device made on a window for OpenGL, as the game
// makes it: what the window shows after Present, and its snapshot, are the
// headless device's snapshot. In CI the window lives on SDL's offscreen
// driver; the gfx-smoke run puts it on Xvfb's screen.
TEST_F(SampleModelGl, TheSampleCrateInAWindowShowsTheHeadlessFrame) {
    const gfx8test::Image headless = ShootCrate();
    ASSERT_EQ(headless.argb.size(), size_t{kWidth} * kHeight);
    gpm_UnloadAll();
    Ghw::Shutdown();
    Ghw::ReleaseD3D();
    plat_DestroyWindow(window);  // the window layer has one window at a time

    const PlatWindowDesc desc{"crate", 0, 0, static_cast<int>(kWidth), static_cast<int>(kHeight), 0,
                              ghwtest::test_WindowProc};
    PlatWindow* glWindow = plat_CreateWindowGL(desc);
    ASSERT_NE(glWindow, nullptr);
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    ASSERT_EQ(Ghw::CreateDevice(nullptr, glWindow, 0, kWidth, kHeight, 1, 1, 32, 0), kGhwOk);
    EXPECT_EQ(gfx8::gl::gl_HostMode(), gfx8::gl::HostMode::Window);
    gsys_ResetScene(1000);
    gpm_Init(0);
    const gfx8test::Image snapshot = ShootCrate();
    gfx8test::Image shown;
    const gfx8test::Image* const both[] = {&snapshot, &shown};
    // A window shows its frames once it is mapped: show the frame a few
    // times, pumping between.
    PlatMsg msg;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Ghw::Present(), kGhwOk);
        while (plat_PeekMessage(&msg, 0, 0, 1)) {
        }
    }
    gfx8::gl::GlExecutor* exec = gfx8::gl::gl_HostExecutor();
    ASSERT_NE(exec, nullptr);
    // Through the X server where there is one, else the window's buffer.
    const bool screen = gfx8::gl::gl_HostReadScreen(&shown.argb, &shown.width, &shown.height);
    if (!screen) {
        EXPECT_TRUE(exec->ReadWindow(&shown.argb, &shown.width, &shown.height, true));
    }
    if (std::getenv("GFX8_EXPECT_SCREEN")) {
        EXPECT_TRUE(screen) << "no screenshot from the X server";
    }
    for (uint32_t& p : shown.argb) p |= 0xFF000000u;
    gpm_UnloadAll();
    Ghw::Shutdown();
    Ghw::ReleaseD3D();
    plat_DestroyWindow(glWindow);

    for (const gfx8test::Image* img : both) {
        ASSERT_EQ(img->width, kWidth);
        ASSERT_EQ(img->height, kHeight);
        size_t differ = 0;
        for (size_t i = 0; i < img->argb.size(); ++i)
            if (gfx8test::ChannelDiff(img->argb[i], headless.argb[i], false) != 0) ++differ;
        EXPECT_EQ(differ, 0u) << (img == &shown ? "shown" : "snapshot") << ", of " << img->argb.size();
        if (differ) gfx8test::WriteArtifacts(*img, &headless, img == &shown ? "Crate_shown" : "Crate_snapshot");
    }
}


}  // namespace

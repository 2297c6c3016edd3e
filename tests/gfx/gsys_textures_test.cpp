// The generated textures, the shared materials and the environment cubes,
// on the null executor.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cube_faces.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gsys_fixture.h"

namespace {

using gsystest::GsysTest;

// The pixels come back as one row after another without gaps, so pixel (x, y) is at y * width + x.
// The checks are EXPECT because a function that returns a value cannot use ASSERT.
std::vector<uint32_t> Level0(GTexture* t) {
    int32_t w = 0, h = 0;
    EXPECT_EQ(GTexture::GetSize(t, &w, &h), kGhwOk);
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    EXPECT_EQ(GTexture::ReadPixels(t, p.data(), 0), kGhwOk);
    return p;
}

uint32_t Centre(GEnvCube* cube, uint32_t face) {
    const std::vector<uint32_t> f = ghwtest::cube_ReadFace(cube, face);
    // For a size of 64 this is index 32 * 64 + 32 = 2080. An empty read gives a marker colour
    // instead of an access past the end.
    return f.empty() ? 0xDEADBEEF : f[(cube->size / 2) * cube->size + cube->size / 2];
}

bool Black(GEnvCube* cube) {
    for (uint32_t face = 0; face < 6; ++face) {
        const std::vector<uint32_t> f = ghwtest::cube_ReadFace(cube, face);
        // Black means 0 in all four channels. The count must equal the full face, so a face that
        // could not be read does not pass as black.
        if (std::count(f.begin(), f.end(), 0u) != cube->size * cube->size) return false;
    }
    return true;
}

TEST_F(GsysTest, TheGeneratedTexturesHoldTheirRampsClipAndSpecularPowers) {
    Open();
    gsys_CreateTextures();
    const GsysObjects& o = gsys_Objects;
    // The pointers must be the ones the texture cache holds under these names; later creations
    // find the textures through it.
    ASSERT_EQ(o.reflectRamp, GTexture::FindByName("ReflectRamp"));
    ASSERT_EQ(o.clipTexture, GTexture::FindByName("GSysClip"));
    ASSERT_EQ(o.phong, GTexture::FindByName("gsys_phong"));
    const std::vector<uint32_t> ramp = Level0(o.reflectRamp);
    ASSERT_EQ(ramp.size(), 64u * 8u);
    for (int y = 0; y < 8; ++y) {
        // Each row runs from opaque black to 0xFC, which is 252 a channel, so the ramp ends just
        // short of white.
        EXPECT_EQ(ramp[y * 64 + 0], 0xFF000000u);
        EXPECT_EQ(ramp[y * 64 + 63], 0xFFFCFCFCu);
    }
    const std::vector<uint32_t> clip = Level0(o.clipTexture);
    for (int y = 0; y < 4; ++y) {
        // Both columns are white and differ in alpha alone, which jumps from 0 to 255 between
        // columns 1 and 2.
        EXPECT_EQ(clip[y * 4 + 1], 0x00FFFFFFu);
        EXPECT_EQ(clip[y * 4 + 2], 0xFFFFFFFFu);
    }
    // Asks that these four bits are set and leaves the other flags open.
    EXPECT_EQ(o.clipTexture->flags & 0x140003, 0x140003u);
    const std::vector<uint32_t> phong = Level0(o.phong);
    ASSERT_EQ(phong.size(), 256u * 256u);
    // The index is row * 256 + column. Alpha follows the column and colour the row: the last row
    // is white and the first black.
    EXPECT_EQ(phong[255 * 256 + 0], 0x00FFFFFFu);
    EXPECT_EQ(phong[0 * 256 + 255], 0xFF000000u);
    // At row 128, column 77, alpha is 77, red has fallen to 16, and green and blue are already 0,
    // so the channels fall off at different rates.
    EXPECT_EQ(phong[128 * 256 + 77], 77u << 24 | 16u << 16);
}

TEST_F(GsysTest, TheSharedMaterialsAreMadeAnewAndTheOldOnesReleased) {
    Open();
    gsys_CreateTextures();
    // Copies the pointers, not the objects. After the second creation the old materials are
    // released, so from then on these pointers may be compared but not followed.
    const GsysObjects first = gsys_Objects;
    EXPECT_EQ(first.reflection->texture0, first.reflectRamp);
    // Looks at the low 14 bits of the flags and ignores those above.
    EXPECT_EQ(first.reflection->flags & 0x3FFF, 0x606u);
    for (GMaterial* m : first.clip) {
        EXPECT_EQ(m->texture0, first.clipTexture);
        EXPECT_EQ(m->texture1, first.clipTexture);
    }
    EXPECT_EQ(first.clip[0]->mode, 7);
    EXPECT_EQ(first.clip[1]->mode, 2);
    EXPECT_EQ(first.environment[3]->texture0, nullptr);
    // Counts by object kind. Unchanged counts after the second creation mean that as many objects
    // were released as were made.
    const uint32_t materials = GObject::LiveCount(2), textures = GObject::LiveCount(1);
    gsys_CreateTextures();
    EXPECT_EQ(GObject::LiveCount(2), materials);
    EXPECT_EQ(GObject::LiveCount(1), textures);
    EXPECT_EQ(gsys_Objects.phong, first.phong);  // the same texture by name
    EXPECT_TRUE(GMaterial::IsLive(gsys_Objects.clip[2]));
}

TEST_F(GsysTest, TheCubesAreFilledWhenTheDeviceCanAndRefilledAfterAReset) {
    Open();
    gsys_ResetScene(1024);
    gsys_CreateEnvCubes();
    GsysObjects& o = gsys_Objects;
    ASSERT_NE(o.sceneCube, nullptr);
    ASSERT_NE(o.skyCube, nullptr);
    ASSERT_NE(o.normalCube, nullptr);
    EXPECT_EQ(o.sceneCube->size, 256);
    EXPECT_EQ(o.skyCube->size, 64);
    EXPECT_EQ(o.normalCube->size, 64);
    // The direction (0, 0, 1) packed into colour, with 0x80 for zero and 0xFF for one.
    EXPECT_EQ(Centre(o.normalCube, 4), 0x8080FFu);
    // The sky glows blue from above; nothing lights it from below.
    const uint32_t top = Centre(o.skyCube, 2);
    // Blue against red: the shift binds tighter than the mask, so the right side is bits 16 to 23.
    EXPECT_GT(top & 0xFF, top >> 16 & 0xFF);
    EXPECT_GT(top >> 16 & 0xFF, 0u);
    const std::vector<uint32_t> bottom = ghwtest::cube_ReadFace(o.skyCube, 3);
    EXPECT_EQ(std::count(bottom.begin(), bottom.end(), 0u), 64 * 64);
    const uint32_t sceneTop = Centre(o.sceneCube, 2);
    EXPECT_NE(sceneTop, 0u);

    ASSERT_EQ(Ghw::ResetDevice(window, 640, 480), kGhwOk);
    // The reset must really have emptied the cube, or the refill below would prove nothing.
    ASSERT_TRUE(Black(o.normalCube));
    gsys_RebuildEnvCubes();
    EXPECT_EQ(Centre(o.normalCube, 4), 0x8080FFu);
    // The sky is computed to the same pixel as before the reset.
    EXPECT_EQ(Centre(o.skyCube, 2), top);
    EXPECT_TRUE(Black(o.sceneCube));  // until the world pass renders it again

    const uint32_t cubes = GObject::LiveCount(4);
    gsys_FreeEnvCubes();
    EXPECT_EQ(GObject::LiveCount(4), cubes - 3);
    EXPECT_EQ(o.sceneCube, nullptr);
    EXPECT_EQ(o.skyCube, nullptr);
    EXPECT_EQ(o.normalCube, nullptr);
    // With the pointers already null, a second free and a rebuild must do nothing; the test passes
    // by not crashing.
    gsys_FreeEnvCubes();
    gsys_RebuildEnvCubes();
}

TEST_F(GsysTest, WithoutTransformAndLightingOrCubeTexturesTheCubesStayUnfilled) {
    struct Case {
        const char* what;
        bool noCubeTextures;
        uint32_t mask;
    };
    // Two ways to be unable: a device that could, but is masked by this layer, and a device whose
    // profile lacks cube textures.
    for (const Case c : {Case{"masked", false, kGsysMaskTnL}, Case{"no cube textures", true, 0}}) {
        gfx8::Profile p = gfx8::gfx8_DefaultProfile();
        if (c.noCubeTextures) p.caps.TextureCaps &= ~gfx8::PTEXTURECAPS_CUBEMAP;
        // The profile has to be in place before Open, which brings up the device from it.
        gfx8::gfx8_SetProfileRecord(p);
        Open();
        gsys_SetCapsMask(c.mask);
        gsys_ResetScene(1024);
        gsys_CreateEnvCubes();
        GsysObjects& o = gsys_Objects;
        for (GEnvCube* cube : {o.sceneCube, o.skyCube, o.normalCube}) {
            ASSERT_NE(cube, nullptr) << c.what;
            // The cube objects exist in both cases, but the device's cube inside may be missing,
            // and then there is nothing to read.
            if (cube->cube != nullptr) {
                EXPECT_TRUE(Black(cube)) << c.what;
            }
        }
        gsys_RebuildEnvCubes();
        if (o.normalCube->cube != nullptr) {
            EXPECT_TRUE(Black(o.normalCube)) << c.what;
        }
        gsys_FreeEnvCubes();
        // Both layers start afresh for the next case, after the cubes have been freed while their
        // device still exists.
        ghw_ResetProcess();
        gsys_ResetProcess();
    }
}

// Filled by callbacks that capture nothing. It outlives a single test, so its user clears it
// first.
std::vector<uint32_t> s_faces;

TEST_F(GsysTest, SixFaceRendersDrawTheSceneCubesFacesInOrder) {
    Open();
    gsys_ResetScene(1024);
    gsys_CreateEnvCubes();
    s_faces.clear();
    // One face is drawn a call, so the seventh call wraps round to face 0.
    for (int i = 0; i < 7; ++i)
        gsys_RenderEnvCube(1.0f, 2.0f, 3.0f, [](const gfx8::Matrix*, uint32_t face) { s_faces.push_back(face); });
    EXPECT_EQ(s_faces, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 0}));
    gsys_FreeEnvCubes();
    // Without a scene cube the callback is not called, and a null callback is accepted; the list
    // stays at 7 entries.
    gsys_RenderEnvCube(0, 0, 0, [](const gfx8::Matrix*, uint32_t face) { s_faces.push_back(face); });
    gsys_RenderEnvCube(0, 0, 0, nullptr);
    EXPECT_EQ(s_faces.size(), 7u);
}

}  // namespace

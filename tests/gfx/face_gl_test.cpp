// A face rendered on GL, on the software rasteriser: a face picture whose
// texels tell their own position, with a mesh square whose vertices one
// gesture moves, rendered into its target pair and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "face_gl_fixture.h"
#include "gfx/face.h"
#include "gfx/glib2/gtarget.h"
#include "gfx/gsys.h"
#include "ghw_fixture.h"
#include "platform/gfx8/gl/gl_host.h"
#include "runtime/file.h"
#include "testkit/gfx8test.h"
#include "testkit/heaps.h"
#include "world/dcb.h"

namespace {

using namespace facegl;

class FaceGl : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        heaps = std::make_unique<GlobalHeaps>(0x400000, 0x40000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        file_ResetHandles();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
        face_ResetProcess();
        gsys_ResetProcess();
        WriteSmith();
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 64, 64, 1, 1, 32, 0), kGhwOk);
    }
    void TearDown() override {
        face_ReleaseTargets();
        face_ReleaseAllModelTextures();
        face_FreeAllModels();
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        file_ResetHandles();
        GhwTest::TearDown();
        heaps.reset();
    }
    // A face showing one expression, rendered into pair 0.
    void RenderFace(int32_t expression) {
        owner = DCB{};
        const FaceHandle h = face_Create(&owner, "faces/smith.txt");
        ASSERT_NE(h, 0);
        FaceInstance& f = face_Words.faces[h & 0x7FFF];
        f.prevExpression = f.curExpression = expression;
        f.blend = 0.5f;
        face_LoadAllModelTextures();
        ASSERT_NE(face_Words.models[0].baseTexture, nullptr);
        face_CreateTargets();
        face_RenderAll(0, 0, nullptr);
        ASSERT_EQ(f.targetSlot, 0);
    }
    static gfx8test::Image Read(GTarget* target) {
        gfx8test::Image img;
        img.width = img.height = kSide;
        img.argb.assign(kSide * kSide, 0);
        EXPECT_EQ(GTarget::SelectEx(target, kGTargetKeepColour, 1.0f), kGhwOk);
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), kSide * kSide, 1), kGhwOk);
        EXPECT_EQ(GTarget::Deselect(target), kGhwOk);
        for (uint32_t& p : img.argb) p |= 0xFF000000u;
        return img;
    }

    std::unique_ptr<GlobalHeaps> heaps;
    DCB owner{};
};

TEST_F(FaceGl, AGestureMovesThePicturesTexelsByItsOffset) {
    RenderFace(1);
    const gfx8test::Image colour = Read(face_Words.targets[0].colour);
    for (const uint32_t y : {70u, 128u, 180u}) {
        for (uint32_t x = 8; x < 90; x += 9) EXPECT_PIXEL(colour, x, y, Texel(x, y), 2) << x << "," << y;
        for (uint32_t x = 100; x < 220; x += 7) EXPECT_PIXEL(colour, x, y, Texel(x - 32, y), 2) << x << "," << y;
        for (uint32_t x = 230; x < kSide; x += 8) EXPECT_PIXEL(colour, x, y, Texel(x, y), 2) << x << "," << y;
    }
    // Above and below the square the picture is as it is.
    for (uint32_t x = 100; x < 220; x += 13) {
        EXPECT_PIXEL(colour, x, 20, Texel(x, 20), 2) << x;
        EXPECT_PIXEL(colour, x, 230, Texel(x, 230), 2) << x;
    }
}

TEST_F(FaceGl, WithoutAMatchingGestureThePictureIsUndeformed) {
    RenderFace(4);  // ANGRY: no such gesture
    const gfx8test::Image colour = Read(face_Words.targets[0].colour);
    for (uint32_t y = 10; y < kSide; y += 37)
        for (uint32_t x = 5; x < kSide; x += 11) EXPECT_PIXEL(colour, x, y, Texel(x, y), 2) << x << "," << y;
}

// The normal map is warped as the picture is, so that lighting follows
// the expression.
TEST_F(FaceGl, TheNormalLayerIsTheNormalMapWarpedLikeThePicture) {
    RenderFace(1);
    ASSERT_NE(face_Words.models[0].normalTexture, nullptr);
    const gfx8test::Image normal = Read(face_Words.targets[0].normal);
    for (const uint32_t y : {70u, 150u}) {
        for (uint32_t x = 8; x < 90; x += 9) EXPECT_PIXEL(normal, x, y, NormalTexel(x, y), 2) << x << "," << y;
        for (uint32_t x = 100; x < 220; x += 7)
            EXPECT_PIXEL(normal, x, y, NormalTexel(x - 32, y), 2) << x << "," << y;
    }
}

}  // namespace

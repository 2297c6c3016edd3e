// A palette-skinned model drawn on GL through the processor path (a device
// with hardware transform but neither vertex shaders nor indexed blending,
// as mask 6 leaves it): its silhouette lies where its bones put each
// vertex; and a scene of a rigid and a skinned model drawn the same before
// and after the device is lost and the device-loss pair has run.
#include "skinned_gl_fixture.h"
#include "testkit/tga.h"

namespace {

using namespace skinnedgl;

// The left edge moved to depth 4 by bone 0, the right edge to x + 1, depth
// 4 by bone 1: a rectangle from x = -1 to 2 at depth 4, which the 90
// degree view maps to columns 24 to 48 and rows 24 to 40. Drawn rigidly the
// square would end at column 40.
TEST_F(SkinnedGl, TheProcessorSkinnedSquareLiesWhereItsBonesPutItsCorners) {
    ModelHandle h = LoadSquare(kSkinnedSquare, "skin");
    ASSERT_NE(h, nullptr);
    Build();
    RenderMatrix bones[2];
    math_MatTranslate(&bones[0], 0.0f, 0.0f, 4.0f);
    math_MatTranslate(&bones[1], 1.0f, 0.0f, 4.0f);
    BeginFrame();
    model_DrawSkinned(h->blocks.rmodels[0], bones);
    const gfx8test::Image shot = EndAndShoot();
    EXPECT_EQ(gsys_Scene.stats.listCalls, 1u);
    for (uint32_t t = 27; t <= 45; t += 3) {
        SCOPED_TRACE(t);
        if (t <= 37) {
            EXPECT_TRUE(IsClear(shot, 21, t));
            EXPECT_FALSE(IsClear(shot, 27, t));
            EXPECT_FALSE(IsClear(shot, 45, t));
            EXPECT_TRUE(IsClear(shot, 51, t));
        }
        EXPECT_TRUE(IsClear(shot, t, 21));
        EXPECT_FALSE(IsClear(shot, t, 27));
        EXPECT_FALSE(IsClear(shot, t, 37));
        EXPECT_TRUE(IsClear(shot, t, 43));
    }
    EXPECT_TRUE(IsClear(shot, 4, 4));
    EXPECT_TRUE(IsClear(shot, 60, 60));
}

// With the manager's shaders the same square drawn through the skinning
// vertex shader (mode 1) covers the pixels the processor's (mode 2) does.
TEST_F(SkinnedGl, TheShaderModeCoversThePixelsOfTheProcessorMode) {
    gpm_Init(0);
    gsys_SetCapsMask(0);
    ModelHandle h = LoadSquare(kSkinnedSquare, "skin");
    ASSERT_NE(h, nullptr);
    Build();
    RenderMatrix bones[2];
    math_MatTranslate(&bones[0], 0.0f, 0.0f, 4.0f);
    math_MatTranslate(&bones[1], 1.0f, 0.0f, 4.0f);
    gfx8test::Image shots[2];
    for (int32_t mode = 1; mode <= 2; ++mode) {
        BeginFrame();
        model_DrawBlendedP(h->blocks.rmodels[0], bones, nullptr, mode);
        shots[mode - 1] = EndAndShoot();
    }
    size_t covered = 0, differing = 0;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const bool a = !IsClear(shots[0], x, y), b = !IsClear(shots[1], x, y);
            covered += a;
            differing += a != b;
        }
    EXPECT_GT(covered, 300u);
    EXPECT_LE(differing, 30u);  // the edges' rounding
}

// A rigid square on the left and the skinned one on the right, drawn, the
// device lost after a present and reset through the pair, then drawn for
// four frames: the last picture is the one drawn before the loss.
TEST_F(SkinnedGl, ASceneOfRigidAndSkinnedModelsDrawsTheSameAfterADeviceLoss) {
    ModelHandle rigid = LoadSquare(kRigidSquare, "rigid");
    ModelHandle skin = LoadSquare(kSkinnedSquare, "skin");
    ASSERT_NE(rigid, nullptr);
    ASSERT_NE(skin, nullptr);
    Build();
    // The hooks added as the start-up adds them, the pair registered as the
    // mission registers it; the models' buffers are the manager's, built
    // above.
    game_AddDeviceHooks();
    Ghw::SetDeviceCallbacks(gfx_ReleaseDeviceObjects, gfx_RestoreDeviceObjects);
    auto frame = [&] {
        BeginFrame();
        DrawTwoSquares(rigid, skin);
        gsys_FlushDeferred();
        return EndAndShoot();
    };
    const gfx8test::Image before = frame();
    // Both squares show: the rigid one left of the middle, the skin right.
    EXPECT_FALSE(IsClear(before, 20, 32));
    EXPECT_FALSE(IsClear(before, 44, 32));

    gfx8::gfx8_ScriptDeviceLoss(Ghw::GetDevice(), 1, 1);
    EXPECT_EQ(Ghw::Present(), kGhwOk);
    EXPECT_EQ(Ghw::Present(), kGhwFailed);
    EXPECT_EQ(Ghw::CheckDevice(), kGhwDeviceLost);
    Ghw::CheckDevice();  // the call that resets
    ASSERT_EQ(Ghw::CheckDevice(), kGhwOk);
    gfx8test::Image after;
    for (int i = 0; i < 4; ++i) after = frame();
    ASSERT_EQ(after.argb.size(), before.argb.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.argb.size(); ++i) differing += before.argb[i] != after.argb[i];
    EXPECT_EQ(differing, 0u);
    gfx_ReleaseDeviceObjects();
}

// A skinned square with a projected light, drawn through the skinned
// projector passes under no scene light: the projected picture (white in
// its left half, black in its right) lands where its matrix puts it, as on
// the rigid model. The passes set the stages' coordinates themselves, so
// the skinned draw they call must not set them back.
TEST_F(SkinnedGl, AProjectedLightOnASkinnedModelLandsWhereItsMatrixPutsIt) {
    gfx8test::Image spot;
    spot.width = spot.height = 8;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) spot.argb.push_back(x < 4 ? 0xFFFFFFFFu : 0xFF000000u);
    ASSERT_TRUE(gfx8test::tga_Write("spot.tga", spot));
    ModelHandle h = LoadSquare(
        "kind P\nvertices 1 colour=0xFF808080 bones=0,0,0,0\nvertices 1 colour=0xFF808080 bones=1,1,1,1\n"
        "vertices 1 colour=0xFF808080 bones=0,0,0,0\nvertices 1 colour=0xFF808080 bones=1,1,1,1\n"
        "texture 1 - second=spot.tga flags=0x8\nrmodel skinned\nmaterial\nmaterial textures=1 source=2,1\n"
        "segment items=0 repeat=2\nskin\ngroup material=0 count=12 bones=0,1\nprojector material=1\n",
        "skinproj", 3.0f);
    ASSERT_NE(h, nullptr);
    ModelRModel* rm = h->blocks.rmodels[0];
    ASSERT_GE(rm->projectorCount, 1);
    Build();
    ASSERT_NE(rm->projectors[0].texture, nullptr);
    const float dir[3] = {0.0f, 0.0f, 1.0f};
    std::memcpy(rm->projectors[0].bytes + kProjectorDirection, dir, sizeof dir);
    // x from -3 to 3 (the whole screen at depth 3) onto u from 0 to 1.
    RenderMatrix m{};
    m.m[0][0] = 1.0f / 6.0f;
    m.m[1][1] = -1.0f / 6.0f;
    m.m[2][2] = 1.0f;
    m.m[3][0] = 0.5f;
    m.m[3][1] = 0.5f;
    m.m[3][3] = 1.0f;
    std::memcpy(rm->projectors[0].bytes + kProjectorMatrix, &m, sizeof m);
    const SceneLightRecord dark{};
    gsys_SetSceneLights(&dark);
    RenderMatrix place;
    math_MatTranslate(&place, 0.0f, 0.0f, 3.0f);
    RenderMatrix bones[2] = {place, place};
    BeginFrame();
    model_PrepareProjectors(h, &place);
    model_DrawSkinned(rm, bones);
    model_ClearProjectors();
    const gfx8test::Image shot = EndAndShoot();
    const auto brightness = [](uint32_t argb) {
        return static_cast<int>((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF));
    };
    for (uint32_t y : {20u, 44u}) {
        SCOPED_TRACE(y);
        EXPECT_GT(brightness(shot.At(20, y)), brightness(shot.At(44, y)) + 150)
            << std::hex << shot.At(20, y) << " " << shot.At(44, y);
    }
}

}  // namespace

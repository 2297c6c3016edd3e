// The mission's scene on GL across a device loss: rigid and skinned models
// under a point light, a face rendered into its target pair, a line of a
// sample font and the standard texture box, drawn, the device lost by
// script and reset through the device-loss pair, then drawn for four
// frames: the picture and the face's target are the ones drawn before.
#include <algorithm>
#include <filesystem>

#include "face_gl_fixture.h"
#include "gfx/font.h"
#include "gfx/glib2/gtarget.h"
#include "gfx/light.h"
#include "gfx/texbox.h"
#include "platform/gfx8/core/report.h"
#include "skinned_gl_fixture.h"
#include "world/dcb.h"

namespace {

using namespace skinnedgl;

class SceneLossGl : public SkinnedGl {
protected:
    void SetUp() override {
        SkinnedGl::SetUp();
        light_ResetProcess();
        face_ResetProcess();
        texbox_ClearAll();
        const std::filesystem::path game = KESTREL_SAMPLE_GAME_DIR;
        for (const char* name : {"border.tga", "boxtile.tga", "monogram.tga", "Arial12b.fnt"})
            std::filesystem::copy_file(game / name, name, std::filesystem::copy_options::overwrite_existing);
        facegl::WriteSmith();
    }
    void TearDown() override {
        font_Free(&font);
        texbox_ClearAll();
        face_ReleaseTargets();
        face_ReleaseAllModelTextures();
        face_FreeAllModels();
        light_ResetProcess();
        SkinnedGl::TearDown();
    }
    FontRecord font{};
    DCB owner{};
};

size_t Differing(const gfx8test::Image& a, const gfx8test::Image& b) {
    EXPECT_EQ(a.argb.size(), b.argb.size());
    size_t n = 0;
    for (size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i) n += a.argb[i] != b.argb[i];
    return n;
}

TEST_F(SceneLossGl, TheWholeSceneDrawsTheSameFourFramesAfterTheDeviceLossPair) {
    ModelHandle rigid = LoadSquare(kRigidSquare, "rigid");
    ModelHandle skin = LoadSquare(kSkinnedSquare, "skin");
    ASSERT_NE(rigid, nullptr);
    ASSERT_NE(skin, nullptr);
    Build();
    // A dim grey sky and a red point light beyond the squares, where their
    // normals (+z, along the view) face: its device light is set each
    // frame and enabled for the models.
    SceneLightRecord dim{};
    for (int c = 0; c < 3; ++c) dim.sky[c] = dim.ground[c] = 0.2f;
    dim.hemisphere = 1.0f;
    gsys_SetSceneLights(&dim);
    const RenderVec lightAt{0.0f, 0.0f, 7.0f};
    FixVec at;
    math_RenderVecToFix(&at, &lightAt);
    ASSERT_NE(light_Create(&at, 8 * 65536, 0xFF0000, 0, 0), 0);
    // The box the models' lights are gathered for, in either axis order.
    const RenderVec corners[2] = {{-4.0f, -3.0f, 4.0f}, {4.0f, 3.0f, 6.0f}};
    FixVec boxMin, boxMax, c0, c1;
    math_RenderVecToFix(&c0, &corners[0]);
    math_RenderVecToFix(&c1, &corners[1]);
    boxMin = {std::min(c0.x, c1.x), std::min(c0.y, c1.y), std::min(c0.z, c1.z)};
    boxMax = {std::max(c0.x, c1.x), std::max(c0.y, c1.y), std::max(c0.z, c1.z)};

    const FaceHandle face = face_Create(&owner, "faces/smith.txt");
    ASSERT_NE(face, 0);
    face_Words.faces[face & 0x7FFF].prevExpression = face_Words.faces[face & 0x7FFF].curExpression = 1;
    face_LoadAllModelTextures();
    face_CreateTargets();
    font_Load("Arial12b.fnt", &font, 0x10000);
    ASSERT_NE(font.font, nullptr);
    TextureBox* box = texbox_Add("stdbox");
    ASSERT_NE(box, nullptr);
    texbox_Build(box, "border.tga", "boxtile.tga", "monogram.tga");
    ASSERT_NE(box->frameMaterial, nullptr);

    // The hooks added as the start-up adds them, the pair registered as the
    // mission registers it.
    game_AddDeviceHooks();
    Ghw::SetDeviceCallbacks(gfx_ReleaseDeviceObjects, gfx_RestoreDeviceObjects);
    gfx8test::Image faceShot;
    auto frame = [&] {
        face_RenderAll(0, 0, nullptr);
        faceShot = gfx8test::Image{};
        faceShot.width = faceShot.height = facegl::kSide;
        faceShot.argb.assign(size_t{facegl::kSide} * facegl::kSide, 0);
        GTarget* target = face_Words.targets[0].colour;
        EXPECT_EQ(GTarget::SelectEx(target, kGTargetKeepColour, 1.0f), kGhwOk);
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, faceShot.argb.data(), facegl::kSide * facegl::kSide, 1), kGhwOk);
        EXPECT_EQ(GTarget::Deselect(target), kGhwOk);

        BeginFrame();
        light_BeginFrame();
        light_SetAllD3D();
        light_SelectForObject(&boxMin, &boxMax);
        DrawTwoSquares(rigid, skin);
        gsys_FlushDeferred();
        light_DisableGathered();
        texbox_Draw(box, 0, 46, 64, 64, 0, 1.0f, 255);
        EXPECT_EQ(font_DrawLeft(&font, 2, 2, "Ok", 0xFFFFFFFF, 0), kGhwOk);
        return EndAndShoot();
    };
    const gfx8test::Image before = frame();
    const gfx8test::Image faceBefore = faceShot;
    // Both squares show above the box (its 32-pixel corner cells reach up
    // to row 32), the line's ink lies in the top left, and the face shows
    // its picture.
    for (const uint32_t x : {20u, 44u}) EXPECT_FALSE(IsClear(before, x, 28)) << x;
    EXPECT_TRUE(IsClear(before, 32, 28));
    EXPECT_FALSE(IsClear(before, 32, 56));
    size_t ink = 0;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 24; ++x) ink += !IsClear(before, x, y);
    EXPECT_GT(ink, 5u);
    EXPECT_PIXEL(faceBefore, 20, 20, facegl::Texel(20, 20), 2);

    gfx8_ClearReports();
    gfx8::gfx8_ScriptDeviceLoss(Ghw::GetDevice(), 1, 1);
    EXPECT_EQ(Ghw::Present(), kGhwOk);
    EXPECT_EQ(Ghw::Present(), kGhwFailed);
    EXPECT_EQ(Ghw::CheckDevice(), kGhwDeviceLost);
    Ghw::CheckDevice();  // the call that resets, strictly: no DEFAULT-pool object left alive
    ASSERT_EQ(Ghw::CheckDevice(), kGhwOk) << gfx8_LastReport();
    EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
    gfx8test::Image after;
    for (int i = 0; i < 4; ++i) after = frame();
    EXPECT_EQ(Differing(before, after), 0u);
    EXPECT_EQ(Differing(faceBefore, faceShot), 0u);
    gfx_ReleaseDeviceObjects();
}

}  // namespace

// A clip view of the cone sector on GL by the software rasteriser, the
// textures and tile textures made: from a level camera whose eye stands at
// the cut, the ground below the cut projects below the horizon row, and
// nothing is drawn there; the same view unclipped fills those rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "mission/mission.h"
#include "platform/gfx8/gl/gl_host.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain_device_fixture.h"
#include "terrain_view_fixture.h"
#include "testkit/gfx8test.h"

using namespace terraintest;

namespace {

constexpr uint32_t kSide = 256;
constexpr uint32_t kClear = 0xFF3050A0;

void onlyTheCone(TerrainConfig& c) {
    for (auto& line : c.sectorMap)
        for (uint32_t& v : line) v = 0;
    c.sectorMap[0][1] = 3;
    c.lockTopRight[0] = c.lockTopRight[1] = 1;
}

class TerrainClipPixel : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);
        gsys_ResetProcess();
        std::snprintf(mission_Name, sizeof mission_Name, "sample.bms");
        loadHeights("polydata", onlyTheCone);
        polytrn_CreateQuadtreeRoot();
        ASSERT_NE(polytrn_Tree.root, nullptr);
        polytrn_SetDetailLevel(1.0f, 0, 0, 0);
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kSide, kSide, 1, 1, 32, 0), kGhwOk);
        InVariant in("polydata");
        polytrn_ReadDeviceFlags();
        polytrn_CreateTextures();
        ASSERT_NE(polytrn_Textures.clipped, nullptr);
        polytrn_InitLevels(1024, 64, polytrn_Maps.heights, "sample.pd");
        const TerrainConfig& c = polytrn_Maps.config;
        polytrn_SetLodLocks(c.lockTopLeft, c.lockTopRight, c.lockBottomLeft, c.lockBottomRight);
        polytrn_CreateLevelMeshes(1.0f);
        polytrn_SetTerrainColor(0xFFFFFF);
        polytrn_CreateTileTargets();
    }
    void TearDown() override {
        polytrn_ReleaseTileTargets();
        polytrn_ReleaseLevelMeshes();
        polytrn_FreeMaps();
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        gsys_ResetProcess();
        TerrainDeviceTest::TearDown();
    }
    // Prepared twice (the tile textures are composed from the second
    // frame on, outside the scene), then drawn lit.
    gfx8test::Image Frame(const TerrainView& view) {
        polytrn_PrepareView(&view);
        polytrn_PrepareView(&view);
        gsys_ResetScene(4000);
        Ghw::SetClearColor(kClear);
        Ghw::Clear(nullptr, 3);
        EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
        gsys_SetViewport(0, 0, kSide, kSide);
        RenderMatrix m;
        std::memcpy(m.m, view.viewMatrix, sizeof m.m);
        gsys_SetCamera(&m, view.fov);
        gfx8::Device* d = Ghw::GetDevice();
        d->SetRenderState(gfx8::RS_FOGENABLE, 0);
        d->SetRenderState(gfx8::RS_CULLMODE, gfx8::CULL_NONE);
        polytrn_DrawViewLit(&view);
        Ghw::EndScene();
        gfx8test::Image img;
        img.width = img.height = kSide;
        img.argb.assign(kSide * kSide, 0);
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), kSide * kSide, 1), kGhwOk);
        for (uint32_t& p : img.argb) p |= 0xFF000000u;
        return img;
    }
    static int32_t DrawnBelow(const gfx8test::Image& img, uint32_t row) {
        int32_t n = 0;
        for (uint32_t y = row; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) n += img.At(x, y) != kClear;
        return n;
    }
};

TEST_F(TerrainClipPixel, AClipViewAtTheConesMidHeightShowsNothingBelowTheCut) {
    // The cone's apex at the quadrant's centre (render x 256, z 768) and its
    // foot; the cut half-way up, the eye on it, looking at the cone's side.
    const float apex = groundAt(256.0f, 768.0f), foot = groundAt(256.0f, 600.0f);
    ASSERT_GT(apex - foot, 20.0f);
    const float cut = 0.5f * (apex + foot);
    TerrainView view = cameraView(256.0f, cut, 560.0f, 0.0f, 0.0f, 1500.0f);
    const gfx8test::Image whole = Frame(view);
    EXPECT_GT(DrawnBelow(whole, kSide / 2 + 4), 1000);
    view.clipMode = 1;
    view.clipHeight = cut;
    const gfx8test::Image clipped = Frame(view);
    EXPECT_EQ(DrawnBelow(clipped, kSide / 2 + 4), 0);
    // Above the cut the cone still shows.
    int32_t above = 0;
    for (uint32_t y = 0; y + 4 < kSide / 2; ++y)
        for (uint32_t x = 0; x < kSide; ++x) above += clipped.At(x, y) != kClear;
    EXPECT_GT(above, 200);
}

}  // namespace

// The terrain drawn lit on GL by the software rasteriser: a variant's
// heights, tree, textures, level meshes and tile targets made, each frame
// prepared twice (the tile textures are composed from the second frame
// on, outside the scene) and read back.
#pragma once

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

namespace terraintest {

class TerrainLitPixel : public TerrainDeviceTest {
protected:
    static constexpr uint32_t kSide = 256;
    static constexpr uint32_t kClear = 0xFF3050A0;

    // Called from SetUp: the variant loaded after edit has changed its record.
    template <class Edit>
    void Open(const char* variant, Edit edit) {
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);
        gsys_ResetProcess();
        std::snprintf(mission_Name, sizeof mission_Name, "sample.bms");
        loadHeights(variant, edit);
        polytrn_CreateQuadtreeRoot();
        ASSERT_NE(polytrn_Tree.root, nullptr);
        polytrn_SetDetailLevel(1.0f, 0, 0, 0);
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kSide, kSide, 1, 1, 32, 0), kGhwOk);
        InVariant in(variant);
        polytrn_ReadDeviceFlags();
        polytrn_CreateTextures();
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
};

}  // namespace terraintest

// The terrain drawn on GL by the software rasteriser: the cone sector of the
// sample set, untextured, from a level camera, against a horizon marched on
// the CPU over the height queries; and the same picture after the level
// meshes were released and made again across a device reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "platform/gfx8/gl/gl_host.h"
#include "terrain/polytrn_device.h"
#include "terrain_device_fixture.h"
#include "terrain_view_fixture.h"
#include "testkit/gfx8test.h"

using namespace terraintest;

namespace {

constexpr uint32_t kSide = 256;
constexpr uint32_t kClear = 0xFF3050A0;
constexpr float kFar = 1500.0f;

// The cone quadrant alone (sector line 0, column 1), flat ground round it;
// locked, its edges blend with its own samples, not with the next
// quadrant's noise.
void onlyTheCone(TerrainConfig& c) {
    for (auto& line : c.sectorMap)
        for (uint32_t& v : line) v = 0;
    c.sectorMap[0][1] = 3;
    c.lockTopRight[0] = c.lockTopRight[1] = 1;
}

class TerrainPixel : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses: GL
        gsys_ResetProcess();
        loadHeights("polydata", onlyTheCone);
        polytrn_CreateQuadtreeRoot();
        ASSERT_NE(polytrn_Tree.root, nullptr);
        polytrn_SetDetailLevel(1.0f, 0, 0, 0);
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kSide, kSide, 1, 1, 32, 0), kGhwOk);
        InVariant in("polydata");
        polytrn_InitLevels(1024, 64, polytrn_Maps.heights, "sample.pd");
        const TerrainConfig& c = polytrn_Maps.config;
        polytrn_SetLodLocks(c.lockTopLeft, c.lockTopRight, c.lockBottomLeft, c.lockBottomRight);
        ASSERT_EQ(polytrn_Lod.levelCount, 5);
        polytrn_CreateLevelMeshes(1.0f);
    }
    void TearDown() override {
        polytrn_ReleaseLevelMeshes();
        polytrn_FreeMaps();
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        gsys_ResetProcess();
        TerrainDeviceTest::TearDown();
    }
    // A frame of the view: prepared, then drawn lit with default material 1
    // current.
    gfx8test::Image Frame(const TerrainView& view) {
        gsys_ResetScene(4000);  // the clear depth and the far clip
        Ghw::SetClearColor(kClear);
        Ghw::Clear(nullptr, 3);
        EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
        gsys_SetViewport(0, 0, kSide, kSide);
        RenderMatrix m;
        std::memcpy(m.m, view.viewMatrix, sizeof m.m);
        gsys_SetCamera(&m, view.fov);
        gfx8::Device* d = Ghw::GetDevice();
        d->SetRenderState(gfx8::RS_FOGENABLE, 0);
        GMaterial::Apply(Ghw::GetDefaultMaterial(1), 0);
        polytrn_PrepareView(&view);
        // Culling off: the silhouette is the geometry's, whichever way the
        // sample's index lists wind (an untextured view binds no material).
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

// The first row from the top of each column that is not the clear colour;
// kSide for none.
std::vector<int32_t> drawnTop(const gfx8test::Image& img) {
    std::vector<int32_t> top(kSide, static_cast<int32_t>(kSide));
    for (uint32_t x = 0; x < kSide; ++x)
        for (uint32_t y = 0; y < kSide; ++y)
            if (img.At(x, y) != kClear) {
                top[x] = static_cast<int32_t>(y);
                break;
            }
    return top;
}

// The CPU horizon of a level camera: along each pixel column's ray, the
// ground's highest screen row up to the far distance. The column planes of
// a camera without pitch stand upright, so the ground under the ray at
// depth z is seen at row (1 - (h - eye y) P22 / z) H / 2.
std::vector<int32_t> marchedTop(const TerrainView& view) {
    const float p11 = gsys_Camera.projection.m[0][0], p22 = gsys_Camera.projection.m[1][1];
    const float* m = view.viewMatrix;
    const float right[3] = {m[0], m[4], m[8]}, forward[3] = {m[2], m[6], m[10]};
    std::vector<int32_t> top(kSide, static_cast<int32_t>(kSide));
    for (uint32_t i = 0; i < kSide; ++i) {
        const float across = (2.0f * static_cast<float>(i) / kSide - 1.0f) / p11;
        float highest = 1e9f;
        for (float z = 1.0f; z <= kFar; z += 0.25f) {
            const float x = view.eye[0] + z * (across * right[0] + forward[0]);
            const float zz = view.eye[2] + z * (across * right[2] + forward[2]);
            const float row = (1.0f - (groundAt(x, zz) - view.eye[1]) * p22 / z) * kSide * 0.5f;
            highest = std::min(highest, row);
        }
        if (highest < static_cast<float>(kSide)) top[i] = static_cast<int32_t>(std::ceil(std::max(highest, 0.0f)));
    }
    return top;
}

TEST_F(TerrainPixel, TheConeSectorsSilhouetteMatchesTheMarchedHorizon) {
    struct Camera {
        float x, above, z, yaw;  // above the ground under the eye
        int32_t coneColumns;  // columns at least where the cone rises above the flat horizon
    } cameras[] = {
        {256.0f, 12.0f, 380.0f, 0.0f, 100},   // from the flat quadrant, across the sector's edge
        {700.0f, 30.0f, 560.0f, -60.0f, 40},  // from beside it, the repeated cone behind
        {256.0f, 8.0f, 900.0f, 180.0f, 200},  // from the cone's far slope, up at the apex
    };
    for (const Camera& c : cameras) {
        TerrainView view = cameraView(c.x, groundAt(c.x, c.z) + c.above, c.z, c.yaw, 0.0f, kFar);
        view.untextured = 1;
        const gfx8test::Image img = Frame(view);
        const std::vector<int32_t> drawn = drawnTop(img), marched = marchedTop(view);
        int32_t coneColumns = 0;
        for (uint32_t x = 0; x < kSide; ++x) {
            EXPECT_NEAR(drawn[x], marched[x], 2) << "column " << x << " camera yaw " << c.yaw;
            coneColumns += marched[x] < 120;
            // Above the silhouette only the clear colour shows.
            for (int32_t y = 0; y + 2 < drawn[x] && y + 2 < marched[x]; ++y)
                ASSERT_EQ(img.At(x, static_cast<uint32_t>(y)), kClear) << x << " " << y;
        }
        EXPECT_GE(coneColumns, c.coneColumns) << c.yaw;
    }
}

TEST_F(TerrainPixel, ReleasingAndMakingTheMeshesAcrossADeviceResetDrawsTheSamePicture) {
    TerrainView view = cameraView(256.0f, 12.0f, 380.0f, 0.0f, 0.0f, kFar);
    view.untextured = 1;
    const gfx8test::Image before = Frame(view);
    polytrn_OnDeviceLost();
    for (const LodMeshCache& c : polytrn_Meshes.levels) ASSERT_EQ(c.vertexBuffer, nullptr);
    ghw_ReleaseDynamicBuffers();
    ASSERT_EQ(Ghw::Reset(), kGhwOk);
    ghw_CreateDynamicBuffers();
    polytrn_OnDeviceRestored();
    const gfx8test::Image after = Frame(view);
    int32_t differing = 0;
    for (size_t i = 0; i < before.argb.size(); ++i) differing += before.argb[i] != after.argb[i];
    EXPECT_EQ(differing, 0);
    EXPECT_NE(drawnTop(after), std::vector<int32_t>(kSide, static_cast<int32_t>(kSide)));
}

}  // namespace

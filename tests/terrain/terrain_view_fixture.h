// Views over the sample terrain for the view passes' and the tile drawing's
// tests: cameras by eye, yaw and pitch, and the terrain loaded with its
// tree, optionally with the mesh cache on the null device behind the
// recorder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "terrain/polytrn_height.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_lod.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_quadtree.h"
#include "terrain/polytrn_view.h"
#include "terrain_device_fixture.h"
#include "terrain_fixture.h"

namespace terraintest {

// A camera at the eye (render frame) turned by yaw about the height axis
// (0 looks along +z, 90 along +x) and pitched down by pitch, both degrees:
// view x right, y up, z forward.
inline TerrainView cameraView(float ex, float ey, float ez, float yawDegrees, float pitchDegrees,
                              float farDistance = 2000.0f) {
    const float yaw = yawDegrees * 3.14159265f / 180.0f, pitch = pitchDegrees * 3.14159265f / 180.0f;
    const float f[3] = {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    const float r[3] = {std::cos(yaw), 0.0f, -std::sin(yaw)};
    const float u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    const float e[3] = {ex, ey, ez};
    TerrainView v{};
    const float* axes[3] = {r, u, f};
    for (int32_t c = 0; c < 3; ++c) {
        float dot = 0.0f;
        for (int32_t i = 0; i < 3; ++i) {
            v.viewMatrix[i * 4 + c] = axes[c][i];
            dot += axes[c][i] * e[i];
        }
        v.viewMatrix[12 + c] = -dot;
    }
    v.viewMatrix[15] = 1.0f;
    v.eye[0] = ex;
    v.eye[1] = ey;
    v.eye[2] = ez;
    v.fov = 90.0f;
    v.lodScale = 1.0f;
    v.farDistance = farDistance;
    v.nearDetail = 1;
    v.maxDepth = 100;
    return v;
}

// The ground height under a render-frame point, in render units.
inline float groundAt(float rx, float rz) {
    return static_cast<float>(polytrn_GetHeight(static_cast<int32_t>(rz * 65536.0f),
                                                static_cast<int32_t>(-rx * 65536.0f))) /
           65536.0f;
}

// The sample terrain's heights, tree and level records loaded, the detail
// at 1; Open() adds the device and the mesh cache.
class TerrainViewTest : public TerrainDeviceTest {
protected:
    void TearDown() override {
        polytrn_ReleaseLevelMeshes();
        polytrn_FreeMaps();
        TerrainDeviceTest::TearDown();
    }
    template <class Edit>
    void Load(Edit edit) {
        loadHeights("polydata", edit);
        polytrn_CreateQuadtreeRoot();
        ASSERT_NE(polytrn_Tree.root, nullptr);
        polytrn_SetDetailLevel(1.0f, 0, 0, 0);
    }
    void Load() {
        Load([](TerrainConfig&) {});
    }
    // The device and every level's mesh cache.
    void OpenMeshes() {
        Open();
        InVariant in("polydata");
        polytrn_InitLevels(1024, 64, polytrn_Maps.heights, "sample.pd");
        ASSERT_EQ(polytrn_Lod.levelCount, 5);
        polytrn_CreateLevelMeshes(1.0f);
        rec.ClearLog();
    }
    static int32_t decodedTotal() {
        int32_t n = 0;
        for (const LodMeshCache& c : polytrn_Meshes.levels) n += c.decodedTotal;
        return n;
    }
};

}  // namespace terraintest

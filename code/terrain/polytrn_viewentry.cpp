// The frame's terrain passes over the current view record: each builds its
// view as its row of the entry table says.
#include <cstring>

#include "render/render.h"
#include "terrain/polytrn_quadtree.h"
#include "terrain/polytrn_view.h"
#include "world/view.h"

namespace {

constexpr float kFixToFloat = 1.0f / 65536.0f;
constexpr float kBoostLod = 1.33f;
constexpr float kCubeLod = 0.1f;
constexpr int32_t kAnyDepth = 100;

float entry_Lod(int32_t boost) { return boost ? kBoostLod : 1.0f; }

TerrainView entry_View(float lodScale, float farDistance, uint32_t nearDetail, uint32_t coarseNear) {
    TerrainView view;
    polytrn_ViewFromRecord(&view_Current, lodScale, farDistance, nearDetail, kAnyDepth, coarseNear, &view);
    return view;
}

}  // namespace

void polytrn_ViewFromRecord(const ViewRecord* record, float lodScale, float farDistance, uint32_t nearDetail,
                            int32_t maxDepth, uint32_t coarseNear, TerrainView* out) {
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->viewMatrix, record->viewMatrix, sizeof out->viewMatrix);
    out->eye[0] = static_cast<float>(-static_cast<int64_t>(record->y)) * kFixToFloat;
    out->eye[1] = static_cast<float>(record->z) * kFixToFloat;
    out->eye[2] = static_cast<float>(record->x) * kFixToFloat;
    out->fov = static_cast<float>(record->fov) * kFixToFloat;
    out->lodScale = lodScale;
    out->farDistance = farDistance;
    out->nearDetail = nearDetail;
    out->maxDepth = maxDepth;
    out->coarseNear = coarseNear;
}

float polytrn_FarFromEnvironment() { return static_cast<float>(env_ViewDistance >> 16); }

void polytrn_RenderFromCamera(int32_t boost) {
    const TerrainView view = entry_View(entry_Lod(boost), polytrn_FarFromEnvironment(), 1, 0);
    polytrn_DrawView(&view);
}

void polytrn_PrefetchCameraView() {
    const TerrainView view = entry_View(1.0f, polytrn_FarFromEnvironment(), 1, 0);
    polytrn_PrefetchView(&view);
}

void polytrn_PrepareCubeFace() {
    const TerrainView view = entry_View(kCubeLod, polytrn_FarFromEnvironment(), 0, 0);
    polytrn_DrawView(&view);
}

void polytrn_UpdateWaterVisibility() {
    const TerrainView view = entry_View(1.0f, polytrn_FarFromEnvironment(), 1, 0);
    polytrn_MeasureView(&view);
    const float lowest = polytrn_Tree.lists.boundsMin[1] * 65536.0f;
    polytrn_View.waterVisible = lowest <= static_cast<float>(env_WaterLevel) ? 1 : 0;
}

void polytrn_DrawWaterIfVisible(int32_t pass) {
    if (polytrn_View.waterVisible) water_DrawPass(pass);
}

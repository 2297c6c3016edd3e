// The frame's terrain passes over the current view record: each builds its
// view as its row of the entry table says.
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "render/render.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_quadtree.h"
#include "terrain/polytrn_view.h"
#include "world/view.h"

namespace {

// Turns the current view record into a TerrainView and runs a terrain, sky or water pass with it.
// The prepare entries build lists, meshes and tile textures; the draw entries set viewport, camera
// and lights and draw what was prepared, so the prepare has to come first. All terrain entries
// share one walk state in polytrn_Tree. Water follows the same pattern:
// polytrn_UpdateWaterVisibility leaves a flag that polytrn_DrawWaterIfVisible reads.
constexpr float kFixToFloat = 1.0f / 65536.0f;
constexpr float kBoostLod = 1.33f;
constexpr float kCubeLod = 0.1f;
constexpr int32_t kAnyDepth = 100;

float entry_Lod(int32_t boost) { return boost ? kBoostLod : 1.0f; }

// The environment's view distance in whole units.
float entry_Far() { return static_cast<float>(env_ViewDistance >> 16); }

TerrainView entry_View(float lodScale, float farDistance, uint32_t nearDetail, uint32_t coarseNear) {
    TerrainView view;
    // Depth 100 lies beyond the tree's seven depths, so these views put no limit on it.
    polytrn_ViewFromRecord(&view_Current, lodScale, farDistance, nearDetail, kAnyDepth, coarseNear, &view);
    return view;
}

RenderMatrix entry_ViewMatrix() {
    RenderMatrix m;
    std::memcpy(m.m, view_Current.viewMatrix, sizeof m.m);
    return m;
}

float entry_Fov() { return static_cast<float>(view_Current.fov) * kFixToFloat; }

// The record's rectangle (inclusive) as a viewport; an empty one as size 0.
void entry_SetViewport() {
    const ViewRecord& r = view_Current;
    // Widened to 64 bits so that the subtraction cannot overflow. Both edges belong to the
    // rectangle: left 0 and right 639 give 640.
    const int64_t width = static_cast<int64_t>(r.right) - r.left + 1, height = static_cast<int64_t>(r.bottom) - r.top + 1;
    gsys_SetViewport(static_cast<uint32_t>(r.left < 0 ? 0 : r.left), static_cast<uint32_t>(r.top < 0 ? 0 : r.top),
                     static_cast<uint32_t>(width < 0 ? 0 : width), static_cast<uint32_t>(height < 0 ? 0 : height));
}

// Viewport, camera, the frame's lights and the state flags before a lit draw.
void entry_BeforeLit(const RenderMatrix* view) {
    entry_SetViewport();
    gsys_SetCamera(view, entry_Fov());
    render_SetupLights();
    Ghw::SetStateFlags(0);
}

void entry_ShadowsAfter() {
    if (polytrn_Quality.shadowQuality > 0) shadow_RenderCasters();
}

void entry_DrawLit(float lodScale, float farDistance, uint32_t nearDetail, uint32_t coarseNear) {
    const TerrainView view = entry_View(lodScale, farDistance, nearDetail, coarseNear);
    polytrn_DrawViewLit(&view);
}

}  // namespace

void polytrn_ViewFromRecord(const ViewRecord* record, float lodScale, float farDistance, uint32_t nearDetail,
                            int32_t maxDepth, uint32_t coarseNear, TerrainView* out) {
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->viewMatrix, record->viewMatrix, sizeof out->viewMatrix);
    // World (x, y, z) becomes render (-y, z, x): x 2, y 3, z 1 gives eye (-3, 1, 2). The negation
    // is done in 64 bits because the lowest 32-bit value has no positive counterpart.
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

void polytrn_RenderFromCamera(int32_t boost) {
    const TerrainView view = entry_View(entry_Lod(boost), entry_Far(), 1, 0);
    // This is the prepare pass and puts no tiles on the screen; polytrn_DrawCameraView does that,
    // and the same boost there gives the same detail scale.
    polytrn_DrawView(&view);
}

void polytrn_DrawCameraView(int32_t boost) {
    const RenderMatrix m = entry_ViewMatrix();
    entry_BeforeLit(&m);
    // A far distance of 0 leaves the walk's own as the prepare pass set it.
    entry_DrawLit(entry_Lod(boost), 0.0f, 1, 0);
    entry_ShadowsAfter();
}

void polytrn_DrawCineView() {
    const RenderMatrix m = entry_ViewMatrix();
    entry_BeforeLit(&m);
    entry_DrawLit(1.0f, 0.0f, 1, 1);
    entry_ShadowsAfter();
}

void polytrn_DrawCineViewEx(float p1, float p2) {
    const RenderMatrix m = entry_ViewMatrix();
    entry_SetViewport();
    gsys_SetCameraEx(&m, entry_Fov(), p1, p2);
    render_SetupLights();
    Ghw::SetStateFlags(0);
    entry_DrawLit(1.0f, 0.0f, 1, 1);
    entry_ShadowsAfter();
}

void polytrn_DrawCubeFace() {
    const RenderMatrix m = entry_ViewMatrix();
    entry_BeforeLit(&m);
    // A tenth of the usual detail scale, no near cells and no shadow casters; the values match
    // those in polytrn_PrepareCubeFace.
    entry_DrawLit(kCubeLod, entry_Far(), 0, 0);
}

void polytrn_SetViewAndDrawSky() {
    const RenderMatrix m = entry_ViewMatrix();
    gsys_ResetMaterial();
    entry_SetViewport();
    gsys_SetCamera(&m, entry_Fov());
    sky_DrawDome();
}

void polytrn_SetViewAndDrawSkyEx(int32_t, float p1, float p2) {
    const RenderMatrix m = entry_ViewMatrix();
    gsys_ResetMaterial();
    entry_SetViewport();
    gsys_SetCameraEx(&m, entry_Fov(), p1, p2);
    sky_DrawDome();
}

void polytrn_PrefetchCameraView() {
    const TerrainView view = entry_View(1.0f, entry_Far(), 1, 0);
    polytrn_PrefetchView(&view);
}

void polytrn_PrepareCubeFace() {
    const TerrainView view = entry_View(kCubeLod, entry_Far(), 0, 0);
    // As a full prepare pass this also advances the frame count that ages tile textures, and
    // becomes the previous view for the motion prefetch.
    polytrn_DrawView(&view);
}

void polytrn_UpdateWaterVisibility() {
    const TerrainView view = entry_View(1.0f, entry_Far(), 1, 0);
    polytrn_MeasureView(&view);
    // Scaled to 16.16 like the water level: ground at 12.5 gives 819200, which is below a level of
    // 13 (851968). If the walk measures nothing, the minimum stays at 2^30 and the flag becomes 0.
    const float lowest = polytrn_Tree.lists.boundsMin[1] * 65536.0f;
    polytrn_View.waterVisible = lowest <= static_cast<float>(env_WaterLevel) ? 1 : 0;
}

void polytrn_DrawWaterIfVisible(int32_t pass) {
    if (polytrn_View.waterVisible) water_DrawPass(pass);
}

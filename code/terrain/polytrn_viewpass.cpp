// The three view passes over the sector window, and the motion prefetch.
#include <cmath>
#include <cstring>

#include "gfx/glib2/gtarget.h"
#include "runtime/math_render.h"
#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_quadtree.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"
#include "terrain/terrain_coords.h"

namespace {

// Walks the quadtree over the sectors round the eye and turns the listed cells into meshes, tile
// textures and foliage. A pass loads its view into polytrn_Tree.walk, walks the window, then works
// from polytrn_Tree.lists, which the next pass reuses. The prepare pass sets the view angle that
// the prefetch and measure passes rely on. It also stores its matrix and eye, from which the next
// prepare predicts the camera's motion.
constexpr int32_t kSectorShift = 9;
constexpr float kIntLimit = 1073741824.0f;  // 2^30: past it an eye reads as the limit

// Truncated toward zero; a value past the limit (or NaN) kept in range.
int32_t view_Trunc(float v) {
    // The comparisons are negated so that NaN, which fails them, lands here and gives 0; casting
    // NaN or a value too large for an int would be undefined.
    if (!(v > -kIntLimit)) return v != v ? 0 : -static_cast<int32_t>(kIntLimit);
    if (!(v < kIntLimit)) return static_cast<int32_t>(kIntLimit);
    return static_cast<int32_t>(v);
}

// Decodes what the walk listed, depth by depth: the cells decoded. With a
// budget of one a call, stops at the first call that decodes.
int32_t view_BuildMeshes(int32_t maxNew) {
    const TerrainWalkLists& l = polytrn_Tree.lists;
    int32_t built = 0;
    for (int32_t depth = 0; depth < kTerrainTreeDepths; ++depth) {
        if (l.depthKeyCount[depth] == 0) continue;
        // The budget goes to each depth's call, so a value other than 1 is not a total over the
        // depths.
        built += polytrn_UpdateLevelMeshes(depth, l.depthKeys[depth], l.depthKeyCount[depth], maxNew);
        if (maxNew == 1 && built > 0) break;
    }
    return built;
}

void view_ComposeTextures(const TerrainTileEntry* entries, int32_t count) {
    // Composing selects other render targets, so the caller's is saved once round the whole list.
    Ghw::SaveRenderTarget();
    for (int32_t i = 0; i < count; ++i)
        polytrn_ComposeTileTexture(entries[i].depth, entries[i].key, entries[i].ox, entries[i].oz);
    Ghw::RestoreRenderTarget();
}

void view_TakeForWalk(const TerrainView* view) {
    TerrainWalkParams& w = polytrn_Tree.walk;
    polytrn_TakeView(view);
    w.maxDepth = view->maxDepth;
    if (view->farDistance > 0.0f) w.farDistance = view->farDistance;
}

bool view_Finite(const RenderMatrix& m) {
    for (const auto& row : m.m)
        for (const float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

// Walks the views of up to seven frames ahead, the camera moving and turning
// as it did since the last prepared view, until one mesh is decoded.
void view_MotionPrefetch(const TerrainView* view) {
    TerrainViewState& s = polytrn_View;
    TerrainTree& t = polytrn_Tree;
    RenderMatrix current, previous;
    std::memcpy(current.m, view->viewMatrix, sizeof current.m);
    std::memcpy(previous.m, s.previousMatrix, sizeof previous.m);
    // The inverse of a view matrix places the camera in the world: its fourth row is the position,
    // the rest the rotation.
    RenderMatrix c = *math_MatInverse(&current);
    RenderMatrix p = *math_MatInverse(&previous);
    float dT[3], dE[3];
    const float tC[3] = {c.m[3][0], c.m[3][1], c.m[3][2]};
    for (int32_t i = 0; i < 3; ++i) {
        dT[i] = c.m[3][i] - p.m[3][i];
        dE[i] = view->eye[i] - s.previousEye[i];
        c.m[3][i] = p.m[3][i] = 0.0f;
    }
    t.lists.buildBudget = kTerrainBuildAll;
    for (const float d : dE)
        if (!(std::fabs(d) < kTerrainPrefetchStep)) return;
    if (!view_Finite(c) || !view_Finite(p)) return;
    const RenderMatrix turn = *math_MatMultiply(&c, math_MatInverse(&p));
    RenderMatrix rotation = c;
    const float eye[3] = {t.walk.eye[0], t.walk.eye[1], t.walk.eye[2]};
    for (int32_t k = 1; k <= kTerrainPrefetchFrames; ++k) {
        rotation = *math_MatMultiply(&rotation, &turn);
        RenderMatrix camera = rotation;
        const float steps = static_cast<float>(k);
        for (int32_t i = 0; i < 3; ++i) {
            // Steps count from the current position: with dT 0.5, step 3 adds 1.5. The walk's eye
            // moves along because the sector window is centred on it.
            camera.m[3][i] = steps * dT[i] + tC[i];
            t.walk.eye[i] = steps * dE[i] + eye[i];
        }
        const RenderMatrix predicted = *math_MatInverse(&camera);
        polytrn_WalkWindow(&predicted.m[0][0], 1, 0);
        if (view_BuildMeshes(1) > 0) break;
    }
    // Later work needs the true eye back; the early returns above come before the first change to
    // it.
    std::memcpy(t.walk.eye, eye, sizeof eye);
}

}  // namespace

void polytrn_TakeView(const TerrainView* view) {
    TerrainViewState& s = polytrn_View;
    TerrainWalkParams& w = polytrn_Tree.walk;
    std::memcpy(w.eye, view->eye, sizeof w.eye);
    s.wireframe = view->wireframe;
    s.untextured = view->untextured;
    s.clipMode = view->clipMode;
    s.clipHeight = view->clipHeight;
    w.nearDetail = view->nearDetail;
    w.coarseNear = view->coarseNear;
    w.foliageMode = polytrn_Quality.foliageMode;
    w.lodScale = polytrn_Quality.detailBlend * view->lodScale;
}

void polytrn_WalkWindow(const float viewMatrix[16], uint8_t prefetch, uint8_t boundsOnly) {
    TerrainTree& t = polytrn_Tree;
    if (t.root == nullptr) return;
    // The shift by 9 divides by 512, rounding down: eye 1300 is in sector 2, so the window runs
    // from -3 to 7, and eye -100 is in sector -1.
    const int32_t cx = view_Trunc(t.walk.eye[0]) >> kSectorShift;
    const int32_t cz = view_Trunc(t.walk.eye[2]) >> kSectorShift;
    for (int32_t a = cx - kTerrainWindowRadius; a <= cx + kTerrainWindowRadius; ++a)
        for (int32_t b = cz - kTerrainWindowRadius; b <= cz + kTerrainWindowRadius; ++b) {
            const int32_t slot = polytrn_Slot(b, a);
            // A negative slot means a sector without terrain. A clip view leaves it out; other
            // views walk child 0 with the flat key set.
            if (slot < 0 && polytrn_View.clipMode) continue;
            TerrainNode* child = t.root->children[slot < 0 ? 0 : slot];
            if (child == nullptr) continue;
            t.walk.ox = a * kTerrainSectorSide;
            t.walk.oz = b * kTerrainSectorSide;
            t.walk.flat = slot < 0 ? kTerrainFlatKey : 0;
            child->Walk(viewMatrix, prefetch, boundsOnly);
        }
}

void polytrn_PrepareView(const TerrainView* view) {
    TerrainViewState& s = polytrn_View;
    const TerrainWalkLists& l = polytrn_Tree.lists;
    // Raised before any texture is composed: tiles last used by the previous prepared view now
    // have age 1 and cannot be evicted for this one.
    ++s.frame;
    polytrn_SetViewAngle(view->fov);
    view_TakeForWalk(view);
    polytrn_ClearWalkLists();
    polytrn_WalkWindow(view->viewMatrix, 0, 0);
    const int32_t built = view_BuildMeshes(kTerrainBuildAll);
    if (built == 0 && view->coarseNear == 0) view_MotionPrefetch(view);
    view_ComposeTextures(l.drawList, l.drawCount);
    if (l.nearKeyCount > 0)
        for (int32_t set = 0; set < kTerrainFoliageSets; ++set) polytrn_UpdateFoliage(set, l.nearKeys, l.nearKeyCount);
    // Stored at the end, since view_MotionPrefetch above still needs the previous view's values.
    std::memcpy(s.previousMatrix, view->viewMatrix, sizeof s.previousMatrix);
    std::memcpy(s.previousEye, view->eye, sizeof s.previousEye);
}

void polytrn_PrefetchView(const TerrainView* view) {
    TerrainWalkLists& l = polytrn_Tree.lists;
    view_TakeForWalk(view);
    // The bounds are carried across the clear, so the prefetch does not lose those already held.
    float low[3], high[3];
    std::memcpy(low, l.boundsMin, sizeof low);
    std::memcpy(high, l.boundsMax, sizeof high);
    polytrn_ClearWalkLists();
    std::memcpy(l.boundsMin, low, sizeof low);
    std::memcpy(l.boundsMax, high, sizeof high);
    l.buildBudget = kTerrainBuildAll;
    polytrn_WalkWindow(view->viewMatrix, 1, 0);
    view_BuildMeshes(1);
    // The frame count was not raised, so tiles used in this frame or the one before cannot be
    // evicted for prefetched ones.
    view_ComposeTextures(l.prefetchList, l.prefetchCount);
}

void polytrn_MeasureView(const TerrainView* view) {
    TerrainWalkLists& l = polytrn_Tree.lists;
    view_TakeForWalk(view);
    for (int32_t i = 0; i < 3; ++i) {
        // The bounds start inside out, so that the first point measured can replace both ends.
        l.boundsMin[i] = kIntLimit;
        l.boundsMax[i] = -kIntLimit;
    }
    polytrn_WalkWindow(view->viewMatrix, 0, 1);
}

void polytrn_DrawView(const TerrainView* view) { polytrn_PrepareView(view); }

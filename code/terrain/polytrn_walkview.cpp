// The tree's words that hold from view to view: the view planes of the
// field of view, the far distance and the walk's lists. Apart from the tree
// itself, so that a reset pulls in nothing of the map load.
#include <cmath>
#include <cstring>

#include "terrain/polytrn_quadtree.h"

namespace {

constexpr float kDegreesToRadians = 0.01745327777777778f;
constexpr float kBoundsFar = 1073741824.0f;  // 2^30

}  // namespace

void polytrn_ResetTree() {
    std::memset(&polytrn_Tree, 0, sizeof polytrn_Tree);
    polytrn_Tree.walk.farDistance = kTerrainDefaultFar;
    polytrn_SetViewAngle(90.0f);
    polytrn_ClearWalkLists();
}

void polytrn_SetViewAngle(float fovDegrees) {
    TerrainTree& t = polytrn_Tree;
    t.halfH = fovDegrees * 0.5f;
    t.halfV = fovDegrees * 0.8333333f * 0.5f;
    const float h = t.halfH * kDegreesToRadians, v = t.halfV * kDegreesToRadians;
    const float planes[kTerrainPlanes][4] = {
        {std::cos(h), 0.0f, std::sin(h), 0.0f},
        {-std::cos(h), 0.0f, std::sin(h), 0.0f},
        {0.0f, -std::cos(v), std::sin(v), 0.0f},
        {0.0f, std::cos(v), std::sin(v), 0.0f},
    };
    std::memcpy(t.planes, planes, sizeof planes);
}

void polytrn_ClearWalkLists() {
    TerrainWalkLists& l = polytrn_Tree.lists;
    l.drawCount = l.prefetchCount = l.nearCount = l.nearKeyCount = 0;
    std::memset(l.depthKeyCount, 0, sizeof l.depthKeyCount);
    l.buildBudget = 0;
    for (int32_t i = 0; i < 3; ++i) {
        l.boundsMin[i] = kBoundsFar;
        l.boundsMax[i] = -kBoundsFar;
    }
}

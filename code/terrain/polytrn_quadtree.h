// The terrain's quadtree over the 1024 x 1024 height map and its walk. The
// root's four children are the map's quadrants (slot order: top-left,
// bottom-left, top-right, bottom-right); a sector of map value v shows
// child v - 1. A walk over one quadrant node, with the walk parameters set,
// decides what is outside the view, what is too far and what is refined,
// and records tiles (size 64 or more) with their morph values in the lists
// below; it draws nothing and allocates nothing.
//
// Coordinates are the render frame's: x along the map's lines, y height, z
// along its columns, a sector 512 units square. Matrices are row-vector
// (v' = (x, y, z, 1) M), 16 floats row by row.
#pragma once

#include <cstdint>

constexpr int32_t kTerrainRootSize = 1024;
constexpr int32_t kTerrainLeafSize = 64;
// Sizes 1024 down to 16: 1 + 4 + ... + 4^6 nodes, depths 0 to 6.
constexpr int32_t kTerrainTreeDepths = 7;
constexpr int32_t kTerrainTreeNodes = 5461;
constexpr int32_t kTerrainDrawEntries = 224;
constexpr int32_t kTerrainDepthKeys = 32;
constexpr int32_t kTerrainNearEntries = 128;
constexpr float kTerrainNearDistance = 48.0f;
constexpr float kTerrainDefaultFar = 2000.0f;
constexpr uint32_t kTerrainFlatKey = 0x80000000u;

enum TerrainPlane : int32_t { kPlaneLeft, kPlaneRight, kPlaneTop, kPlaneBottom, kTerrainPlanes };

class TerrainNode {
public:
    uint32_t atLeaf;    // size at most the leaf size: never refined by the walk
    uint32_t terminal;  // no children (below half the leaf size)
    int32_t depth;
    int32_t line, column;  // first map line and column covered
    int32_t size;
    float x0, hMin, z0;  // the local box: line & 511, column & 511 below the root
    float x1, hMax, z1;
    float cx, cy, cz;
    float radius;  // half the box diagonal
    TerrainNode* children[4];  // (line, column), (line + h, column), (line, column + h), (line + h, column + h)

    // The root over rootSize samples and its subtree, all nodes from one
    // block; after the bounds pyramid exists.
    void BuildRoot(int32_t rootSize, int32_t leafSize, int32_t line, int32_t column);
    void Build(int32_t size, int32_t line, int32_t column);
    // The children's links dropped, theirs first (the nodes' block is the
    // tree's: polytrn_FreeQuadtree frees it).
    void FreeChildren();
    // 1 when the whole box, at the sector offsets, lies on the outer side
    // of the view-space plane.
    int32_t IsOutsidePlane(const float plane[4], const float viewMatrix[16]) const;
    void Walk(const float viewMatrix[16], uint8_t prefetch, uint8_t boundsOnly);
    // The terminal nodes below this one within the near distance of the eye.
    void CollectNear();
};

// One recorded tile.
struct TerrainTileEntry {
    uint32_t key;  // (column << 16) + line, bit 31 for a flat sector
    int32_t depth;
    int32_t morph;   // 0..15
    int32_t ox, oz;  // sector offsets
    float distance;  // near-list entries only
    TerrainNode* node;
};

// Set before each walk by the view pass.
struct TerrainWalkParams {
    int32_t ox, oz;  // the sector's index along render x and z, x 512
    uint32_t flat;   // kTerrainFlatKey: a sector without terrain drawn flat
    float eye[3];
    float lodScale;
    float farDistance;
    int32_t maxDepth;
    uint32_t nearDetail;  // the view asks for near cells
    uint32_t coarseNear;  // near cells at half the distance
    int32_t foliageMode;  // 0 none, 1, or 2
};

// One view pass's output, cleared before its first walk.
struct TerrainWalkLists {
    TerrainTileEntry drawList[kTerrainDrawEntries];
    int32_t drawCount;
    TerrainTileEntry prefetchList[kTerrainDrawEntries];
    int32_t prefetchCount;
    uint32_t depthKeys[kTerrainTreeDepths][kTerrainDepthKeys];
    int32_t depthKeyCount[kTerrainTreeDepths];
    int32_t buildBudget;  // keys a prefetch walk may still add
    TerrainTileEntry nearList[kTerrainNearEntries];
    int32_t nearCount;
    uint32_t nearKeys[kTerrainNearEntries];
    int32_t nearKeyCount;
    float boundsMin[3], boundsMax[3];
};

// Mission lifetime (the tree from map load to polytrn_FreeMaps); the
// planes, half-angles and far distance persist from view to view.
struct TerrainTree {
    TerrainNode* root;
    TerrainNode* nodes;  // the one block
    int32_t nodeCount, nodesUsed;
    int32_t rootSize, leafSize;
    int32_t deepest;       // depth reached while building
    int32_t depthCounter;  // while building
    float halfH, halfV;    // degrees
    float planes[kTerrainPlanes][4];
    TerrainWalkParams walk;
    TerrainWalkLists lists;
};
extern TerrainTree polytrn_Tree;
// The words back to their start: no tree, the 90-degree planes, far 2000.
void polytrn_ResetTree();

// H = fov / 2, V = fov x 0.8333333 / 2 (degrees) and the four planes.
void polytrn_SetViewAngle(float fovDegrees);
// The lists empty and the bounds at +2^30 and -2^30.
void polytrn_ClearWalkLists();
// The near-cell key of a terminal node in the current sector.
uint32_t polytrn_NearKey(const TerrainNode* node);

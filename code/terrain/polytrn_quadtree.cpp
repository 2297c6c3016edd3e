/*
 * Builds the terrain's quadtree from the bounds pyramid in one block of nodes, and walks it to
 * choose the tiles to draw or prefetch, or to measure the visible bounds. A walk reads the sector
 * offsets, eye and limits from polytrn_Tree.walk, so these and the planes have to be set
 * beforehand. Nodes outside the view end their branch, distant ones are recorded whole and nearer
 * ones are split down to the leaf size. Results are added to polytrn_Tree.lists, and entries past
 * a full list are dropped.
 */
#include "terrain/polytrn_quadtree.h"

#include <cmath>
#include <cstring>

#include "terrain/polytrn_local.h"

namespace {

// A pyramid level's side is 512 >> level; depth d reads the level of side 2^d.
constexpr int32_t kTopBoundsLevel = 9;

// Nodes below and including one of this size.
int32_t tree_CountNodes(int32_t size, int32_t leafSize) {
    // Has to agree with where Build stops, or the block runs out of nodes. With leaf size 64,
    // sizes down to 32 split and 16 ends a branch: 1 + 4 x 1,365 = 5,461 nodes with the root.
    if (size < 2 || size < leafSize / 2) return 1;
    return 1 + 4 * tree_CountNodes(size / 2, leafSize);
}

TerrainNode* tree_TakeNode() {
    TerrainTree& t = polytrn_Tree;
    if (t.nodes == nullptr || t.nodesUsed >= t.nodeCount) return nullptr;
    return &t.nodes[t.nodesUsed++];
}

// v' = (x, y, z, 1) M, without w.
void tree_Transform(const float m[16], float x, float y, float z, float out[3]) {
    for (int32_t i = 0; i < 3; ++i) out[i] = x * m[i] + y * m[4 + i] + z * m[8 + i] + m[12 + i];
}

float tree_PlaneValue(const float plane[4], const float v[3]) {
    return plane[0] * v[0] + plane[1] * v[1] + plane[2] * v[2] + plane[3];
}

// The distance along one axis from the eye to the span [lo, hi].
float tree_AxisGap(float eye, float lo, float hi) {
    if (eye < lo) return lo - eye;
    if (eye > hi) return eye - hi;
    return 0.0f;
}

// The eye's distance to the node's box at the sector offsets, the height
// from its centre height cy.
float tree_EyeDistance(const TerrainNode* n, float cy) {
    const TerrainWalkParams& w = polytrn_Tree.walk;
    const float ox = static_cast<float>(w.ox), oz = static_cast<float>(w.oz);
    const float dx = tree_AxisGap(w.eye[0], ox + n->x0, ox + n->x1);
    const float dz = tree_AxisGap(w.eye[2], oz + n->z0, oz + n->z1);
    const float dy = std::fabs(cy - w.eye[1]);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

uint32_t tree_TileKey(const TerrainNode* n) {
    return (static_cast<uint32_t>(n->column) << 16) + static_cast<uint32_t>(n->line) + polytrn_Tree.walk.flat;
}

// Stays 0 up to 0.7 x size, then rises to 15 at nearly twice that distance. For size 64 the band
// is 44.8, and a distance of 60 gives 16 x 15.2 / 44.8 = 5.4, so 5. The negated test also turns a
// NaN into 0.
int32_t tree_Morph(float d, int32_t size) {
    const float band = 0.7f * static_cast<float>(size);
    const float m = std::trunc(16.0f * (d - band) / band);
    if (!(m > 0.0f)) return 0;
    return m > 15.0f ? 15 : static_cast<int32_t>(m);
}

void tree_Record(TerrainNode* n, float d, uint8_t prefetch) {
    TerrainTree& t = polytrn_Tree;
    TerrainWalkLists& l = t.lists;
    const TerrainWalkParams& w = t.walk;
    const TerrainTileEntry entry{tree_TileKey(n), n->depth, tree_Morph(d, n->size), w.ox, w.oz, 0.0f, n};
    uint32_t* keys = l.depthKeys[n->depth];
    int32_t& keyCount = l.depthKeyCount[n->depth];
    if (!prefetch) {
        if (l.drawCount < kTerrainDrawEntries) l.drawList[l.drawCount++] = entry;
        if (keyCount < kTerrainDepthKeys) keys[keyCount++] = entry.key;
        if (w.foliageMode != 0 && w.nearDetail && n->depth >= 3 && d <= kTerrainNearDistance) n->CollectNear();
        return;
    }
    // A prefetch key costs budget only if the depth's list, drawn tiles included, does not hold it
    // yet. The entry goes to prefetchList either way, while that has room.
    if (l.buildBudget > 0 && keyCount < kTerrainDepthKeys) {
        bool listed = false;
        for (int32_t k = 0; k < keyCount && !listed; ++k) listed = keys[k] == entry.key;
        if (!listed) {
            keys[keyCount++] = entry.key;
            --l.buildBudget;
        }
    }
    if (l.prefetchCount < kTerrainDrawEntries) l.prefetchList[l.prefetchCount++] = entry;
}

void tree_WidenBounds(const TerrainNode* n) {
    TerrainWalkLists& l = polytrn_Tree.lists;
    const float lo[3] = {n->x0, n->hMin, n->z0}, hi[3] = {n->x1, n->hMax, n->z1};
    for (int32_t i = 0; i < 3; ++i) {
        l.boundsMin[i] = lo[i] < l.boundsMin[i] ? lo[i] : l.boundsMin[i];
        l.boundsMax[i] = hi[i] > l.boundsMax[i] ? hi[i] : l.boundsMax[i];
    }
}

}  // namespace

uint32_t polytrn_NearKey(const TerrainNode* node) {
    const TerrainWalkParams& w = polytrn_Tree.walk;
    // Sector index x 1024 = offset x 2; the sum taken mod 32768.
    const uint32_t x = static_cast<uint32_t>(w.ox * 2 + node->line) & 0x7FFFu;
    const uint32_t z = static_cast<uint32_t>(w.oz * 2 + node->column) & 0x7FFFu;
    return x | z << 16 | w.flat;
}

void polytrn_CreateQuadtreeRoot() {
    TerrainTree& t = polytrn_Tree;
    polytrn_FreeQuadtree();
    // Build reads the pyramid without a null test, so no tree is made before the bounds exist.
    if (polytrn_Maps.boundsLevel[kTopBoundsLevel] == nullptr) return;
    const int32_t count = 1 + 4 * tree_CountNodes(kTerrainRootSize / 2, kTerrainLeafSize);
    t.nodes = static_cast<TerrainNode*>(polytrn_Alloc(static_cast<uint32_t>(count) * sizeof(TerrainNode),
                                                      "PolyTrn quadtree", "quadtree"));
    if (t.nodes == nullptr) return;
    t.nodeCount = count;
    t.root = tree_TakeNode();
    t.root->BuildRoot(kTerrainRootSize, kTerrainLeafSize, 0, 0);
}

void polytrn_FreeQuadtree() {
    TerrainTree& t = polytrn_Tree;
    // The links lie inside the block, so they have to be dropped before it is freed.
    if (t.root != nullptr) t.root->FreeChildren();
    polytrn_Free(t.nodes);
    t.root = t.nodes = nullptr;
    t.nodeCount = t.nodesUsed = 0;
    t.deepest = 0;
}

void TerrainNode::BuildRoot(int32_t rootSize, int32_t leafSize, int32_t rootLine, int32_t rootColumn) {
    TerrainTree& t = polytrn_Tree;
    t.rootSize = rootSize;
    t.leafSize = leafSize;
    t.deepest = 0;
    t.depthCounter = 0;
    polytrn_SetViewAngle(90.0f);
    Build(rootSize, rootLine, rootColumn);
}

void TerrainNode::Build(int32_t nodeSize, int32_t nodeLine, int32_t nodeColumn) {
    TerrainTree& t = polytrn_Tree;
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    const bool isRoot = t.depthCounter == 0;
    depth = t.depthCounter;
    line = nodeLine;
    column = nodeColumn;
    size = nodeSize;
    x0 = static_cast<float>(isRoot ? line : line & 511);
    z0 = static_cast<float>(isRoot ? column : column & 511);
    x1 = x0 + static_cast<float>(size);
    z1 = z0 + static_cast<float>(size);
    if (depth <= kTopBoundsLevel && size > 0) {
        const int32_t side = 1 << depth;
        const TerrainBounds* level = polytrn_Maps.boundsLevel[kTopBoundsLevel - depth];
        const TerrainBounds b = level[(line / size) * side + column / size];
        hMin = static_cast<float>(b.low) * 0.5f;
        hMax = static_cast<float>(b.high) * 0.5f;
    }
    cx = (x0 + x1) * 0.5f;
    cy = (hMin + hMax) * 0.5f;
    cz = (z0 + z1) * 0.5f;
    radius = std::sqrt((cx - x0) * (cx - x0) + (cy - hMin) * (cy - hMin) + (cz - z0) * (cz - z0));
    if (depth > t.deepest) t.deepest = depth;
    // With leaf size 64 the walk stops at 64, but sizes 32 and 16 are still built below it for
    // CollectNear; 16 is the terminal size.
    if (!isRoot && size <= t.leafSize) {
        atLeaf = 1;
        if (size != t.leafSize && size != t.leafSize / 2) {
            terminal = 1;
            return;
        }
    }
    if (size < 2) {
        terminal = 1;
        return;
    }
    const int32_t h = size / 2;
    const int32_t at[4][2] = {{line, column}, {line + h, column}, {line, column + h}, {line + h, column + h}};
    // The root's children are built at depth 1 with the counter as it is.
    t.depthCounter = depth + 1;
    for (int32_t k = 0; k < 4; ++k) {
        children[k] = tree_TakeNode();
        if (children[k] != nullptr) children[k]->Build(h, at[k][0], at[k][1]);
        t.depthCounter = depth + 1;
    }
    t.depthCounter = depth;
}

void TerrainNode::FreeChildren() {
    for (TerrainNode*& child : children) {
        if (child == nullptr) continue;
        child->FreeChildren();
        child = nullptr;
    }
}

// The plane is in view space, so each corner is transformed first. One corner strictly inside is
// enough for 0. A flat sector tests its box squashed to height 0.
int32_t TerrainNode::IsOutsidePlane(const float plane[4], const float viewMatrix[16]) const {
    const TerrainWalkParams& w = polytrn_Tree.walk;
    const float ox = static_cast<float>(w.ox), oz = static_cast<float>(w.oz);
    const float lowY = w.flat ? 0.0f : hMin, highY = w.flat ? 0.0f : hMax;
    // Round the bottom face, then round the top one.
    const float xs[4] = {ox + x0, ox + x1, ox + x1, ox + x0};
    const float zs[4] = {oz + z0, oz + z0, oz + z1, oz + z1};
    const float ys[2] = {lowY, highY};
    for (const float y : ys)
        for (int32_t i = 0; i < 4; ++i) {
            float v[3];
            tree_Transform(viewMatrix, xs[i], y, zs[i], v);
            if (tree_PlaneValue(plane, v) > 0.0f) return 0;
        }
    return 1;
}

void TerrainNode::Walk(const float viewMatrix[16], uint8_t prefetch, uint8_t boundsOnly) {
    TerrainTree& t = polytrn_Tree;
    const TerrainWalkParams& w = t.walk;
    const int32_t refineBelow = t.deepest < w.maxDepth ? t.deepest : w.maxDepth;
    // Children 0 to 2 by recursion, child 3 by going round again.
    for (TerrainNode* n = this; n != nullptr;) {
        const float cy = w.flat ? 0.0f : n->cy;
        float v[3];
        tree_Transform(viewMatrix, static_cast<float>(w.ox) + n->cx, cy, static_cast<float>(w.oz) + n->cz, v);
        const float r = n->radius;
        // Tests the bounding sphere against the view's depth range: wholly behind the eye or past
        // the far distance, the branch ends here.
        if (v[2] - r > w.farDistance || v[2] + r < 0.0f) return;
        // A straddling node may not be recorded whole. The two largest sizes are split when their
        // centre lies past the far distance, at depth 1 by more than a quarter of the radius, so
        // that their parts are tested one by one.
        bool straddle = (n->depth == 0 && v[2] > w.farDistance) || (n->depth == 1 && v[2] - w.farDistance > r * 0.25f);
        for (const float* plane : t.planes) {
            const float s = tree_PlaneValue(plane, v);
            if (s < -r) return;
            // With radius 100, a centre at -120 is already outside. At -60 a node above depth 3
            // gets the exact corner test and is split if it stays, and at -40 it simply passes.
            if (s < -r * 0.5f && n->depth < 3) {
                if (n->IsOutsidePlane(plane, viewMatrix)) return;
                straddle = true;
            }
        }
        const float dist = tree_EyeDistance(n, cy);
        const float near = 16.0f * w.lodScale;
        const float d = dist <= near ? 0.0f : dist - near;
        if (!n->atLeaf) {
            // The margin of 16 x lodScale is already off d. For size 256 at scale 1 the limit is
            // 179.2, so the node is kept whole from 195.2 units away.
            const bool farEnough = d >= static_cast<float>(n->size) * w.lodScale * 0.7f;
            // A bounds walk does not stop early, since the boxes of large nodes would widen the
            // result beyond the visible leaves.
            if (farEnough && !straddle && !boundsOnly) {
                tree_Record(n, d, prefetch);
                return;
            }
            // At the depth limit a node that is too close is recorded anyway: a maxDepth of 3 ends
            // at size 128.
            if (n->depth < refineBelow && !n->terminal) {
                for (int32_t k = 0; k < 3; ++k)
                    if (n->children[k] != nullptr) n->children[k]->Walk(viewMatrix, prefetch, boundsOnly);
                n = n->children[3];
                continue;
            }
        }
        if (boundsOnly)
            tree_WidenBounds(n);
        else
            tree_Record(n, d, prefetch);
        return;
    }
}

void TerrainNode::CollectNear() {
    TerrainTree& t = polytrn_Tree;
    const TerrainWalkParams& w = t.walk;
    if (!terminal) {
        for (TerrainNode* child : children)
            if (child != nullptr) child->CollectNear();
        return;
    }
    float dist = tree_EyeDistance(this, cy);
    // Doubling the distance halves the reach to 24 units: a cell 30 away counts as 60 and is
    // dropped, one 20 away is stored with 40. Both conditions together still double it once.
    if (w.foliageMode == 1 || w.coarseNear) dist *= 2.0f;
    if (dist > kTerrainNearDistance) return;
    TerrainWalkLists& l = t.lists;
    const uint32_t key = polytrn_NearKey(this);
    if (l.nearCount < kTerrainNearEntries) l.nearList[l.nearCount++] = TerrainTileEntry{key, depth, 0, w.ox, w.oz, dist, this};
    if (l.nearKeyCount < kTerrainNearEntries) l.nearKeys[l.nearKeyCount++] = key;
}

// The terrain quadtree over the sample heights and its walk on hand-made
// view matrices: what is culled, refined and recorded, with which morph
// value, and where the lists stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/game/game.h"
#include "runtime/mem.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_quadtree.h"
#include "terrain_fixture.h"

using namespace terraintest;

namespace {

// A view from the eye looking along +z of the render frame (no turn): view
// space is the render frame less the eye.
struct View {
    float m[16];
};
View lookAlongZ(float ex, float ey, float ez) {
    // Row-vector form: the last row holds the eye negated, so a point's view position is the point
    // less the eye.
    return View{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -ex, -ey, -ez, 1}};
}

void setWalk(float ex, float ey, float ez, uint32_t flat = 0) {
    TerrainWalkParams& w = polytrn_Tree.walk;
    // What is not set below starts at 0, among it the sector offset, coarse near cells, near
    // detail and the foliage mode. Tests change single fields after this call, and the eye given
    // here must match the view matrix passed to the walk.
    w = TerrainWalkParams{};
    w.flat = flat;
    w.eye[0] = ex;
    w.eye[1] = ey;
    w.eye[2] = ez;
    w.lodScale = 1.0f;
    w.farDistance = 2000.0f;
    w.maxDepth = 6;
}

// A node made by hand: a box of the size at (x0, z0) between the heights,
// no children.
TerrainNode handNode(int32_t depth, int32_t size, float x0, float z0, float hMin, float hMax, uint32_t atLeaf) {
    // Line and column stay 0, so a test that looks at a whole key sets them itself.
    TerrainNode n{};
    n.atLeaf = atLeaf;
    // In the built tree the terminal nodes are those of size 16; by hand, a leaf under 32 counts
    // as one, so a 64-unit leaf is atLeaf but not terminal.
    n.terminal = atLeaf && size < 32 ? 1 : 0;
    n.depth = depth;
    n.size = size;
    n.x0 = x0;
    n.z0 = z0;
    n.x1 = x0 + static_cast<float>(size);
    n.z1 = z0 + static_cast<float>(size);
    n.hMin = hMin;
    n.hMax = hMax;
    n.cx = (n.x0 + n.x1) * 0.5f;
    n.cy = (hMin + hMax) * 0.5f;
    n.cz = (n.z0 + n.z1) * 0.5f;
    // Half the box's diagonal, so the sphere round the centre encloses the box: a flat 64-unit
    // tile gets sqrt(32^2 + 32^2), about 45.3.
    n.radius = std::sqrt((n.cx - x0) * (n.cx - x0) + (n.cy - hMin) * (n.cy - hMin) + (n.cz - z0) * (n.cz - z0));
    return n;
}

int32_t recordedAt(int32_t depth) {
    int32_t n = 0;
    for (int32_t i = 0; i < polytrn_Tree.lists.drawCount; ++i) n += polytrn_Tree.lists.drawList[i].depth == depth;
    return n;
}

class TerrainQuadtree : public TerrainHeapsTest {
protected:
    void TearDown() override {
        polytrn_FreeMaps();
        TerrainHeapsTest::TearDown();
    }
    void Build() {
        loadHeights("polydata");
        polytrn_CreateQuadtreeRoot();
        ASSERT_NE(polytrn_Tree.root, nullptr);
        polytrn_ClearWalkLists();
    }
};

void countNodes(const TerrainNode* n, std::vector<int32_t>* byDepth) {
    ++(*byDepth)[static_cast<size_t>(n->depth)];
    for (const TerrainNode* c : n->children)
        if (c != nullptr) countNodes(c, byDepth);
}

// Every node's box holds the samples it covers and its children split it.
void checkNode(const TerrainNode* n) {
    ASSERT_EQ(n->size, 1024 >> n->depth);
    // The tree goes on below the leaf size: nodes of 64, 32 and 16 have atLeaf set, and 16 is
    // terminal.
    ASSERT_EQ(n->atLeaf, n->size <= 64 && n->depth > 0 ? 1u : 0u);
    ASSERT_EQ(n->terminal, n->size == 16 ? 1u : 0u);
    // A depth's nodes cover the whole map between them, 1048576 samples, so the samples are read
    // for two depths only. The comparisons with the children below carry the bounds up to the
    // shallower depths.
    if (n->depth == 2 || n->depth == 5) {
        float lo = 1e9f, hi = -1e9f;
        for (int32_t l = n->line; l < n->line + n->size; ++l)
            for (int32_t c = n->column; c < n->column + n->size; ++c) {
                const float h = static_cast<float>(sampleAt(c, l)) / 256.0f;
                lo = h < lo ? h : lo;
                hi = h > hi ? h : hi;
            }
        ASSERT_LE(n->hMin, lo) << n->line << " " << n->column;
        ASSERT_GE(n->hMax, hi) << n->line << " " << n->column;
    }
    const int32_t h = n->size / 2;
    // Line and column offsets of the four children: child 1 is half a node further in lines, child
    // 2 in columns.
    const int32_t at[4][2] = {{0, 0}, {h, 0}, {0, h}, {h, h}};
    for (int32_t k = 0; k < 4; ++k) {
        const TerrainNode* c = n->children[k];
        if (n->terminal) {
            ASSERT_EQ(c, nullptr);
            continue;
        }
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->depth, n->depth + 1);
        ASSERT_EQ(c->line, n->line + at[k][0]);
        ASSERT_EQ(c->column, n->column + at[k][1]);
        ASSERT_EQ(c->x0, static_cast<float>(c->line & 511));
        ASSERT_EQ(c->z0, static_cast<float>(c->column & 511));
        ASSERT_LE(n->hMin, c->hMin);
        ASSERT_GE(n->hMax, c->hMax);
        checkNode(c);
    }
}

TEST_F(TerrainQuadtree, TheTreeHas5461NodesOfDepths0To6) {
    Build();
    std::vector<int32_t> byDepth(kTerrainTreeDepths, 0);
    countNodes(polytrn_Tree.root, &byDepth);
    EXPECT_EQ(byDepth, (std::vector<int32_t>{1, 4, 16, 64, 256, 1024, 4096}));
    EXPECT_EQ(polytrn_Tree.nodesUsed, kTerrainTreeNodes);
    EXPECT_EQ(polytrn_Tree.deepest, 6);
    checkNode(polytrn_Tree.root);
    // The root child k is quadrant slot k: 0 top-left, 1 bottom-left, 2 top-right.
    EXPECT_EQ(polytrn_Tree.root->children[1]->line, 512);
    EXPECT_EQ(polytrn_Tree.root->children[1]->column, 0);
    EXPECT_EQ(polytrn_Tree.root->children[2]->column, 512);
    EXPECT_FLOAT_EQ(polytrn_Tree.halfH, 45.0f);
    EXPECT_FLOAT_EQ(polytrn_Tree.halfV, 37.5f);
    EXPECT_EQ(game_CountCriticalErrors(), 0);
    polytrn_FreeQuadtree();
    EXPECT_EQ(polytrn_Tree.root, nullptr);
    EXPECT_EQ(polytrn_Tree.nodes, nullptr);
}

TEST_F(TerrainQuadtree, ATreeThatCannotBeAllocatedIsACriticalErrorAndDrawsNothing) {
    loadHeights("polydata");
    std::vector<void*> fillers;
    while (void* p = mem_GetMemId(65536, 32, 0, "filler", 1)) fillers.push_back(p);
    ASSERT_FALSE(fillers.empty());
    // One block of 65536 bytes goes back to leave room for small requests. 5461 nodes still do not
    // fit: that would be 12 bytes a node.
    mem_FreeMem(fillers.back());
    fillers.pop_back();
    polytrn_CreateQuadtreeRoot();
    for (void* p : fillers) mem_FreeMem(p);
    EXPECT_EQ(polytrn_Tree.root, nullptr);
    ASSERT_EQ(game_CountCriticalErrors(), 1);
    const std::string error = game_FormatCriticalError(0);
    EXPECT_NE(error.find("Polytrn"), std::string::npos) << error;
    EXPECT_NE(error.find("quadtree"), std::string::npos) << error;
}

TEST_F(TerrainQuadtree, AQuadrantIsRecordedWholeFromADistanceOf358Point4) {
    Build();
    TerrainNode* quadrant = polytrn_Tree.root->children[0];
    // Flat, the eye on the ground before the quadrant's near edge: d is the
    // gap less 16.
    struct Case {
        float d;
        int32_t whole;
    } cases[] = {{358.5f, 1}, {400.0f, 1}, {358.3f, 0}, {100.0f, 0}};
    for (const Case& c : cases) {
        // The near edge is at z = 0, so the gap is d + 16. The limit is 0.7 x the node's size, 0.7
        // x 512 = 358.4, and the cases lie on either side of it.
        setWalk(256.0f, 0.0f, -(c.d + 16.0f), kTerrainFlatKey);
        polytrn_ClearWalkLists();
        const View v = lookAlongZ(256.0f, 0.0f, -(c.d + 16.0f));
        quadrant->Walk(v.m, 0, 0);
        EXPECT_EQ(recordedAt(1), c.whole) << c.d;
        if (!c.whole) {
            EXPECT_GT(polytrn_Tree.lists.drawCount, 3) << c.d;
        }
        for (int32_t i = 0; i < polytrn_Tree.lists.drawCount; ++i) {
            const TerrainTileEntry& e = polytrn_Tree.lists.drawList[i];
            EXPECT_LE(e.depth, 4);
            EXPECT_GE(e.morph, 0);
            EXPECT_LE(e.morph, 15);
            // A key has the column in the high half and the line in the low half, with the flat
            // bit added.
            EXPECT_EQ(e.key, (static_cast<uint32_t>(e.node->column) << 16) + static_cast<uint32_t>(e.node->line) +
                                 kTerrainFlatKey);
        }
    }
}

TEST_F(TerrainQuadtree, NothingDeeperThanSize64IsRecordedWhateverTheDistance) {
    Build();
    // The eye above the ground inside the quadrant, looking along it.
    const float ground = static_cast<float>(sampleAt(200, 256)) / 256.0f;
    for (const float height : {2.0f, 200.0f}) {
        setWalk(256.0f, ground + height, 200.0f);
        polytrn_ClearWalkLists();
        const View v = lookAlongZ(256.0f, ground + height, 200.0f);
        polytrn_Tree.root->children[0]->Walk(v.m, 0, 0);
        ASSERT_GT(polytrn_Tree.lists.drawCount, 0);
        int32_t under = 0;
        for (int32_t i = 0; i < polytrn_Tree.lists.drawCount; ++i) {
            const TerrainTileEntry& e = polytrn_Tree.lists.drawList[i];
            EXPECT_LE(e.depth, 4);
            EXPECT_GE(e.node->size, 64);
            if (e.node->x0 <= 256.0f && 256.0f < e.node->x1 && e.node->z0 <= 200.0f && 200.0f < e.node->z1) {
                ++under;
                // Two units above the ground the eye is within 0.7 x 64 = 44.8 of the tile under
                // it, hence full refinement and morph 0.
                if (height < 10.0f) {
                    EXPECT_EQ(e.node->size, 64);
                    EXPECT_EQ(e.morph, 0);
                }
            }
        }
        if (height < 10.0f) {
            EXPECT_EQ(under, 1);
        }
    }
    // A leaf-size node far off is still recorded, at morph 15.
    TerrainNode leaf = handNode(4, 64, 0.0f, 1500.0f, 0.0f, 0.0f, 1);
    // The tile starts 1500 away, far beyond the end of the morph band but inside the far distance
    // of 2000.
    setWalk(32.0f, 0.0f, 0.0f);
    polytrn_ClearWalkLists();
    const View v = lookAlongZ(32.0f, 0.0f, 0.0f);
    leaf.Walk(v.m, 0, 0);
    ASSERT_EQ(polytrn_Tree.lists.drawCount, 1);
    EXPECT_EQ(polytrn_Tree.lists.drawList[0].morph, 15);
}

TEST_F(TerrainQuadtree, AQuadrantReachingAQuarterRadiusPastTheFarDistanceIsRefined) {
    Build();
    TerrainNode* quadrant = polytrn_Tree.root->children[0];
    const float r = quadrant->radius;
    setWalk(256.0f, 0.0f, -1500.0f, kTerrainFlatKey);
    const View v = lookAlongZ(256.0f, 0.0f, -1500.0f);
    // Depth of the quadrant's centre: 1500 to its near edge and 256 more. The near edge is well
    // past 358.4, so distance alone would record it whole; the far distance then lies 0.2 or 0.3
    // radii before the centre, on either side of the quarter.
    const float vz = 1500.0f + 256.0f;
    struct Case {
        float far;
        int32_t whole;
    } cases[] = {{vz - 0.2f * r, 1}, {vz - 0.3f * r, 0}};
    for (const Case& c : cases) {
        polytrn_Tree.walk.farDistance = c.far;
        polytrn_ClearWalkLists();
        quadrant->Walk(v.m, 0, 0);
        EXPECT_EQ(recordedAt(1), c.whole) << c.far;
        EXPECT_EQ(polytrn_Tree.lists.drawCount > 0, true) << c.far;
    }
    // Its sphere wholly past the far distance: nothing.
    polytrn_Tree.walk.farDistance = vz - r - 1.0f;
    polytrn_ClearWalkLists();
    quadrant->Walk(v.m, 0, 0);
    EXPECT_EQ(polytrn_Tree.lists.drawCount, 0);
}

TEST_F(TerrainQuadtree, ASideBandIsKeptFromDepth3WithoutTheBoxTest) {
    polytrn_ResetTree();
    polytrn_Tree.deepest = 6;
    // A tall box far to the left: its flat corners all lie outside the left
    // plane while its sphere's centre is between -r and -r/2 of it.
    struct Case {
        int32_t depth;
        float band;  // the centre's plane value in radii
        int32_t kept;
    } cases[] = {{3, -0.75f, 1}, {4, -0.75f, 1}, {2, -0.75f, 0}, {2, -0.4f, 1}, {3, -1.05f, 0}};
    for (const Case& c : cases) {
        // Made once at the origin for its radius, which depends on size and heights and not on
        // position: sqrt(64^2 + 100^2 + 64^2), about 134.9.
        TerrainNode n = handNode(c.depth, 128, 0.0f, 0.0f, 0.0f, 200.0f, 0);
        const float s = c.band * n.radius;
        // cz fixed at 257.2; cx from the band: (cx + cz) / sqrt 2 = s.
        const float cz = 257.2f, cx = s * std::sqrt(2.0f) - cz;
        // For a band of -0.75, cx is about -400.3. The corner nearest the plane is then at x =
        // -336.3, z = 321.2, whose sum is negative: the box is outside although its sphere crosses
        // the plane.
        n = handNode(c.depth, 128, cx - 64.0f, cz - 64.0f, 0.0f, 200.0f, 0);
        setWalk(0.0f, 0.0f, 0.0f, kTerrainFlatKey);
        polytrn_ClearWalkLists();
        const View v = lookAlongZ(0.0f, 0.0f, 0.0f);
        n.Walk(v.m, 0, 0);
        // From depth 3 the sphere alone decides, so the box at -0.75 is kept; at depth 2 the
        // corner test drops it.
        EXPECT_EQ(polytrn_Tree.lists.drawCount, c.kept) << c.depth << " " << c.band;
    }
}

TEST_F(TerrainQuadtree, MorphIs0AtSevenTenthsOfTheSizeAnd15FromItsBandsEnd) {
    polytrn_ResetTree();
    struct Case {
        // The morph is the whole number of 2.8-unit steps past 44.8, held to 0..15: at 65.8 that
        // is 21 / 2.8 = 7.5, so 7, and 15 is reached at 86.8.
        float d;
        int32_t morph;
    } cases[] = {{0.0f, 0}, {44.8f, 0}, {48.0f, 1}, {65.8f, 7}, {86.7f, 14}, {86.85f, 15}, {500.0f, 15}};
    for (const Case& c : cases) {
        TerrainNode n = handNode(4, 64, 0.0f, c.d + 16.0f, 0.0f, 0.0f, 1);
        setWalk(32.0f, 0.0f, 0.0f);
        polytrn_ClearWalkLists();
        const View v = lookAlongZ(32.0f, 0.0f, 0.0f);
        n.Walk(v.m, 0, 0);
        ASSERT_EQ(polytrn_Tree.lists.drawCount, 1) << c.d;
        EXPECT_EQ(polytrn_Tree.lists.drawList[0].morph, c.morph) << c.d;
    }
}

TEST_F(TerrainQuadtree, AFlatSectorCullsAndMeasuresAtHeight0ButNearCellsUseTheirOwn) {
    polytrn_ResetTree();
    // A leaf-size box 100 units up, the eye on the ground.
    struct Case {
        uint32_t flat;
        int32_t morph;
    } cases[] = {{0, 15}, {kTerrainFlatKey, 0}};
    for (const Case& c : cases) {
        // In the flat case d = 24 is under 44.8, hence morph 0. At the box's own height d is about
        // 91.7, past 86.8, hence 15.
        TerrainNode n = handNode(4, 64, 0.0f, 0.0f, 100.0f, 100.0f, 1);
        // 40 units before it: flat, d = 24; else d = sqrt(40^2 + 100^2) - 16.
        setWalk(32.0f, 0.0f, -40.0f, c.flat);
        polytrn_ClearWalkLists();
        const View v = lookAlongZ(32.0f, 0.0f, -40.0f);
        n.Walk(v.m, 0, 0);
        ASSERT_EQ(polytrn_Tree.lists.drawCount, 1) << c.flat;
        EXPECT_EQ(polytrn_Tree.lists.drawList[0].morph, c.morph) << c.flat;
        EXPECT_EQ(polytrn_Tree.lists.drawList[0].key & kTerrainFlatKey, c.flat);
    }
    // A terminal cell 30 up: its near distance is 30 even in a flat sector.
    TerrainNode cell = handNode(6, 16, 16.0f, 16.0f, 30.0f, 30.0f, 1);
    setWalk(20.0f, 0.0f, 20.0f, kTerrainFlatKey);
    // The sector lies at x = -512 and z = 1024. The eye moves with it, so inside the sector it
    // stays at (20, 20), within the cell, and the height of 30 is the whole distance.
    polytrn_Tree.walk.ox = -512;
    polytrn_Tree.walk.oz = 1024;
    polytrn_Tree.walk.eye[0] = -512.0f + 20.0f;
    polytrn_Tree.walk.eye[2] = 1024.0f + 20.0f;
    cell.line = 16;
    cell.column = 16;
    polytrn_ClearWalkLists();
    cell.CollectNear();
    ASSERT_EQ(polytrn_Tree.lists.nearCount, 1);
    EXPECT_FLOAT_EQ(polytrn_Tree.lists.nearList[0].distance, 30.0f);
    // Sector -1 along x, 2 along z: (-1024 + 16) mod 32768 and 2048 + 16.
    EXPECT_EQ(polytrn_Tree.lists.nearKeys[0], (32768u - 1024u + 16u) | (2048u + 16u) << 16 | kTerrainFlatKey);
    // Doubled with foliage mode 1 or coarse near cells: 60 is past 48.
    polytrn_Tree.walk.coarseNear = 1;
    polytrn_ClearWalkLists();
    cell.CollectNear();
    EXPECT_EQ(polytrn_Tree.lists.nearCount, 0);
}

TEST_F(TerrainQuadtree, APrefetchWalkAddsKeysOnlyWithinItsBudget) {
    polytrn_ResetTree();
    TerrainNode n = handNode(4, 64, 0.0f, 100.0f, 0.0f, 0.0f, 1);
    n.line = 64;
    n.column = 128;
    setWalk(32.0f, 0.0f, 0.0f);
    const View v = lookAlongZ(32.0f, 0.0f, 0.0f);
    // With a budget of 5, three walks of one node leave 4: its key is added once and paid for
    // once, while each walk still makes a prefetch entry.
    struct Case {
        int32_t budget;
        int32_t walks;
        int32_t keys, budgetLeft;
    } cases[] = {{0, 2, 0, 0}, {1, 1, 1, 0}, {5, 3, 1, 4}};
    for (const Case& c : cases) {
        polytrn_ClearWalkLists();
        polytrn_Tree.lists.buildBudget = c.budget;
        // The walk's second argument selects prefetching, the third the bounds mode.
        for (int32_t i = 0; i < c.walks; ++i) n.Walk(v.m, 1, 0);
        EXPECT_EQ(polytrn_Tree.lists.prefetchCount, c.walks) << c.budget;
        EXPECT_EQ(polytrn_Tree.lists.drawCount, 0);
        EXPECT_EQ(polytrn_Tree.lists.depthKeyCount[4], c.keys) << c.budget;
        EXPECT_EQ(polytrn_Tree.lists.buildBudget, c.budgetLeft) << c.budget;
        if (c.keys) {
            EXPECT_EQ(polytrn_Tree.lists.depthKeys[4][0], (128u << 16) + 64u);
        }
    }
}

TEST_F(TerrainQuadtree, FullListsDropFurtherEntries) {
    polytrn_ResetTree();
    // A near terminal cell recorded in draw mode with foliage on: a tile,
    // a key and a near cell each walk.
    TerrainNode cell = handNode(6, 16, 0.0f, 10.0f, 0.0f, 0.0f, 1);
    setWalk(8.0f, 0.0f, 0.0f);
    polytrn_Tree.walk.foliageMode = 2;
    polytrn_Tree.walk.nearDetail = 1;
    const View v = lookAlongZ(8.0f, 0.0f, 0.0f);
    polytrn_ClearWalkLists();
    // 300 walks overrun each limit: 224 tiles, 32 keys at depth 6, 128 near cells. In draw mode
    // the repeated key is added again, unlike in a prefetch walk.
    for (int32_t i = 0; i < 300; ++i) cell.Walk(v.m, 0, 0);
    EXPECT_EQ(polytrn_Tree.lists.drawCount, 224);
    EXPECT_EQ(polytrn_Tree.lists.depthKeyCount[6], 32);
    EXPECT_EQ(polytrn_Tree.lists.nearCount, 128);
    EXPECT_EQ(polytrn_Tree.lists.nearKeyCount, 128);
    polytrn_ClearWalkLists();
    // A large budget, so the tile limit is what stops the list. A prefetch walk gathers no near
    // cells.
    polytrn_Tree.lists.buildBudget = 1000;
    for (int32_t i = 0; i < 300; ++i) cell.Walk(v.m, 1, 0);
    EXPECT_EQ(polytrn_Tree.lists.prefetchCount, 224);
    EXPECT_EQ(polytrn_Tree.lists.nearCount, 0);
}

TEST_F(TerrainQuadtree, BoundsModeRefinesToLeafSizeAndReportsLocalBoxes) {
    Build();
    setWalk(256.0f + 512.0f, 300.0f, -400.0f);
    // The sector offset and the eye move by 512 together, so the quadrant is seen as if neither
    // had moved. The x bounds still come out within 0..512, which shows they are local to the
    // sector.
    polytrn_Tree.walk.ox = 512;
    const View v = lookAlongZ(256.0f + 512.0f, 300.0f, -400.0f);
    polytrn_Tree.root->children[0]->Walk(v.m, 0, 1);
    const TerrainWalkLists& l = polytrn_Tree.lists;
    EXPECT_EQ(l.drawCount, 0);
    EXPECT_GE(l.boundsMin[0], 0.0f);
    EXPECT_LE(l.boundsMax[0], 512.0f);
    // The reported boxes come from nodes inside the quadrant, so their heights lie within its own
    // range.
    EXPECT_GE(l.boundsMin[1], polytrn_Tree.root->children[0]->hMin);
    EXPECT_LE(l.boundsMax[1], polytrn_Tree.root->children[0]->hMax);
    EXPECT_LT(l.boundsMin[2], l.boundsMax[2]);
}

}  // namespace

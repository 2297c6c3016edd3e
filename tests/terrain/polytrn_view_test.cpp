// The view passes over the sample terrain: the sector window round the eye,
// what the sector map shows past its edge, the view words the passes keep,
// the motion prefetch and the entries' views of the view record; and the
// walk's invariants from three cameras.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/render.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_view.h"
#include "terrain_view_fixture.h"
#include "world/view.h"

using namespace terraintest;

namespace {

// Straight down from high enough that all 121 window sectors lie well
// inside the view: each is recorded once, whole, as its quadrant node.
TerrainView highOver(float ex, float ez) { return cameraView(ex, 12000.0f, ez, 0.0f, 90.0f, 20000.0f); }

// Entry origins are in render units, 512 to a sector, so an origin of (-2560, 1024) becomes sector
// (-5, 2). A set folds several tiles of one sector into one member, so callers that need each
// sector recorded once must check drawCount as well.
std::set<std::pair<int32_t, int32_t>> recordedSectors() {
    std::set<std::pair<int32_t, int32_t>> out;
    const TerrainWalkLists& l = polytrn_Tree.lists;
    for (int32_t i = 0; i < l.drawCount; ++i) out.insert({l.drawList[i].ox / 512, l.drawList[i].oz / 512});
    return out;
}

// Gives the first entry whose origin is the sector's corner, or null when the last pass recorded
// none. The pointer leads into the shared draw list, so read it before the next pass refills that
// list.
const TerrainTileEntry* entryAt(int32_t a, int32_t b) {
    const TerrainWalkLists& l = polytrn_Tree.lists;
    for (int32_t i = 0; i < l.drawCount; ++i)
        if (l.drawList[i].ox == a * 512 && l.drawList[i].oz == b * 512) return &l.drawList[i];
    return nullptr;
}

using TerrainViewPass = TerrainViewTest;

// The first sector on each axis is the eye cut to an integer, shifted right by 9, less 5. For x =
// 1023.9 that is 1023 >> 9 = 1, so -4; for z = -1024 it is -2, so -7. The shift rounds down where
// the cut rounds toward zero, which is why the negative rows matter.
TEST_F(TerrainViewPass, TheWindowIsTheElevenByElevenSectorsRoundTheTruncatedEye) {
    struct Case {
        float x, z;
        int32_t firstA, firstB;  // the window's first sector along render x and z
    } cases[] = {
        {256.0f, 256.0f, -5, -5},
        {-0.5f, 2600.0f, -5, 0},     // -0.5 truncates to 0: sector 0
        {-512.5f, -0.5f, -6, -5},    // -512 >> 9: sector -1, not -2
        {1023.9f, -1024.0f, -4, -7},
        {-1536.0f, 511.9f, -8, -5},
    };
    Load();
    for (const Case& c : cases) {
        const TerrainView view = highOver(c.x, c.z);
        polytrn_PrepareView(&view);
        std::set<std::pair<int32_t, int32_t>> want;
        for (int32_t a = c.firstA; a < c.firstA + 11; ++a)
            for (int32_t b = c.firstB; b < c.firstB + 11; ++b) want.insert({a, b});
        EXPECT_EQ(recordedSectors(), want) << c.x << " " << c.z;
        // The set comparison above cannot see a sector recorded twice; the count of 11 * 11
        // entries can.
        EXPECT_EQ(polytrn_Tree.lists.drawCount, 121) << c.x << " " << c.z;
    }
}

// A nonzero map value n stands for child n - 1 of the root, so with this map a sector's slot is
// (line + column) % 4. Sector (5, -2) clamps to (5, 0), slot 1, and wraps to (5, 14), slot 19 % 4
// = 3. The rows past the edge are chosen so that the two modes give different slots.
TEST_F(TerrainViewPass, SectorsPastTheMapRepeatTheEdgeOrWrapSixteenBack) {
    struct Case {
        int32_t a, b;  // a window sector round the eye in sector (0, 0)
        int32_t slotClamped, slotWrapped;
    } cases[] = {
        {-1, 3, 3, 2},   // map (0, 3) or (15, 3)
        {-5, -5, 0, 2},  // (0, 0) or (11, 11)
        {5, -2, 1, 3},   // (5, 0) or (5, 14)
        {-3, 0, 0, 1},   // (0, 0) or (13, 0)
        {3, 4, 0, 0},    // (3, 4) inside: no terrain, drawn flat
    };
    for (const bool wrap : {false, true}) {
        Load([wrap](TerrainConfig& c) {
            for (int32_t line = 0; line < 16; ++line)
                for (int32_t column = 0; column < 16; ++column)
                    c.sectorMap[line][column] = static_cast<uint32_t>(1 + (line + column) % 4);
            // The other values are the same with line and column swapped, so this cell alone fixes
            // which index is which: a is the line and b the column. Read the other way round,
            // sector (3, 4) would take 1 + 7 % 4 = 4, which is slot 3 and not flat.
            c.sectorMap[3][4] = 0;
            c.wrapX = c.wrapY = wrap ? 1 : 0;
        });
        const TerrainView view = highOver(256.0f, 256.0f);
        polytrn_PrepareView(&view);
        for (const Case& c : cases) {
            const TerrainTileEntry* e = entryAt(c.a, c.b);
            ASSERT_NE(e, nullptr) << c.a << " " << c.b;
            const int32_t slot = wrap ? c.slotWrapped : c.slotClamped;
            EXPECT_EQ(e->node, polytrn_Tree.root->children[slot]) << c.a << " " << c.b << " wrap " << wrap;
            // A sector without terrain still gets an entry on child 0, so its slot looks like that
            // of value 1; the flat bit in the key tells the two apart.
            const bool flat = c.a == 3 && c.b == 4;
            EXPECT_EQ((e->key & kTerrainFlatKey) != 0, flat) << c.a << " " << c.b;
        }
        // A reflection view skips the sector without terrain and keeps the rest.
        TerrainView clip = view;
        clip.clipMode = 1;
        polytrn_PrepareView(&clip);
        EXPECT_EQ(entryAt(3, 4), nullptr);
        // With the eye in sector (0, 0) the window runs from -5 to 5, and in either mode just one
        // of its sectors reads the zero cell, so 121 less 1 remain.
        EXPECT_EQ(polytrn_Tree.lists.drawCount, 120);
        // The next round loads the whole terrain again, so this round's maps have to go first.
        polytrn_FreeMaps();
    }
}

TEST_F(TerrainViewPass, AViewTakesItsWordsAndKeepsTheFarDistanceUnlessItGivesOne) {
    struct Case {
        float far;
        float lodScale;
        float wantFar;  // after a view of far 700 before it
    } cases[] = {{0.0f, 1.0f, 700.0f}, {-5.0f, 0.5f, 700.0f}, {1500.0f, 1.33f, 1500.0f}};
    Load();
    // Detail 0.5 turns into a factor of 0.625 on each view's own lodScale, so the 1.33 row expects
    // 0.83125. The last argument comes back as foliageMode.
    polytrn_SetDetailLevel(0.5f, 0, 0, 2);
    for (const Case& c : cases) {
        // Sets the far distance to 700 in each round, since a round that gave its own, such as
        // 1500, would otherwise leave that behind for the next.
        TerrainView first = cameraView(256.0f, 300.0f, 256.0f, 0.0f, 10.0f, 700.0f);
        polytrn_PrepareView(&first);
        TerrainView view = cameraView(300.0f, 200.0f, 100.0f, 30.0f, 5.0f, c.far);
        view.lodScale = c.lodScale;
        view.maxDepth = 4;
        view.coarseNear = 1;
        view.nearDetail = 0;
        view.clipHeight = 12.5f;
        view.clipMode = 1;
        view.fov = 60.0f;
        polytrn_PrepareView(&view);
        const TerrainWalkParams& w = polytrn_Tree.walk;
        EXPECT_FLOAT_EQ(w.farDistance, c.wantFar) << c.far;
        EXPECT_FLOAT_EQ(w.lodScale, 0.625f * c.lodScale) << c.far;
        EXPECT_EQ(w.maxDepth, 4);
        EXPECT_EQ(w.coarseNear, 1u);
        EXPECT_EQ(w.nearDetail, 0u);
        EXPECT_EQ(w.foliageMode, 2);
        EXPECT_FLOAT_EQ(w.eye[2], 100.0f);
        EXPECT_FLOAT_EQ(polytrn_View.clipHeight, 12.5f);
        EXPECT_EQ(polytrn_View.clipMode, 1u);
        // Half the view's fov of 60, in degrees.
        EXPECT_FLOAT_EQ(polytrn_Tree.halfH, 30.0f);
    }
}

TEST_F(TerrainViewPass, APrefetchOrBoundsPassKeepsTheLastPlanesAndTheFrame) {
    Load();
    // Right after start-up: the 90-degree planes, whatever the view says.
    TerrainView narrow = cameraView(256.0f, 300.0f, 256.0f, 0.0f, 10.0f);
    narrow.fov = 30.0f;
    polytrn_PrefetchView(&narrow);
    EXPECT_FLOAT_EQ(polytrn_Tree.halfH, 45.0f);
    // A prefetch pass fills a list of its own and leaves the draw list empty.
    EXPECT_GT(polytrn_Tree.lists.prefetchCount, 0);
    EXPECT_EQ(polytrn_Tree.lists.drawCount, 0);
    EXPECT_EQ(polytrn_View.frame, 0u);
    polytrn_MeasureView(&narrow);
    EXPECT_FLOAT_EQ(polytrn_Tree.halfH, 45.0f);
    EXPECT_EQ(polytrn_View.frame, 0u);
    // A prepare pass sets them and counts the frame; the others keep them.
    polytrn_PrepareView(&narrow);
    EXPECT_FLOAT_EQ(polytrn_Tree.halfH, 15.0f);
    EXPECT_EQ(polytrn_View.frame, 1u);
    TerrainView wide = narrow;
    wide.fov = 90.0f;
    // Kept because the bounds pass has to leave the draw list of the prepare pass before it as it
    // was, unlike the prefetch further down, which empties it.
    const int32_t drawn = polytrn_Tree.lists.drawCount;
    polytrn_MeasureView(&wide);
    EXPECT_FLOAT_EQ(polytrn_Tree.halfH, 15.0f);
    EXPECT_EQ(polytrn_Tree.lists.drawCount, drawn);  // the bounds pass leaves the lists
    EXPECT_LT(polytrn_Tree.lists.boundsMin[1], polytrn_Tree.lists.boundsMax[1]);
    polytrn_PrefetchView(&wide);
    EXPECT_FLOAT_EQ(polytrn_Tree.halfH, 15.0f);
    EXPECT_EQ(polytrn_Tree.lists.drawCount, 0);
    EXPECT_EQ(polytrn_View.frame, 1u);
}

// A camera that turned since the last prepared view: the prediction turns it
// on and builds one mesh of where it looks next, unless the eye moved 2 units
// or more on an axis, or the view asks for coarse near cells.
TEST_F(TerrainViewPass, TheMotionPrefetchBuildsOneMeshOnlyForASlowCamera) {
    // The limit holds for each axis by itself, not for the distance: a move of 1.9 on all three
    // axes is about 3.3 units long and still counts as slow. Exactly 2 is already too far, in
    // either direction.
    struct Case {
        float move[3];
        uint32_t coarseNear;
        int32_t decodes;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0, 1},  {{1.9f, -1.9f, 1.9f}, 0, 1}, {{2.0f, 0.0f, 0.0f}, 0, 0},
        {{0.0f, -2.0f, 0.0f}, 0, 0}, {{0.0f, 0.0f, 2.5f}, 0, 0},  {{0.0f, 0.0f, 0.0f}, 1, 0},
    };
    Load();
    // Has to follow Load, because the level records are built from the height samples it puts in
    // polytrn_Maps.
    OpenMeshes();
    const float ey = groundAt(2048.0f, 2048.0f) + 30.0f;
    for (const Case& c : cases) {
        TerrainView now = cameraView(2048.0f, ey, 2048.0f, 0.0f, 5.0f);
        now.coarseNear = c.coarseNear;
        // Everything the view needs is cached; unmoved, the prediction sees the same.
        polytrn_PrepareView(&now);
        // The decode count only grows over the rounds, so each case is measured from the count
        // once its own view is cached.
        const int32_t cached = decodedTotal();
        polytrn_PrepareView(&now);
        ASSERT_EQ(decodedTotal(), cached);
        // The earlier pose lies back by the case's move and is turned 20 degrees away from the
        // present one, so there is a turn to carry on in each case.
        const TerrainView before =
            cameraView(2048.0f - c.move[0], ey - c.move[1], 2048.0f - c.move[2], -20.0f, 5.0f);
        // The previous view is written straight into the record. Running a pass from that pose
        // would decode meshes of its own and spoil the count.
        std::copy(before.viewMatrix, before.viewMatrix + 16, polytrn_View.previousMatrix);
        std::copy(before.eye, before.eye + 3, polytrn_View.previousEye);
        polytrn_PrepareView(&now);
        EXPECT_EQ(decodedTotal() - cached, c.decodes) << c.move[0] << " " << c.move[1] << " " << c.move[2];
    }
}

TEST_F(TerrainViewPass, TheEntriesViewTheCurrentRecordAsTheirRowsSay) {
    Load();
    ViewRecord& r = view_Current;
    r = ViewRecord{};
    r.x = 300 << 16;     // render z
    // The shift is done on the positive number and negated after, as shifting a negative value
    // left is not defined in older C++. World y runs against render x, hence the sign.
    r.y = -(700 << 16);  // render x 700
    r.z = 400 << 16;     // render height
    r.fov = 75 << 16;
    const TerrainView v = cameraView(700.0f, 400.0f, 300.0f, 15.0f, 20.0f);
    std::copy(v.viewMatrix, v.viewMatrix + 16, r.viewMatrix);
    TerrainView built;
    polytrn_ViewFromRecord(&r, 0.7f, 123.0f, 1, 9, 1, &built);
    EXPECT_FLOAT_EQ(built.eye[0], 700.0f);
    EXPECT_FLOAT_EQ(built.eye[1], 400.0f);
    EXPECT_FLOAT_EQ(built.eye[2], 300.0f);
    EXPECT_FLOAT_EQ(built.fov, 75.0f);
    EXPECT_TRUE(std::equal(built.viewMatrix, built.viewMatrix + 16, v.viewMatrix));
    EXPECT_EQ(built.wireframe + built.untextured + built.clipMode, 0u);

    // Each row is one entry point with the walk words it must leave behind. The two rows with 0
    // frames go through the prefetch and bounds passes, which set the walk words too but do not
    // count a frame.
    struct Case {
        const char* name;
        void (*run)();
        float lodScale, far;
        uint32_t nearDetail, coarseNear;
        uint32_t frames;  // prepare passes it runs
    } cases[] = {
        {"RenderFromCamera(0)", [] { polytrn_RenderFromCamera(0); }, 1.0f, 900.0f, 1, 0, 1},
        {"RenderFromCamera(1)", [] { polytrn_RenderFromCamera(1); }, 1.33f, 900.0f, 1, 0, 1},
        {"PrefetchCameraView", [] { polytrn_PrefetchCameraView(); }, 1.0f, 900.0f, 1, 0, 0},
        {"PrepareCubeFace", [] { polytrn_PrepareCubeFace(); }, 0.1f, 900.0f, 0, 0, 1},
        {"UpdateWaterVisibility", [] { polytrn_UpdateWaterVisibility(); }, 1.0f, 900.0f, 1, 0, 0},
    };
    polytrn_SetDetailLevel(1.0f, 0, 0, 0);
    for (const Case& c : cases) {
        // Values that no row expects, so that a run which fails to write the words cannot pass on
        // what the row before it left.
        polytrn_Tree.walk.farDistance = 5.0f;
        polytrn_Tree.walk.maxDepth = 0;
        // 900.5 in 16.16 fixed point; the expected 900 shows that the fraction is dropped.
        env_ViewDistance = (900 << 16) + 0x8000;  // whole units
        const uint32_t frame = polytrn_View.frame;
        c.run();
        const TerrainWalkParams& w = polytrn_Tree.walk;
        EXPECT_FLOAT_EQ(w.lodScale, c.lodScale) << c.name;
        EXPECT_FLOAT_EQ(w.farDistance, c.far) << c.name;
        EXPECT_EQ(w.nearDetail, c.nearDetail) << c.name;
        EXPECT_EQ(w.coarseNear, c.coarseNear) << c.name;
        EXPECT_EQ(w.maxDepth, 100) << c.name;
        EXPECT_FLOAT_EQ(w.eye[0], 700.0f) << c.name;
        EXPECT_EQ(polytrn_View.frame - frame, c.frames) << c.name;
    }
    // No view distance: the far distance stays.
    env_ViewDistance = 0;
    polytrn_RenderFromCamera(0);
    EXPECT_FLOAT_EQ(polytrn_Tree.walk.farDistance, 900.0f);
}

TEST_F(TerrainViewPass, WaterIsDrawnOnlyWhenTheLowestGroundInViewIsAtTheWaterLevel) {
    Load();
    view_Current = ViewRecord{};
    const TerrainView v = cameraView(2048.0f, 600.0f, 2048.0f, 0.0f, 30.0f);
    std::copy(v.viewMatrix, v.viewMatrix + 16, view_Current.viewMatrix);
    // The record holds the eye apart from the matrix, so both must describe the same camera:
    // render (2048, 600, 2048) is world x 2048, y -2048, z 600.
    view_Current.x = 2048 << 16;
    view_Current.y = -(2048 << 16);
    view_Current.z = 600 << 16;
    view_Current.fov = 90 << 16;
    env_ViewDistance = 2000 << 16;
    // This first run is there to measure the lowest ground in view; the cases below then place the
    // water round that height.
    polytrn_UpdateWaterVisibility();
    const float lowest = polytrn_Tree.lists.boundsMin[1];
    // Stops the test if no sensible ground was measured, and keeps the conversion to 16.16 below
    // the int32 limit of 32768 units.
    ASSERT_LT(lowest, 1000.0f);
    const int32_t level = static_cast<int32_t>(lowest * 65536.0f);
    struct Case {
        // Water shows when its level is equal to or above the lowest ground. One step of 1/65536
        // unit below that is enough to hide it.
        int32_t waterLevel;
        uint32_t visible;
    } cases[] = {{level, 1}, {level + 65536, 1}, {level - 1, 0}, {-(1 << 30), 0}};
    for (const Case& c : cases) {
        env_WaterLevel = c.waterLevel;
        polytrn_UpdateWaterVisibility();
        EXPECT_EQ(polytrn_View.waterVisible, c.visible) << c.waterLevel;
    }
    env_WaterLevel = 0;
    env_ViewDistance = 0;
}

// ---- The walk's invariants from three cameras ----

struct Camera {
    const char* name;
    float x, above, z;  // above the ground under the eye
    float yaw, pitch, far;
};

// The sector box (heights 0 to the map's highest) nearest the view's
// forward axis: its smallest depth, and whether its centre lies inside the
// view with room to spare.
struct SectorSight {
    float nearestDepth;
    bool centreInside;
};
SectorSight sightOf(const TerrainView& v, int32_t a, int32_t b, float top) {
    SectorSight s{1e30f, false};
    const float* m = v.viewMatrix;
    // Fills out with the whole view-space point, not just its depth: the point as a row vector
    // times the matrix, with the translation in m[12] to m[14]. out[2] is the depth.
    auto depth = [m](float x, float y, float z, float out[3]) {
        for (int32_t i = 0; i < 3; ++i) out[i] = x * m[i] + y * m[4 + i] + z * m[8 + i] + m[12 + i];
    };
    // The bits of k pick the corner: bit 0 the far x side, bit 1 the top, bit 2 the far z side, so
    // k = 5 is the bottom corner at +512 on both axes. Depth is linear over the box, so its
    // smallest value lies at a corner.
    for (int32_t k = 0; k < 8; ++k) {
        float p[3];
        depth(static_cast<float>(a * 512 + (k & 1) * 512), (k & 2) ? top : 0.0f,
              static_cast<float>(b * 512 + ((k >> 2) & 1) * 512), p);
        s.nearestDepth = std::min(s.nearestDepth, p[2]);
    }
    float c[3];
    depth(static_cast<float>(a * 512 + 256), top * 0.5f, static_cast<float>(b * 512 + 256), c);
    const float h = std::tan(v.fov * 0.5f * 3.14159265f / 180.0f);
    // The vertical angle is taken as 5/6 of the horizontal one: a fov of 90 gives 75 degrees, so
    // vv is about 0.767 where h is 1.
    const float vv = std::tan(v.fov * 0.8333333f * 0.5f * 3.14159265f / 180.0f);
    // The 400 units of room exceed the 362 from a sector's centre to its corner on the ground
    // plane. At fov 90 a centre 1000 deep must lie within 600 sideways and about 367 up or down.
    s.centreInside = c[2] > 400.0f && std::fabs(c[0]) < h * c[2] - 400.0f && std::fabs(c[1]) < vv * c[2] - 400.0f &&
                     c[2] + 400.0f < v.farDistance;
    return s;
}

TEST_F(TerrainViewPass, TheWalkFromThreeCamerasKeepsItsInvariants) {
    const Camera cameras[] = {
        {"centre", 4096.0f, 3.0f, 4096.0f, 30.0f, 2.0f, 2000.0f},
        {"map edge", 100.0f, 3.0f, 60.0f, 225.0f, 3.0f, 2000.0f},
        {"high up", 4096.0f, 2500.0f, 4096.0f, 60.0f, 50.0f, 6000.0f},
    };
    Load();
    float top = 0.0f;
    // Samples are in 1/256 of a render unit. Using the highest one as the ceiling of every sector
    // box keeps all the ground inside it, so the box's smallest depth is never larger than that of
    // the ground itself.
    for (int32_t i = 0; i < 1024 * 1024; ++i) top = std::max(top, static_cast<float>(polytrn_Maps.heights[i]) / 256.0f);
    for (const Camera& cam : cameras) {
        const float ground = groundAt(cam.x, cam.z);
        const TerrainView v = cameraView(cam.x, ground + cam.above, cam.z, cam.yaw, cam.pitch, cam.far);
        polytrn_PrepareView(&v);
        const TerrainWalkLists& l = polytrn_Tree.lists;
        ASSERT_GT(l.drawCount, 0) << cam.name;
        ASSERT_LE(l.drawCount, kTerrainDrawEntries) << cam.name;
        for (int32_t i = 0; i < l.drawCount; ++i) {
            const TerrainTileEntry& e = l.drawList[i];
            ASSERT_GE(e.morph, 0) << cam.name;
            ASSERT_LE(e.morph, 15) << cam.name;
            ASSERT_GE(e.node->size, kTerrainLeafSize) << cam.name;
        }
        // The same cut and shift the window uses: 4096 gives sector 8, so sectors 3 to 13 are
        // checked.
        const int32_t cx = static_cast<int32_t>(cam.x) >> 9, cz = static_cast<int32_t>(cam.z) >> 9;
        const std::set<std::pair<int32_t, int32_t>> recorded = recordedSectors();
        for (int32_t a = cx - 5; a <= cx + 5; ++a)
            for (int32_t b = cz - 5; b <= cz + 5; ++b) {
                const SectorSight s = sightOf(v, a, b, top);
                const bool has = recorded.count({a, b}) != 0;
                // The two checks cover the clear cases only. A sector that is partly in view, or
                // near the far distance, may be recorded or not.
                if (s.nearestDepth > v.farDistance) {
                    EXPECT_FALSE(has) << cam.name << " " << a << " " << b;
                }
                // A full list may have had no room for a sector in plain view, so its absence
                // counts as an error only while entries are left.
                if (s.centreInside && l.drawCount < kTerrainDrawEntries) {
                    EXPECT_TRUE(has) << cam.name << " " << a << " " << b;
                }
            }
        // The rule below is for an eye close to the ground; from 2500 units up the tile underneath
        // may be a coarser one.
        if (cam.above > 10.0f) continue;
        // The tile under an eye near the ground is a leaf tile without morph.
        bool found = false;
        for (int32_t i = 0; i < l.drawCount; ++i) {
            const TerrainTileEntry& e = l.drawList[i];
            // A tile's corner is its sector's origin plus the node's offset within the sector, as
            // nodes are shared by sectors that use the same terrain.
            const float x0 = static_cast<float>(e.ox) + e.node->x0, z0 = static_cast<float>(e.oz) + e.node->z0;
            // The near edge belongs to the tile and the far edge to its neighbour. This matters
            // for the centre camera, whose eye at 4096 stands exactly on a sector boundary.
            if (cam.x < x0 || cam.x >= x0 + static_cast<float>(e.node->size) || cam.z < z0 ||
                cam.z >= z0 + static_cast<float>(e.node->size))
                continue;
            found = true;
            EXPECT_EQ(e.node->size, kTerrainLeafSize) << cam.name;
            EXPECT_EQ(e.morph, 0) << cam.name;
        }
        // Without this, a walk that recorded no tile under the eye would pass, as the checks in
        // the loop would not run.
        EXPECT_TRUE(found) << cam.name;
    }
}

}  // namespace

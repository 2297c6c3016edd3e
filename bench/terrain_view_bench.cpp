// A terrain frame at 1024 x 768 on the software rasteriser from a camera
// near the ground: the prepare pass (the walk over the 11 x 11 sectors, the
// cache lookups) and the lit tile drawing, against the same cached meshes
// drawn through the device in a plain loop, one draw per tile; and the
// walk's share of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_layer.h"
#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "ratio_report.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_lod.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_quadtree.h"
#include "terrain/polytrn_view.h"
#include "terrain_sample.h"

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

// A copy of a cached mesh's record with the matrix that puts it in place. PlainFrame draws from
// the buffers the record names, so they must stay alive and unchanged after Open.
struct PlainTile {
    LodCellMesh mesh;
    gfx8::Matrix world;
};

struct Bench {
    BenchLayer layer;
    bool tried = false, ok = false;
    std::string error;
    // The same matrix is held twice: view goes to the terrain calls and viewMatrix to
    // gsys_SetCamera. They must stay equal, or the tiles would be chosen for one camera and drawn
    // from another.
    TerrainView view{};
    RenderMatrix viewMatrix{};
    std::vector<PlainTile> tiles;

    // A camera 2 units above the ground looking along the map's columns,
    // slightly down.
    void MakeView() {
        // Render x is minus the terrain's y and render z is the terrain's x, which is why the
        // height below is asked for at (ez, -ex). The result is 16.16 and is divided by 65536
        // before the 2 units are added.
        const float ex = 1800.0f, ez = 2300.0f;
        const float ey = static_cast<float>(polytrn_GetHeight(static_cast<int32_t>(ez * 65536.0f),
                                                              static_cast<int32_t>(-ex * 65536.0f))) /
                             65536.0f +
                         2.0f;
        // From 2 units up, this pitch meets flat ground about 40 units ahead.
        const float pitch = 0.05f;  // radians, down
        const float c = std::cos(pitch), s = std::sin(pitch);
        // Rows of the world-to-view matrix: right (1, 0, 0), up (0, c, s), forward (0, -s, c).
        const float m[16] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, -ex, -(ey * c + ez * s), ey * s - ez * c, 1};
        // The fourth row is minus the eye's dot product with each axis, so the eye itself maps to
        // the origin. For y: ey * c + ez * s - (ey * c + ez * s) = 0. Moving the eye means
        // computing this row again.
        std::memcpy(view.viewMatrix, m, sizeof m);
        std::memcpy(viewMatrix.m, m, sizeof m);
        view.eye[0] = ex;
        view.eye[1] = ey;
        view.eye[2] = ez;
        view.fov = 90.0f;
        view.lodScale = 1.0f;
        view.farDistance = 2000.0f;
        view.nearDetail = 1;
        view.maxDepth = 100;
    }

    // Builds everything once for all users of the bench. The heights come first, then the bounds
    // and the quadtree over them, then the levels; the meshes and the camera follow once the layer
    // is open, and a few warming frames come last.
    bool Open() {
        if (tried) return ok;
        tried = true;
        const std::string set = bench_LoadSampleHeights("terrain_view");
        // A failure of the bounds is not reported here: the root is then not created, and the test
        // of polytrn_Tree.root below catches it.
        if (polytrn_BuildBounds() == 0) polytrn_CreateQuadtreeRoot();
        polytrn_InitLevels(1024, 64, polytrn_Maps.heights, "sample.pd");
        polytrn_SetLodLocks(polytrn_Maps.config.lockTopLeft, polytrn_Maps.config.lockTopRight,
                            polytrn_Maps.config.lockBottomLeft, polytrn_Maps.config.lockBottomRight);
        polytrn_SetDetailLevel(1.0f, 0, 0, 0);
        if (polytrn_Tree.root == nullptr || polytrn_Lod.levelCount == 0) {
            error = "no terrain";
            return false;
        }
        if (!layer.Open("terrain_view", kWidth, kHeight, 0xFF6080A0, &error)) return false;
        std::filesystem::remove_all(set);
        gsys_ResetScene(4000);
        polytrn_CreateLevelMeshes(1.0f);
        MakeView();
        // Everything the view needs cached before it is measured.
        for (int32_t i = 0; i < 4; ++i) TerrainFrame();
        // These are the lists the last warming frame left, so the plain loop gets the tiles that
        // the terrain frame draws for this camera.
        const TerrainWalkLists& l = polytrn_Tree.lists;
        for (int32_t i = 0; i < l.drawCount; ++i) {
            const TerrainTileEntry& e = l.drawList[i];
            PlainTile t{};
            // A tile whose mesh cannot be had is left out, which would make the plain frame's
            // tiles counter smaller than the terrain frame's.
            if (polytrn_GetLevelCellMesh(e.depth, e.key, e.morph, &t.mesh) != 0) continue;
            // An identity matrix with the tile's offset in its fourth row, the place for a
            // translation with row vectors. With ox 512 and oz 1024, a vertex at (1, 5, 2) is
            // drawn at (513, 5, 1026).
            for (int32_t k = 0; k < 4; ++k) t.world.m[k][k] = 1.0f;
            t.world.m[3][0] = static_cast<float>(e.ox);
            t.world.m[3][2] = static_cast<float>(e.oz);
            tiles.push_back(t);
        }
        // With no tiles the plain loop would time an empty frame and the ratio would mean nothing,
        // so this counts as a failure.
        ok = !tiles.empty();
        if (!ok) error = "no tile drawn";
        return ok;
    }

    void SetCamera() {
        gsys_SetViewport(0, 0, kWidth, kHeight);
        gsys_SetCamera(&viewMatrix, view.fov);
    }

    // Preparing comes before drawing, since it makes the lists the drawing works from. The camera
    // is set again each frame, as in PlainFrame, so both pay for it.
    void TerrainFrame() {
        layer.BeginFrame();
        SetCamera();
        polytrn_PrepareView(&view);
        polytrn_DrawViewLit(&view);
        layer.EndFrame();
    }

    // The same meshes, states and lighting, without the walk or the caches.
    void PlainFrame() {
        layer.BeginFrame();
        SetCamera();
        gfx8::Device* d = Ghw::GetDevice();
        d->SetRenderState(gfx8::RS_LIGHTING, 1);
        d->SetRenderState(gfx8::RS_AMBIENT, 0xFFFFFF);
        gfx8::Material material{};
        material.Diffuse.a = 1.0f;
        material.Ambient = gfx8::ColorValue{1, 1, 1, 1};
        d->SetMaterial(&material);
        d->SetVertexShader(0x242);
        for (const PlainTile& t : tiles) {
            d->SetTransform(gfx8::TS_WORLD, &t.world);
            d->SetStreamSource(0, t.mesh.vertexBuffer, 32);
            d->SetIndices(t.mesh.indexBuffer, static_cast<uint32_t>(t.mesh.vertexBase));
            // A strip of n indexes makes n - 2 triangles and a list makes n / 3: 300 indexes are
            // 298 triangles as a strip but 100 as a list. The device wants the triangle count, not
            // the index count.
            const bool strip = t.mesh.primitive == 1;
            d->DrawIndexedPrimitive(strip ? gfx8::PT_TRIANGLESTRIP : gfx8::PT_TRIANGLELIST, 0,
                                    static_cast<uint32_t>(t.mesh.vertexCount), static_cast<uint32_t>(t.mesh.startIndex),
                                    static_cast<uint32_t>(strip ? t.mesh.indexCount - 2 : t.mesh.indexCount / 3));
        }
        // Lighting is switched off again so that the state does not carry over into whatever is
        // drawn next.
        d->SetRenderState(gfx8::RS_LIGHTING, 0);
        layer.EndFrame();
    }

    // The walk of the prepare pass alone.
    void Walk() {
        // The view angle and the view are set and the lists emptied on each call, so every
        // repetition does the same walk from the same start. It leaves its result in
        // polytrn_Tree.lists, the lists TerrainFrame uses too.
        polytrn_SetViewAngle(view.fov);
        polytrn_TakeView(&view);
        polytrn_ClearWalkLists();
        polytrn_WalkWindow(view.viewMatrix, 0, 0);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_TerrainFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) b.TerrainFrame();
    // Read after the loop, this is the last frame's count. It should agree with the counter of
    // BM_PlainFrame; if not, the two are drawing different scenes.
    state.counters["tiles"] = static_cast<double>(polytrn_Tree.lists.drawCount);
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) b.PlainFrame();
    state.counters["tiles"] = static_cast<double>(b.tiles.size());
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Walk(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) {
        b.Walk();
        benchmark::DoNotOptimize(polytrn_Tree.lists.drawCount);
    }
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->UseRealTime();

const BenchRatio kFrame("A terrain frame / the same cached meshes drawn in a plain loop", "BM_TerrainFrame/real_time",
                        "BM_PlainFrame/real_time", 1.25, BENCH_REAL_TIME);

// The walk's share of a frame in per cent, from the medians of seven
// batches of each (the ratio printer's three decimals round it to 0).
double bench_MedianMs(void (Bench::*run)(), int32_t count) {
    // run is a pointer to a member, so one function times both Walk and TerrainFrame on the shared
    // bench.
    Bench& b = bench();
    std::vector<double> batches;
    for (int32_t k = 0; k < 7; ++k) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < count; ++i) (b.*run)();
        // Each batch gives the mean time of one call: 200 calls in 10 ms count as 0.05 ms.
        // Batching keeps the clock's own cost and resolution out of a very short call.
        batches.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                          count);
    }
    std::sort(batches.begin(), batches.end());
    // Of seven sorted values, index 3 has three on either side; a different number of batches
    // needs a different index.
    return batches[3];
}

void PrintWalkShare() {
    // If the setup failed, the report prints nothing. If no benchmark has run yet, this call does
    // the setup.
    if (!bench().Open()) return;
    // The walk is timed first and the frame second, so the draw count printed below is that of a
    // full frame.
    const double walk = bench_MedianMs(&Bench::Walk, 200), frame = bench_MedianMs(&Bench::TerrainFrame, 10);
    std::printf("the walk's share of a terrain frame: %.3f %% (%.4f ms of %.2f ms, %d tiles)\n", 100.0 * walk / frame,
                walk, frame, polytrn_Tree.lists.drawCount);
}
// The initialiser registers the report before main runs; the 0 after the comma just gives the
// constant a value.
const int kReport = (bench_AddReport(PrintWalkShare), 0);

}  // namespace

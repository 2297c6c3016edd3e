// The tile compositor on the software rasteriser: 72 tiles of the sample
// set composed (colour map, noise, the tile strip's squares and a hundred
// scorch stamps), against the floor of a target switch, one plain textured
// quad drawn into each of the same 72 targets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_layer.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtarget.h"
#include "gfx/gsys.h"
#include "ratio_report.h"
#include "mission/mission.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_scorch.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"
#include "terrain_sample.h"

namespace {

constexpr int32_t kTiles = kTerrainTileRecords;
constexpr int32_t kDepth = 4;  // 64 units a tile

struct Bench {
    BenchLayer layer;
    bool tried = false, ok = false;
    std::string error;

    // The targets go before the layer shuts down.
    ~Bench() { polytrn_ReleaseTileTargets(); }

    static uint32_t Key(int32_t i) {
        return static_cast<uint32_t>((i % 8) * 64) << 16 | static_cast<uint32_t>((i / 8) * 64);
    }

    // Does its work once for both benchmarks; after a failure, later calls return false with the
    // same error. The steps that read the set come before its folder is removed, and the targets
    // and scorch marks follow once the textures are known to exist.
    bool Open() {
        if (tried) return ok;
        tried = true;
        const std::string set = bench_LoadSampleHeights("terrain_tiles");
        if (!layer.Open("terrain_tiles", 256, 256, 0xFF6080A0, &error)) return false;
        // The set is read in its own folder; the tile information's name
        // comes from the mission's.
        const std::filesystem::path home = std::filesystem::current_path();
        std::filesystem::current_path(set);
        std::snprintf(mission_Name, sizeof mission_Name, "sample.bms");
        polytrn_TakeConfig(&polytrn_Read.config);
        polytrn_ReadDeviceFlags();
        polytrn_LoadTileInfo();
        polytrn_CreateTextures();
        std::filesystem::current_path(home);
        std::filesystem::remove_all(set);
        // The three parts are tested together and the message names each one that is absent, so a
        // single run shows everything that did not load.
        if (polytrn_Textures.color[0] == nullptr || polytrn_TileCache.atlas.texture == nullptr ||
            polytrn_Maps.tileInfoCount == 0) {
            error = std::string("the sample set did not load whole:") +
                    (polytrn_Textures.color[0] == nullptr ? " no colour map" : "") +
                    (polytrn_TileCache.atlas.texture == nullptr ? " no tile strip" : "") +
                    (polytrn_Maps.tileInfoCount == 0 ? " no tile information" : "");
            return false;
        }
        polytrn_SetTerrainColor(0x808080);
        polytrn_CreateTileTargets();
        // Spreads the stamps over the same 512 by 576 units that Key's tiles cover, in 16.16 with
        // y negative. 37 shares no factor with 512, nor 53 with 576, so no x or y repeats among
        // the hundred. Stamp 3 lands at (111, -159) with class 2.
        for (int32_t i = 0; i < 100; ++i)
            polytrn_ScorchByClass((i * 37 % 512) << 16, -((i * 53 % 576) << 16), i % 2 ? 2 : 8);
        ok = true;
        return ok;
    }

    // The records are reset before each pass, so one pass does not start from the tiles of the one
    // before.
    void Compose() {
        polytrn_ResetTileRecords();
        polytrn_View.frame += 2;
        // Composing changes the render target, so the current one is saved before the loop and
        // restored before the layer's frame begins.
        Ghw::SaveRenderTarget();
        for (int32_t i = 0; i < kTiles; ++i) polytrn_ComposeTileTexture(kDepth, Key(i), 0, 0);
        Ghw::RestoreRenderTarget();
        // An empty frame ends each pass. Floor ends with the same one, so its cost is on both
        // sides of the ratio.
        layer.BeginFrame();
        layer.EndFrame();
    }

    void Floor() {
        const GhwRectF uv{0, 0, 1, 1};
        const float side = static_cast<float>(polytrn_Maps.tileSize);
        // The quad fills the target: tileSize pixels a side, with the whole colour map stretched
        // over it.
        const GhwRectF rect{0, 0, side, side};
        Ghw::SaveRenderTarget();
        for (TerrainTile& t : polytrn_TileCache.tiles) {
            // Each target gets its own scene, opened after the target is selected and closed
            // before it is deselected. That switch is the cost this loop is there to measure, so
            // the quads must not be gathered under one scene.
            GTarget::SelectEx(t.target, 0xFF00E000u, 0.99995f);
            Ghw::BeginScene();
            GMaterial::Apply(polytrn_Textures.color[0], 0x1700000);
            Ghw::DrawQuad(&uv, &rect);
            Ghw::EndScene();
            GTarget::Deselect(t.target);
        }
        Ghw::RestoreRenderTarget();
        layer.BeginFrame();
        layer.EndFrame();
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_ComposeTiles(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    // The setup is complete by this point, so the loop times composing alone.
    for (auto _ : state) b.Compose();
}
BENCHMARK(BM_ComposeTiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainQuadPerTarget(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) b.Floor();
}
BENCHMARK(BM_PlainQuadPerTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both names carry the /real_time suffix because both registrations use UseRealTime.
const BenchRatio kCompose("A composed tile / one plain textured quad into its target", "BM_ComposeTiles/real_time",
                          "BM_PlainQuadPerTarget/real_time", 3.0, BENCH_REAL_TIME);

}  // namespace

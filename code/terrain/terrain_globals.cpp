// The terrain's words: what the program reads and sets, and the mission's
// keyword record, maps, textures and quality values.
#include <cstring>

#include "terrain/polytrn_config.h"
#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_lod.h"
#include "terrain/polytrn_map.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_quadtree.h"
#include "terrain/polytrn_scorch.h"
#include "terrain/polytrn_surface.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"
#include "terrain/terrain.h"

// Process lifetime: the shadow-map switch ("/SHADOWMAP").
int32_t terrain_ShadowMapOn = 0;

// Process lifetime: the view passes' frame counter and last view, and the
// tiles' colours.
TerrainViewState polytrn_View;
TerrainTileColours polytrn_TileColours;
void polytrn_ResetView() {
    std::memset(&polytrn_View, 0, sizeof polytrn_View);
    for (int32_t depth = 0; depth < kTerrainTreeDepths; ++depth)
        polytrn_TileColours.tint[depth] = polytrn_TileColours.white[depth] = gfx8::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
}
[[maybe_unused]] static const int32_t kViewAtStart = (polytrn_ResetView(), 0);
// Process lifetime: the noise overlay's turn; mission lifetime: the tile
// records, the atlas and the shadow colour (polytrn_ResetTileCache).
uint32_t polytrn_NoiseOverlay = 1;
TerrainTileCache polytrn_TileCache;
[[maybe_unused]] static const int32_t kTilesAtStart = (polytrn_ResetTileCache(), 0);

// Mission lifetime.
TerrainLife polytrn_Life;
void polytrn_ResetLife() { polytrn_Life = TerrainLife{}; }
TerrainReadState polytrn_Read;
TerrainMaps polytrn_Maps;
TerrainTextures polytrn_Textures;
TerrainQuality polytrn_Quality;
TerrainSurface polytrn_Surface;
TerrainLod polytrn_Lod;
TerrainMeshCaches polytrn_Meshes;
TerrainTree polytrn_Tree;
TerrainScorches polytrn_Scorches;
TerrainFoliage polytrn_Foliage;
[[maybe_unused]] static const int32_t kFoliageAtStart = (polytrn_ResetFoliage(), 0);
// The far distance and the 90-degree planes hold from program start.
[[maybe_unused]] static const int32_t kTreeAtStart = (polytrn_ResetTree(), 0);

// Process lifetime: the last overhead map's placing (a unit scale, north up
// before any draw) and the map icon (the graphics layer's object).
TerrainOverheadMap polytrn_OverheadMap;
GImage* polytrn_MapIcon = nullptr;
void polytrn_ResetOverheadMap() {
    polytrn_OverheadMap = TerrainOverheadMap{};
    polytrn_OverheadMap.scale = 1.0f;
    polytrn_OverheadMap.cosine = 1.0f;
    polytrn_MapIcon = nullptr;
}
[[maybe_unused]] static const int32_t kOverheadAtStart = (polytrn_ResetOverheadMap(), 0);

void polytrn_ResetRead() { std::memset(&polytrn_Read, 0, sizeof polytrn_Read); }

void polytrn_ResetMeshes() { std::memset(&polytrn_Meshes, 0, sizeof polytrn_Meshes); }

void polytrn_ResetMaps() {
    std::memset(&polytrn_Maps, 0, sizeof polytrn_Maps);
    polytrn_Textures = TerrainTextures{};
    polytrn_Quality = TerrainQuality{};
    polytrn_Surface = TerrainSurface{};
    polytrn_ResetLod();
    polytrn_ResetMeshes();
    polytrn_ResetTree();
}

void terrain_Reset() {
    terrain_ShadowMapOn = 0;
    polytrn_ResetView();
    polytrn_ResetTileCache();
    polytrn_Scorches.count = 0;
    polytrn_ResetFoliage();
    polytrn_ResetOverheadMap();
    polytrn_ResetRead();
    polytrn_ResetMaps();
    polytrn_ResetLife();
}

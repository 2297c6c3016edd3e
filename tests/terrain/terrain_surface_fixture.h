// The default set's heights (its four sectors once), tile information and
// surface file loaded as a host loads them, and a 4 x 4 char map whose cell
// (r, c) covers 256 x 256 samples and holds 20 + 4 r + c.
#pragma once

#include <gtest/gtest.h>

#include "runtime/defread.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_surface.h"
#include "terrain_fixture.h"

namespace terraintest {

inline void loadSurfaces() {
    loadHeights("default", keepFourSectors);
    InVariant in("default");
    polytrn_LoadTileInfo();
    ASSERT_EQ(polytrn_Maps.tileInfoCount, 40u);
    polytrn_ClearSurfaceTable();
    def_ReadKeywordFile(polytrn_Maps.config.tileStripSurfaceName, polytrn_ParseSurfaceLine, 0);
    TerrainIndexMap& map = polytrn_Maps.charMap;
    map.cells = static_cast<uint8_t*>(polytrn_Alloc(16, "PolyTrn Charmap", "charmap"));
    ASSERT_NE(map.cells, nullptr);
    for (uint8_t i = 0; i < 16; ++i) map.cells[i] = static_cast<uint8_t>(20 + i);
    map.side = 4;
    map.sideLog2 = 2;
}

}  // namespace terraintest

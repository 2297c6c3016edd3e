// Surface types from the char map and the tile information, the surface
// table and its file, and the tile information's squares.
#include "terrain/polytrn_surface.h"

#include <strings.h>

#include <cstring>

#include "terrain/polytrn_local.h"
#include "terrain/polytrn_maps.h"
#include "terrain/terrain_coords.h"

// Answers what the ground is made of at a point: the char map gives a code, and a tile-information
// square covering the point replaces it with the surface table's code for the square's entry. The
// table is cleared and then filled by polytrn_ParseSurfaceLine, which turns a name into its
// position in this array, so the order of the names is the coding. Both point queries decode the
// tile-information records afresh from the loaded bytes.
const char* const kTerrainSurfaceNames[kTerrainSurfaceCount] = {
    "TSD_NULL",  "TSD_DIRT",  "TSD_GRASS",     "TSD_SNOW",      "TSD_CEMENT", "TSD_SAND",  "TSD_PACKEDDIRT",
    "TSD_UNDERWATER", "TSD_RAILROAD", "TSD_MUD", "TSD_ICE",       "TSD_QUICKSAND", "TSD_STONE",  "TSD_WOOD",
    "TSD_METAL", "TSD_GLASS", "TSD_CLOTH",     "TSD_FOLIAGE",   "TSD_HMETAL", "TSD_FLESH"};

// Puts the integers together byte by byte, low byte first, so the record needs no alignment and
// the host's byte order does not matter. The index is not checked here.
TerrainTileInfo polytrn_GetTileInfo(uint32_t index) {
    const uint8_t* r = polytrn_Maps.tileInfo + kTileInfoHeaderBytes + size_t{kTileInfoRecordBytes} * index;
    auto word = [r](int at) {
        return static_cast<int32_t>(uint32_t{r[at]} | uint32_t{r[at + 1]} << 8 | uint32_t{r[at + 2]} << 16 |
                                    uint32_t{r[at + 3]} << 24);
    };
    return TerrainTileInfo{word(0), word(4), r[8], r[9]};
}

TerrainSquare polytrn_TileInfoSquare(const TerrainTileInfo& record) {
    // Widened before the sign change, so the lowest 32-bit s cannot overflow; an s of 32 units
    // gives y from -32 to -16 units.
    const int64_t y0 = -int64_t{record.s};
    return TerrainSquare{record.x, int64_t{record.x} + kTerrainTileInfoSide, y0, y0 + kTerrainTileInfoSide};
}

void polytrn_ClearSurfaceTable() { std::memset(polytrn_Surface.table, 0, sizeof polytrn_Surface.table); }

int32_t polytrn_ParseSurfaceLine(TokenList* words, int32_t) {
    if (words == nullptr || words->count < 1 || strncasecmp(words->token[0], "INDEX_", 6) != 0) return 0;
    const char* digits = words->token[0] + 6;
    if (*digits < '0' || *digits > '9') return 0;
    int32_t n = 0;
    // Stops once n reaches 256, so a long run of digits cannot overflow: INDEX_9999 ends at 999
    // and is refused below.
    for (; *digits >= '0' && *digits <= '9' && n < kTerrainSurfaceTableSize; ++digits) n = n * 10 + (*digits - '0');
    if (n >= kTerrainSurfaceTableSize) return 0;
    uint8_t code = 0;
    for (int32_t i = 0; i < kTerrainSurfaceCount && words->count >= 2; ++i)
        if (strcasecmp(words->token[1], kTerrainSurfaceNames[i]) == 0) code = static_cast<uint8_t>(i);
    polytrn_Surface.table[n] = code;
    return 0;
}

int32_t polytrn_GetSurfaceType(int32_t x, int32_t y) {
    const TerrainMaps& maps = polytrn_Maps;
    if (maps.charMap.cells == nullptr) return kSurfaceDirt;
    const int64_t south = terrain_SouthOf(y);
    const int32_t slot = polytrn_Slot(x >> kTerrainSectorShift, south >> kTerrainSectorShift);
    if (slot < 0) return kSurfaceUnderwater;
    const int32_t column = terrain_SectorSampleColumn(x) + ((slot & 2) ? kTerrainSectorSide : 0);
    const int32_t line = terrain_SectorSampleLine(y) + ((slot & 1) ? kTerrainSectorSide : 0);
    // Scales a position among 1024 samples to the map's cells: a side of 256 (log2 8) shifts by 2,
    // so column 1023 falls in cell 255.
    const int32_t shift = 10 - maps.charMap.sideLog2;
    const int32_t code = maps.charMap.cells[(line >> shift) * maps.charMap.side + (column >> shift)];
    for (uint32_t i = 0; maps.tileInfo != nullptr && i < maps.tileInfoCount; ++i) {
        const TerrainTileInfo record = polytrn_GetTileInfo(i);
        const TerrainSquare q = polytrn_TileInfoSquare(record);
        if (x >= q.x0 && x <= q.x1 && y >= q.y0 && y <= q.y1) return polytrn_Surface.table[record.entry];
    }
    return code;
}

int32_t polytrn_IsNearTileInfo(int32_t x, int32_t y, int32_t r) {
    const TerrainMaps& maps = polytrn_Maps;
    const int64_t x0 = int64_t{x} - r, x1 = int64_t{x} + r, y0 = int64_t{y} - r, y1 = int64_t{y} + r;
    for (uint32_t i = 0; maps.tileInfo != nullptr && i < maps.tileInfoCount; ++i) {
        const TerrainSquare q = polytrn_TileInfoSquare(polytrn_GetTileInfo(i));
        if (x0 <= q.x1 && x1 >= q.x0 && y0 <= q.y1 && y1 >= q.y0) return 1;
    }
    return 0;
}

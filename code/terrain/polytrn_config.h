// The terrain keyword file (".trn") and the environment file (".env"): the
// names of the terrain's maps, the sector map that lays the height map's
// quadrants on the world, the origin, height scale, wrap and lock settings,
// the detail density and up to four foliage blocks. Both files are read with
// the same line handler; the environment's own keys in them are the world
// renderer's.
//
// Lines are "key value ...", keys compared ignoring case; numbers are
// decimal (a missing one reads 0, a missing name as empty), names longer
// than 255 characters are cut. A "foliage" line opens a block of graphic,
// stampdown_file, stampdown_color, stampdown_radius (a fraction),
// color_lower, color_upper, match (up to four numbers), attrib ("forceon")
// and "end"; once four blocks are read, a further "foliage" line makes the
// handler ignore every line after it, in both files.
//
// Sector map values: 0 no terrain, 1..4 the height map's quadrant slot + 1
// (1 top-left, 2 bottom-left, 3 top-right, 4 bottom-right). Each
// polytrn_sectors line gives polytrn_sectorcount values; the lines and
// columns not given are filled by repeating the given ones (with wrapping)
// or the last one (without).
#pragma once

#include <cstdint>

#include "runtime/tokenize.h"

constexpr int32_t kTerrainNameSize = 256;
constexpr int32_t kTerrainFoliageBlocks = 4;

struct TerrainConfig {
    char depthMapName[kTerrainNameSize];
    char colorMapName[kTerrainNameSize];
    char detailMapName[kTerrainNameSize];
    char charMapName[kTerrainNameSize];
    char polyDataName[kTerrainNameSize];
    char tileStripImageName[kTerrainNameSize];
    char tileStripSurfaceName[kTerrainNameSize];
    char tileInfoName[kTerrainNameSize];
    char missionTileInfoName[kTerrainNameSize];
    char foliageMapName[kTerrainNameSize];
    int32_t wrapX, wrapY;
    uint32_t sectorMap[16][16];  // [line][column]
    int32_t originX, originY;    // in sectors: the world sector of map column 0 and line 0
    int32_t scale;               // of the 8-bit depth samples
    int32_t lockTopLeft[2], lockTopRight[2], lockBottomLeft[2], lockBottomRight[2];  // column, row
    int32_t detailDensity;
    int32_t largeTiles;
};

constexpr uint32_t kFoliageForceOn = 0x1;

struct FoliageSpec {
    char graphic[kTerrainNameSize];
    uint32_t colorLower;
    uint32_t colorUpper;
    uint8_t match[4];
    char stampdownFile[kTerrainNameSize];
    uint32_t stampdownColor;
    int32_t stampdownRadius;  // 16.16
    uint32_t flags;           // kFoliageForceOn
};

// Mission lifetime: cleared at the start of every read.
struct TerrainReadState {
    TerrainConfig config;
    FoliageSpec foliage[kTerrainFoliageBlocks];
    int32_t sectorCount;      // values a sector line gives
    int32_t sectorLineCount;  // polytrn_sectors lines read, past the 16th too
    int32_t inFoliageBlock;
    int32_t foliageCount;
};
extern TerrainReadState polytrn_Read;

// Reads the terrain base's ".trn" and, when given, the environment base's
// ".env", then the mission header's tile-strip base (empty or none for
// none) overrides polytrn_tilestrip. A missing required name or a bad
// sector setting ends the program with its "!Polytrn" text.
void polytrn_ReadTerrainFile(const char* terrainBase, const char* environmentBase, const char* tileStripBase);

// The parts of the read, for the reader's tests and its fuzz target: the
// record cleared with its defaults (largeTiles from the configured detail
// and the start-up options), the line handler (0 for every line; none
// marks a file's end), and the checks in order with the sector map's
// expansion at the last: the first failing text, none when all pass.
void polytrn_BeginRead();
int32_t polytrn_ParseTerrainLine(TokenList* words, int32_t lineNumber);
const char* polytrn_FinishRead();

// Fills the sector lines and columns that were not given; -1 (the map
// untouched) when a value lies outside 0..4, else 0.
int32_t polytrn_ExpandSectorMap();

// The read's words back to their values at program start.
void polytrn_ResetRead();

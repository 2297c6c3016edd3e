// What the ground is made of at a point, and whether a straight segment
// stays above the ground.
//
// Surfaces: the char map's code under the point, unless a square of the tile
// information covers it; then the surface table's code for that square's
// tile-strip entry (the first square in file order wins). The surface file
// (".TSD", a keyword file) fills the table: "INDEX_n NAME" sets entry n
// (0..255) to the code of NAME (case-insensitive; 0 for a name not in the
// table); other lines are ignored.
//
// Segments: the walk runs from the start toward the end on the point one
// unit east and one unit south of the segment, testing the start first and
// never the end. polytrn_TestSegment steps 4 units along the major axis over
// the bounds pyramid's level 1 (the entry's low bound: lenient over bumps
// smaller than its 4 x 4 units); polytrn_TestSegmentExact steps one unit over
// the samples; a sector without terrain is ground at height 0. Segments
// shorter than 2 units each way test the samples under their two ends.
// Arithmetic is 64-bit, so any two world points may be given.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "runtime/tokenize.h"

constexpr int32_t kTerrainSurfaceCount = 20;
constexpr int32_t kTerrainSurfaceTableSize = 256;
// The codes the queries answer by themselves.
constexpr int32_t kSurfaceDirt = 1;         // without a char map
constexpr int32_t kSurfaceUnderwater = 7;   // where no sector is
constexpr int32_t kTerrainTileInfoSide = 16 << 16;  // a tile-information square's side (16.16)

// "TSD_NULL" (0) to "TSD_FLESH" (19).
extern const char* const kTerrainSurfaceNames[kTerrainSurfaceCount];

// Mission lifetime: the surface table and the step of the last hit of the
// exact segment test; reset with the maps.
struct TerrainSurface {
    uint8_t table[kTerrainSurfaceTableSize];  // tile-strip entry to surface code
    int64_t hitStep[3];                       // x, negated y and z a step (16.16)
};
extern TerrainSurface polytrn_Surface;

// A tile-information record as read from its 12 bytes, and the square of
// world points it stands for (both ends included): x to x + 16 units, y from
// -s to -s + 16 units. Every user of the tile information places its squares
// through polytrn_TileInfoSquare.
struct TerrainTileInfo {
    int32_t x, s;
    uint8_t entry, orientation;
};
struct TerrainSquare {
    int64_t x0, x1, y0, y1;  // 16.16
};
// Record index (below polytrn_Maps.tileInfoCount) of the loaded tile information.
TerrainTileInfo polytrn_GetTileInfo(uint32_t index);
TerrainSquare polytrn_TileInfoSquare(const TerrainTileInfo& record);

// The surface file's line handler (always 0) and the table's clearing.
int32_t polytrn_ParseSurfaceLine(TokenList* words, int32_t lineNumber);
void polytrn_ClearSurfaceTable();

// 1 without a char map, 7 where no sector is, else the char map's or the
// tile information's code.
int32_t polytrn_GetSurfaceType(int32_t x, int32_t y);
// 1 when a tile-information square overlaps [x - r, x + r] x [y - r, y + r].
int32_t polytrn_IsNearTileInfo(int32_t x, int32_t y, int32_t r);

// 1 when the segment stays above the ground; 0 when it does not, with a
// point at or below the ground in hit (when given). Before a terrain is
// loaded the long forms answer 0 and write nothing; the short form answers
// from polytrn_GetHeightSample, which is 0 everywhere then.
int32_t polytrn_TestSegment(const FixVec* start, const FixVec* end, FixVec* hit);
int32_t polytrn_TestSegmentExact(const FixVec* start, const FixVec* end, FixVec* hit);
// As polytrn_TestSegmentExact, with the hit moved onto the interpolated
// ground (polytrn_GetHeight) by a short back-off and eight bisections.
int32_t polytrn_RefineSegmentHit(const FixVec* start, const FixVec* end, FixVec* hit);

// The terrain's entry points (polytrn_life.h) answer through these: the
// same walks, but before a terrain is loaded the ground is flat at 0
// everywhere (as the height queries answer then), so every segment ends
// clear or with a point, whatever its length.
int32_t polytrn_TestGroundSegment(const FixVec* start, const FixVec* end);
int32_t polytrn_TestGroundSegmentExact(const FixVec* start, const FixVec* end);
int32_t polytrn_IntersectGround(const FixVec* start, const FixVec* end, FixVec* hit);

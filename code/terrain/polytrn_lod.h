// The level-of-detail records and the poly-data file they index.
//
// The file (little-endian, loaded whole into the block "LodStorageStream",
// module id 41217): 4 bytes of magic, "CPT0" for the compact form and any
// other value for the tagged one; 2 bytes not used; u16 level count; 152
// bytes not used. At byte 160 the compact form's cell records begin; the
// tagged form has chunks first, each on a 4-byte boundary with a 4-byte
// tag: "DPTH" and 1024 lines of 1024 u16 samples (the height map), "POLY"
// (the cell records follow it), any other a single word.
//
// Cell records run level by level (level L has cells of 1024 >> L samples,
// line-major), each on a 4-byte boundary: 10 and 10 bits not used, V
// vertices (16), coordinate width W (4), T strips (7), the uniform flag U
// (1: this record serves every cell of its level, and ends the level), S
// indexes a chunk (8); V pairs of a column and a line offset (W bits each)
// from the cell's corner. Then, on the next 4-byte boundary, T strips, each
// on a byte boundary: N indexes (16), the vertex span (15), the primitive
// flag (1: strip, 0: list), then per chunk of min(S, indexes left) a delta
// width w (4), a base (12) and the deltas (w bits); an index is base +
// delta. The bit stream is polytrn_bits.h's.
//
// A file that cannot be indexed whole (a read past its end, a tagged file
// without "POLY", a strip of indexes with S = 0) counts as missing: every
// level absent, one log line, the height map as the depth map gave it. A
// cell whose indexes reach V or whose span passes V has no mesh.
#pragma once

#include <cstdint>

#include "terrain/polytrn_bits.h"

constexpr int32_t kLodLevelRecords = 8;
constexpr int32_t kLodLevelsUsed = 5;
constexpr int32_t kLodMaxCells = 1024;
constexpr int32_t kLodHeaderBytes = 160;
constexpr uint32_t kLodVertexFormat = 0x242;  // XYZ, DIFFUSE, TEX2

struct LodLevel {
    int32_t cellSize;   // samples a cell side: 1024 >> level
    int32_t cellCount;  // (1024 / cellSize)^2; 0 for an absent level
    uint32_t recordOffset[kLodMaxCells];  // byte offsets in the file block
    uint32_t stripOffset[kLodMaxCells];
    void* cache;        // the mesh cache's buffer, freed with the level
    int32_t uniform;    // one record serves every cell
    float scale;
    int32_t maxVertices;  // of any cell
    int32_t maxIndices;   // sum of a cell's strips' index counts, largest
};

// A decoded vertex, 32 bytes: the position in render axes (x = map line, y
// = height, z = map column, whole units from the quadrant's corner), white,
// the cell's own texture pair and the detail pair.
struct LodVertex {
    float x, y, z;
    uint32_t diffuse;
    float u0, v0, u1, v1;
};
static_assert(sizeof(LodVertex) == 32);

// A packed cell position: map line in bits 0-11, column in bits 16-27;
// bit 31 a flat cell (height 0 and the first texture pair 0).
constexpr uint32_t kLodFlatCell = 0x80000000u;
constexpr uint32_t polytrn_PackCell(int32_t column, int32_t line) {
    return static_cast<uint32_t>(line & 0xFFF) | static_cast<uint32_t>(column & 0xFFF) << 16;
}

// Mission lifetime: set up by polytrn_InitLevels, freed by polytrn_FreeLevels.
struct TerrainLod {
    int32_t side, mask;   // of the height map
    uint16_t* heights;    // the height map the decoders read and "DPTH" replaces
    int32_t levelSetup;   // levels the set-up allows
    int32_t levelCount;   // levels loaded
    uint8_t* block;       // the file and four zero bytes
    BitStream stream;
    LodLevel levels[kLodLevelRecords];
    int32_t locks[4][2];  // top-left, top-right, bottom-left, bottom-right: column, row
    float detailScale;
    // The cell polytrn_BeginCellStrips opened: its V, S and strips not yet
    // read, and whether they can still be read.
    int32_t stripVertices, stripChunk, stripsLeft, stripsValid;
};
extern TerrainLod polytrn_Lod;
void polytrn_ResetLod();

// Sets the level set-up (levels: halvings of side while at least leaf, at
// most five) and loads the named file.
void polytrn_InitLevels(int32_t side, int32_t leaf, uint16_t* heights, const char* name);
// Does nothing when the file does not exist.
void polytrn_LoadPolyData(const char* name);
void polytrn_FreeLevels();
// Levels outside 0..7 do not exist; polytrn_GetLevel gives none for them.
int32_t polytrn_LevelExists(int32_t level);
LodLevel* polytrn_GetLevel(int32_t level);
void polytrn_SetLevelScale(LodLevel* level, float scale);
int32_t polytrn_GetLevelMaxVertices(int32_t level);
int32_t polytrn_GetLevelMaxIndices(int32_t level);
// Scales of the records 0..6 back to 1.0, as texture set-up does.
void polytrn_ResetLevelOfDetailScales();
void polytrn_SetLodLocks(const int32_t topLeft[2], const int32_t topRight[2], const int32_t bottomLeft[2],
                         const int32_t bottomRight[2]);
// The detail pair's scale: detailDensity / 512 (0.125 before any terrain).
void polytrn_SetDetailScale(int32_t detailDensity);

// The cell's V vertices into out (the level's maxVertices fit); 0 when the
// level is absent, the position outside it or the record cannot be read.
int32_t polytrn_DecodeCellVertices(const LodLevel* level, uint32_t position, LodVertex* out);
// Opens the cell's strips: 1, or 0 with every strip then empty.
int32_t polytrn_BeginCellStrips(const LodLevel* level, uint32_t position);
// The next strip's indexes into out (the level's maxIndices fit), their
// count, the vertex span and the primitive flag; past the cell's T strips,
// empty strips. 0, with count and span 0, once the cell has shown an index
// at or past V or a span above V.
int32_t polytrn_DecodeStrip(uint16_t* out, int32_t* count, int32_t* vertexCount, int32_t* primitive);

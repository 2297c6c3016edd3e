// The terrain's working data at level load: the height map laid on the
// world through the sector map, the bounds pyramid over it, the char,
// foliage and shadow maps, the premultiplied colour map and the tile
// information, with the textures and materials made from them.
//
// Every block carries the module id kTerrainModuleId under its label. A
// missing map or an exhausted allocation is a critical error of module
// "Polytrn" and the terrain goes on without that data; the queries then
// answer as where no sector exists.
#pragma once

#include <cstdint>

#include "terrain/polytrn_config.h"

constexpr uint32_t kTerrainModuleId = 41216;
constexpr uint32_t kTerrainPolyDataModuleId = 41217;
constexpr int32_t kTerrainMapSamples = 1024 * 1024;
constexpr int32_t kTerrainDepthFileBytes = kTerrainMapSamples;
constexpr int32_t kTerrainBoundsLevels = 10;
// The largest char or foliage map side.
constexpr int32_t kTerrainMaxIndexMapSide = 1024;

// A bounds pyramid entry: low x 32768 <= every height it covers <= high x
// 32768 (16.16). 16-bit, so that every sample a u16 map holds has a bound.
struct TerrainBounds {
    uint16_t low, high;
};

// The tile-information file (little-endian): "0lit", u32 record count N,
// u32 total size 16 + 12 N, u32 0, then N records of i32 x, i32 second
// coordinate (16.16 corner of a 16 x 16-unit square), u8 tile-strip entry,
// u8 orientation (bit 0 mirror u, bit 1 mirror v, bit 2 quarter turn) and
// two bytes not used. A count whose records do not fit the file counts as
// a wrong magic.
constexpr uint32_t kTileInfoMagic = 0x74696c30;
constexpr uint32_t kTileInfoHeaderBytes = 16;
constexpr uint32_t kTileInfoRecordBytes = 12;

// An index map (char or foliage): square, its side a power of 2.
struct TerrainIndexMap {
    uint8_t* cells;  // side x side, rows from the top
    int32_t side;
    int32_t sideLog2;
};

// Mission lifetime: set by polytrn_LoadMaps, released by polytrn_FreeMaps.
struct TerrainMaps {
    TerrainConfig config;          // the keyword file's record, copied at load
    uint16_t* heights;             // [line][column], 1024 x 1024; none before a load
    TerrainBounds* bounds;         // the pyramid's ten levels, level 0 first
    TerrainBounds* boundsLevel[kTerrainBoundsLevels];
    uint16_t* shadow;              // shadow heights, as the height map
    TerrainIndexMap charMap;
    TerrainIndexMap foliageMap;    // foliage bit masks
    uint32_t* colorMap;            // premultiplied 0xAARRGGBB, 1024 x 1024
    uint8_t* tileInfo;             // the loaded file
    uint32_t tileInfoCount;        // records accepted
    int32_t wrapMaskX, wrapMaskY;  // 0 with wrapping, else -16
    int32_t tileSize, tileSizeLarge;
    int32_t streams, shaders;      // the device flags read at load
};
extern TerrainMaps polytrn_Maps;

struct GTexture;
struct GMaterial;

// The scorch stamps' kinds 0 to 4; kind 3 has no texture.
constexpr int32_t kTerrainScorchKinds = 5;

// Mission lifetime: made by polytrn_CreateTextures (again after the
// device's resources are rebuilt), released by polytrn_ReleaseTextures.
struct TerrainTextures {
    GTexture* detail;
    GTexture* detailFaded;  // the detail faded toward flat grey
    GTexture* quadrant[4];  // "Colormap0" .. "Colormap3": top-left, bottom-left, top-right, bottom-right
    GTexture* depthTint;    // "depthspin"
    GTexture* clip;         // "PolyTrnClip"
    GTexture* temp;         // "PolyTrnTemp"
    GTexture* noise;        // "PolyTrnNoise"
    GTexture* scorch[kTerrainScorchKinds];
    GMaterial* colorDetail[4];
    GMaterial* color[4];
    GMaterial* overhead[4];
    GMaterial* clipped;
    GMaterial* untextured;
    GMaterial* noiseMaterial;
    GMaterial* detailBlend;
    GMaterial* detailSingle;      // none on a card without streams
    GMaterial* detailSecondPass;  // likewise
    GMaterial* tempPlain;
    GMaterial* depthTintMaterial[2];
    GMaterial* scorchMaterial[kTerrainScorchKinds];
};
extern TerrainTextures polytrn_Textures;

// The renderer's quality values (polytrn_SetDetailLevel, polytrn_SetTerrainColor).
struct TerrainQuality {
    float detail, detailBlend;  // 0..1, and 0.25 + 0.75 x detail
    int32_t highDetail, shadowQuality, foliageMode;
    uint32_t color, halfColor;  // 0xFFRRGGBB
};
extern TerrainQuality polytrn_Quality;

// Level load, once per mission, after polytrn_ReadTerrainFile.
void polytrn_LoadMaps(const TerrainConfig* config);
// The load's first steps: the record copied (the tile-information names
// made), the tile sizes, the wrap masks; what was loaded before is freed.
void polytrn_TakeConfig(const TerrainConfig* config);
// Streams: the card's dx8Level; shaders: dx8Level and pixel shaders.
void polytrn_ReadDeviceFlags();
// The height map's part of the load: the depth file scaled and smoothed
// into a height map (zeroed first), then the bounds pyramid; a critical
// error and no map when a block cannot be had.
void polytrn_LoadHeightMap();
int32_t polytrn_BuildBounds();
void polytrn_LoadFoliageMap();
uint8_t polytrn_MatchFoliage(uint8_t index);
void polytrn_BuildShadowMap();
void polytrn_LoadTileInfo();
// Accepts a loaded tile-information file of size bytes: its record count,
// or -1 for a wrong magic or a count past the file.
int64_t polytrn_CheckTileInfo(const uint8_t* file, int64_t size);
void polytrn_CreateTextures();
// Every texture and material polytrn_CreateTextures made, the tile strip's
// among them, released (the materials first) and their words cleared.
void polytrn_ReleaseTextures();
void polytrn_FreeMaps();

void polytrn_SetDetailLevel(float detail, int32_t highDetail, int32_t shadowQuality, int32_t foliageMode);
void polytrn_SetTerrainColor(uint32_t rgb);

// The maps' words back to their values at program start (the blocks are
// the heaps', given back with them).
void polytrn_ResetMaps();

// The terrain's foliage: up to four kinds of plants scattered over the near
// cells, each cell's plants made on demand from a stream seeded by the
// cell's key (the same cell always gets the same plants), kept in one
// vertex and one index buffer a kind with least-recently-used slots.
//
// A cell key: bits 0-9 the map line and 16-25 the map column of the cell's
// corner (the low 9 bits inside the sector), bits 10-14 and 26-30 the
// signed sector line and column; a negative key is an empty cell.
#pragma once

#include <cstdint>

#include "gfx/glib2/ghw.h"
#include "terrain/polytrn_config.h"
#include "terrain/polytrn_meshcache.h"

struct GTexture;
struct GMaterial;
struct ModelHeader;
struct ModelMaterial;
struct ModelRModel;

constexpr int32_t kTerrainFoliageSets = 4;
constexpr int32_t kFoliageCandidates = 36;  // a 6 x 6 grid a cell
constexpr int32_t kFoliageMaxSlots = 128;
constexpr int32_t kFoliageVertexLimit = 0xFFFF;
constexpr uint32_t kFoliageFormat = 0x252;
constexpr int32_t kFoliageStride = 44;

// Position, normal, colour and two texture pairs: the model's kind-1 vertex
// and the buffers' (format 0x252).
struct FoliageVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u0, v0, u1, v1;
};
static_assert(sizeof(FoliageVertex) == kFoliageStride);

// A kind's model: none when its graphic did not load, or its first
// sub-model has no indexes or indexes past its vertices. The stamp-down
// texture and material are kept; nothing is drawn with them.
struct FoliageModel {
    ModelHeader* handle;
    const FoliageVertex* vertices;
    int32_t vertexCount;
    const uint16_t* indexes;
    int32_t indexCount;
    const ModelRModel* rmodel;
    const ModelMaterial* material;
    GTexture* stampTexture;
    GMaterial* stampMaterial;
};

struct FoliageSlot {
    int32_t key;  // -1 empty
    int32_t lastUsed;
    uint8_t used;
    int32_t indexBase, indexCount, vertexCount;
    int32_t zero;
};

struct FoliageSet {
    int32_t kind;
    gfx8::VertexBuffer* vertexBuffer;
    gfx8::IndexBuffer* indexBuffer;
    uint32_t usage, lockFlags;
    int32_t verticesPerCell, indexesPerCell;
    int32_t slotCount;  // 0: no buffers, nothing drawn
    FoliageSlot slots[kFoliageMaxSlots];
};

// Mission lifetime: the specs from level load, the models and sets from
// the renderer's set-up; polytrn_ResetFoliage clears every word.
struct TerrainFoliage {
    FoliageSpec specs[kTerrainFoliageSets];
    FoliageModel models[kTerrainFoliageSets];
    FoliageSet sets[kTerrainFoliageSets];
    int32_t frame;
    uint32_t emptyLogged;  // bit per kind: its lack of slots is logged
};
extern TerrainFoliage polytrn_Foliage;
void polytrn_ResetFoliage();

void polytrn_SetFoliageSpecs(const FoliageSpec specs[kTerrainFoliageSets]);
// Loads each kind's model and stamp-down texture, then every set's buffers.
void polytrn_InitFoliage(int32_t mapSide, int32_t cellSize, const uint16_t* heights);
// Every set's buffers released (every slot empty), and made again.
void polytrn_ReleaseFoliage();
void polytrn_CreateAllFoliageBuffers();
void polytrn_CreateFoliageBuffers(FoliageSet* set, int32_t kind);
// Slots a kind of vertexCount model vertices gets: up to 128 cells while
// the set's vertices stay below 65,535.
int32_t polytrn_FoliageSlotCount(int32_t vertexCount);
// Fills the kind's missing cells of the keys (each once, into the slot
// least recently used, the first of equals); nothing for a kind outside
// 0..3 or without buffers.
void polytrn_UpdateFoliage(int32_t kind, const uint32_t* keys, int32_t count);
void polytrn_FillFoliageCells(FoliageSet* set, const uint32_t* keys, int32_t count);
// A cell's plants into plain arrays (room for 36 instances of the kind's
// model): index and vertex counts, and a word always 0. A negative key or
// a kind without a model gives none.
void polytrn_PlaceFoliage(int32_t kind, int32_t key, FoliageVertex* vertices, uint16_t* indexes,
                          int32_t* indexCount, int32_t* vertexCount, int32_t* zero);
// 0 with the cached cell's mesh (a triangle list) and the kind's model
// material applied; -1 for a kind outside 0..3, without a model or a cell
// not cached.
int32_t polytrn_GetFoliageCellMesh(int32_t kind, uint32_t key, LodCellMesh* out);
// The foliage-map byte under a map position (16.16, y negated like world
// y), wrapped; 0 without a map.
uint8_t polytrn_GetFoliageMapValueWrapped(int32_t x, int32_t y);
// The colour-map texel there with red, green and blue times the terrain
// colour / 128 (capped at 255), alpha kept; without a colour map, as for
// a texel of 0xFF808080.
uint32_t polytrn_GetTerrainColor(int32_t x, int32_t y);
// The average of four colours by high and low nibbles, alpha 0.
uint32_t polytrn_FoliageNibbleAverage(const uint32_t samples[4]);

// The level-of-detail mesh cache: per level, decoded cells in one vertex
// buffer and one 16-bit index buffer on the device of Ghw::GetDevice, a slot
// a cell, filled on request (a bounded number a call) into the slot least
// recently used.
//
// A slot holds the cell's vertices (polytrn_DecodeCellVertices' 32-byte
// records, format 0x242) at vertex base slot x maxVertices and its eight
// index variants from index slot x maxIndices. A cell with T < 8 strips
// repeats its last strip in the variants past T; a cell with no strip or
// one the decoder marks invalid keeps its slot (so it is not decoded again
// each frame) but has no mesh.
#pragma once

#include <cstdint>

#include "gfx/glib2/ghw.h"
#include "terrain/polytrn_lod.h"

constexpr int32_t kLodMeshSlots = 44;
constexpr int32_t kLodMeshStripRecords = 16;
constexpr int32_t kLodMeshVariants = 8;
// Vertices a level's buffer stays below, so 16-bit indexes reach them all.
constexpr int32_t kLodMeshVertexLimit = 0xFFFF;
constexpr int32_t kLodMeshEmpty = -1;

struct LodMeshStrip {
    int32_t startIndex;   // in the level's index buffer
    int32_t indexCount;
    int32_t vertexCount;  // the cell's vertices the indexes span
    int32_t primitive;    // 0 triangle list, 1 triangle strip
};

struct LodMeshSlot {
    int32_t key;         // the packed cell position; kLodMeshEmpty for none
    int32_t lastUsed;    // the cache frame
    int32_t stripCount;  // 8 once filled; 0 for a cell without a mesh
    uint8_t used;        // requested in the current update
    LodMeshStrip strips[kLodMeshStripRecords];  // the first eight filled
};

struct LodMeshCache {
    int32_t level;
    gfx8::VertexBuffer* vertexBuffer;
    gfx8::IndexBuffer* indexBuffer;
    uint32_t usage, lockFlags;
    int32_t maxVertices, maxIndices;  // a slot's share of the buffers
    int32_t slotCount;                // 0: no buffers, nothing drawn
    int32_t decodedNow, decodedTotal;
    int32_t vertexBytes, indexBytes;
    LodMeshSlot slots[kLodMeshSlots];
};

// Where a cached cell's variant lies, for one indexed draw.
struct LodCellMesh {
    gfx8::VertexBuffer* vertexBuffer;
    gfx8::IndexBuffer* indexBuffer;
    int32_t vertexBase, vertexCount;
    int32_t startIndex, indexCount;
    int32_t primitive;
};

// Mission lifetime: the caches live from the renderer's set-up (and each
// device reset) to their release.
struct TerrainMeshCaches {
    float detail;       // 0..1
    int32_t slotLimit;  // 12 + trunc(32 x detail)
    int32_t frame;
    uint32_t emptyLogged;  // bit per level: its lack of slots is logged
    LodMeshCache levels[kLodLevelRecords];
};
extern TerrainMeshCaches polytrn_Meshes;
// Clears the words; the caller has released the buffers first.
void polytrn_ResetMeshes();

// Keeps detail (clamped to 0..1), sets the slot limit and creates the
// buffers of every level that exists, releasing any made before. A level
// whose slot count comes out 0, or whose buffers cannot be made, has none
// and draws nothing; the first is logged once a mission.
void polytrn_CreateLevelMeshes(float detail);
// The same with the kept detail, after a device reset.
void polytrn_RecreateLevelMeshes();
// Every level's buffers released and its record cleared.
void polytrn_ReleaseLevelMeshes();
// Marks the requested keys used and decodes at most maxNew of the missing
// ones (each key once, in list order; more than the slot count in one call
// are not taken); the number decoded, 0 for a level outside 0..7 or without
// buffers.
int32_t polytrn_UpdateLevelMeshes(int32_t level, const uint32_t* keys, int32_t count, int32_t maxNew);
// The update's work on a cache with buffers: a new cache frame, the used
// marks, then the decodes, counted in decodedNow and decodedTotal.
void polytrn_FillLevelMeshes(LodMeshCache* cache, const uint32_t* keys, int32_t count, int32_t maxNew);
// 0 with the variant (8 x morphStep) / 16 of the cached cell in out; -1 for
// a level outside 0..7 or without slots, a key not cached or a cell without
// a mesh.
int32_t polytrn_GetLevelCellMesh(int32_t level, uint32_t key, int32_t morphStep, LodCellMesh* out);

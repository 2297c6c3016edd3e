// The terrain's tile textures: a cache of 72 textures composed on the device
// into render targets, one per tile of a view, keyed by (depth, key, sector
// offsets); a flat key shares one record. A texture holds the tile's part of
// the colour map, the noise overlay, the tile-strip squares, the scorch
// stamps and the decorations' shadows, drawn in that order.
#pragma once

#include <cstdint>

#include "gfx/glib2/ghw.h"

struct GTarget;
struct GTexture;
struct GMaterial;
struct DCB;

constexpr int32_t kTerrainTileRecords = 72;
constexpr uint32_t kTerrainTileInvalid = 0xFFFFFFFFu;
// The offsets an emptied record holds: no tile has them.
constexpr int32_t kTerrainTileNoOffset = 0x12345678;
constexpr int32_t kTerrainAtlasCell = 64;  // atlas pixels a tile-strip cell

// One cache record. key: (map column << 16) + map line, the flat bit for
// the shared flat tile, kTerrainTileInvalid for none; lineOffset and
// columnOffset: the sector's offsets in samples (render x and z).
struct TerrainTile {
    int32_t level;  // -1 for an empty record
    uint32_t key;
    int32_t lineOffset, columnOffset;
    uint32_t lastUsedFrame;  // the view's frame when last composed or bound; 0 invalid
    GTarget* target;         // T x T
};

// The tile-strip atlas: cells of 64 x 64 pixels, at least one column and
// one row; no texture when the image was missing.
struct TerrainTileAtlas {
    GTexture* texture;
    GMaterial* material;
    int32_t width, height, columns, rows;
    float cellU, cellV, texelU, texelV;
};

// Mission lifetime (the records live from polytrn_CreateTileTargets to
// polytrn_ReleaseTileTargets).
struct TerrainTileCache {
    TerrainTile tiles[kTerrainTileRecords];
    GTarget* shadowTarget;  // S x S
    TerrainTileAtlas atlas;
    uint32_t shadowColour;  // 0xFFRRGGBB
};
extern TerrainTileCache polytrn_TileCache;
// Process lifetime: the noise overlay, on at program start, flipped by
// every polytrn_ClearScorches.
extern uint32_t polytrn_NoiseOverlay;
// Both back to program start (no target is released).
void polytrn_ResetTileCache();

// The 72 targets and the shadow target made, every record emptied; and
// released, every record emptied.
void polytrn_CreateTileTargets();
void polytrn_ReleaseTileTargets();
// Every record invalid and empty (level -1, key invalid, frame 0), targets kept.
void polytrn_ResetTileRecords();
// Makes sure the tile has a composed texture (between Ghw::SaveRenderTarget
// and Ghw::RestoreRenderTarget). Evicts only a record unused for more than
// one frame, the oldest, the earlier of equals; with none the tile stays
// untextured this frame.
void polytrn_ComposeTileTexture(int32_t depth, uint32_t key, int32_t ox, int32_t oz);
// Puts the tile's cached texture on stage 0 and marks it used in the
// current frame: 1; 0 when the tile has no cached texture.
int32_t polytrn_SetTileTextureOnStage(int32_t depth, uint32_t key, int32_t ox, int32_t oz);
// A tile as its record names it: every flat key is level 0, the flat key
// alone, offsets 0.
struct TerrainTileId {
    int32_t level;
    uint32_t key;
    int32_t lineOffset, columnOffset;
};
TerrainTileId polytrn_TileId(int32_t depth, uint32_t key, int32_t ox, int32_t oz);
// Samples a tile of the level spans each way (1024 >> level); 0 outside 0..10.
int32_t polytrn_TileSpan(int32_t level);
// The record of a tile (the flat key as the shared one), or none.
TerrainTile* polytrn_FindTile(int32_t depth, uint32_t key, int32_t ox, int32_t oz);

// The tile's world square (16.16, 64-bit): x from x0 to x1, y from y0 to y1
// (y1 the tile's top, the negated start of its lines).
struct TerrainTileSquare {
    int64_t x0, x1, y0, y1;
};
TerrainTileSquare polytrn_TileSquare(int32_t depth, uint32_t key, int32_t ox, int32_t oz);

// The decorations' shadows over the tile into the shadow target: 1 when it
// drew, 0 when no casting decoration touches the tile. The Over form takes
// its own span of records.
int32_t polytrn_BakeTileShadows(int32_t depth, uint32_t key, int32_t ox, int32_t oz);
int32_t polytrn_BakeTileShadowsOver(const DCB* decorations, int32_t count, int32_t depth, uint32_t key, int32_t ox,
                                    int32_t oz);
// 1 when the decoration throws a shadow (in use, not carried, its
// definition allowing it, with a model); its model in *model.
struct ModelRecord;
int32_t polytrn_DecorationCasts(const DCB* decoration, const ModelRecord** model);

// One atlas cell as a 2D strip of four vertices, uv = (ua, va, ub, vb) and
// rect = (left, top, right, bottom): bit 0 of orientation mirrors u, bit 1
// mirrors v, bit 2 turns a quarter clockwise; every u and v then moves half
// an atlas texel inward. The vertices written to out (when given) and drawn.
void polytrn_StampQuadVertices(const float uv[4], const float rect[4], uint32_t colour, uint8_t orientation,
                               TLVertex out[4]);
void polytrn_DrawStampQuad(const float uv[4], const float rect[4], uint32_t colour, uint8_t orientation);
// The atlas from a TGA image; a missing or unreadable file leaves it empty.
void polytrn_LoadTileStrip(const char* imageName);
// The strip's texture and material released; the atlas back to one cell.
void polytrn_ReleaseTileStrip();
// The tints (0.707 x sun + ambient), the whites and the shadow colour
// (255 x ambient / tint a channel; 255 where both are black).
void polytrn_SetLightColours(uint32_t sun, uint32_t ambient);

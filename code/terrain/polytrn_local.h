// What the terrain's own files share.
#pragma once

#include <cstdint>

#include "terrain/polytrn_maps.h"

constexpr const char* kTerrainModule = "Polytrn";

// A zeroed terrain block under its label, or none after a critical error of
// kind 1 naming item.
void* polytrn_Alloc(uint32_t bytes, const char* label, const char* item);
void polytrn_Free(void* block);

// The quadrant slot (0..3) shown by a sector column and line (64-bit, before
// the origin is taken off), clamped to the grid's edge or wrapped round it;
// -1 for no terrain or before a load.
int32_t polytrn_Slot(int64_t column, int64_t line);

// The mission name with another extension, cut to the field.
void polytrn_MissionFileName(char (&out)[kTerrainNameSize], const char* extension);

// The level-of-detail records and the poly data (whose height chunk, when it
// has one, replaces the height map), the renderer's locks and detail
// density, and the quadtree: the terrain's later parts.
void polytrn_InitLevelOfDetail(int32_t side, int32_t leaf);
void polytrn_LoadPolyData(const char* name);
void polytrn_SetRendererLocks(const TerrainConfig* config);
void polytrn_CreateQuadtreeRoot();
void polytrn_FreeQuadtree();
void polytrn_FreeLevelOfDetail();
// The tile drawing's light tables and the level-of-detail scales to their
// neutral values, the scorch stamps cleared, the tile-strip atlas set up,
// and (polytrn_surface.h) the surface table cleared and read line by line
// from the strip's surface file.
void polytrn_ResetLightTables();
void polytrn_ResetLevelOfDetailScales();
void polytrn_ClearScorches();
void polytrn_SetupTileAtlas(const char* imageName);

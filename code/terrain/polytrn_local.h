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

// The quadtree (the level-of-detail records, the poly data and the locks
// and detail density the decoders take are polytrn_lod.h's).
void polytrn_CreateQuadtreeRoot();
void polytrn_FreeQuadtree();
// The tile drawing's light tables to their neutral values (the
// level-of-detail scales: polytrn_lod.h; the scorch stamps and the
// tile-strip atlas: polytrn_scorch.h and polytrn_tiletex.h).
void polytrn_ResetLightTables();

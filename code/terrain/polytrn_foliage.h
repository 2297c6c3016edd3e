// The terrain's foliage: four sets of cell meshes over the near cells.
#pragma once

#include <cstdint>

#include "terrain/polytrn_meshcache.h"

constexpr int32_t kTerrainFoliageSets = 4;

// Every set's buffers released, and made again.
void polytrn_ReleaseFoliage();
void polytrn_CreateAllFoliageBuffers();
// Fills the set's missing cells of the keys.
void polytrn_UpdateFoliage(int32_t set, const uint32_t* keys, int32_t count);
// 0 with the cached cell's mesh (vertices of 44 bytes, format 0x252) and
// the set's material applied; -1 when the set or the cell has none.
int32_t polytrn_GetFoliageCellMesh(int32_t set, uint32_t key, LodCellMesh* out);

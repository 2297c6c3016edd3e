// Ground heights and what lies on the ground, asked of the loaded terrain by
// everything that moves. World points are 16.16; a sample is one unit, and
// a height sample x 256 is the height in 16.16. Every query but
// polytrn_GetHeightWrapped finds its quadrant through the sector map (0 no
// terrain: the query answers 0); the quadrant's lock pair decides whether
// the blend at its last column or line takes its own first one (locked) or
// the next quadrant's. Before a load and after polytrn_FreeMaps every query
// answers as where no sector exists. Integer only; never allocates.
#pragma once

#include <cstdint>

// The quadrant slot (0..3) of the sector under a world point, -1 for none.
int32_t polytrn_SectorSlot(int32_t x, int32_t y);

int32_t polytrn_GetHeight(int32_t x, int32_t y);
int32_t polytrn_GetHeightSample(int32_t x, int32_t y);
// column and line in map units (16.16), both wrapped to the map.
uint32_t polytrn_GetHeightWrapped(int32_t column, int32_t line);
int32_t polytrn_GetCoarseHeight(int32_t x, int32_t y);
// Sample differences across two units; dx and dy untouched where no sector.
void polytrn_GetHeightGradient(int32_t x, int32_t y, int32_t* dx, int32_t* dy);
// 0 .. 65536: 0 at or above the shadow height, 65536 eight units below it.
uint32_t polytrn_GetShadowAmount(int32_t x, int32_t y, int32_t z);
uint32_t polytrn_GetFoliageMapValue(int32_t x, int32_t y);

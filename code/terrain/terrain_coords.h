// Where a world point falls on the terrain's maps. World x and y are 16.16
// units; a map column is world x in whole units and a map line the negated
// world y, so lines run south. A sector is 512 units (2^25) and shows one
// 512 x 512 quadrant of the 1024 x 1024 maps. Negations are taken in 64 bits
// so that the most negative y has a line too.
#pragma once

#include <cstdint>

constexpr int32_t kTerrainSectorShift = 25;
constexpr int32_t kTerrainSectorSide = 512;    // map samples a sector
constexpr int32_t kTerrainMapSide = 1024;      // samples a map line
constexpr int32_t kTerrainSectorGrid = 16;     // sectors a sector-map line

// The negated world y, in 64 bits.
inline int64_t terrain_SouthOf(int32_t y) { return -static_cast<int64_t>(y); }

// The world sector of a point, before the origin is taken off.
inline int32_t terrain_SectorColumn(int32_t x) { return x >> kTerrainSectorShift; }
inline int32_t terrain_SectorLine(int32_t y) {
    return static_cast<int32_t>(terrain_SouthOf(y) >> kTerrainSectorShift);
}

// The sample of a point within its sector (0..511).
inline int32_t terrain_SectorSampleColumn(int32_t x) { return (x >> 16) & (kTerrainSectorSide - 1); }
inline int32_t terrain_SectorSampleLine(int32_t y) {
    return static_cast<int32_t>(terrain_SouthOf(y) >> 16) & (kTerrainSectorSide - 1);
}

// The fractions of a unit east and south of that sample (16 bits).
inline int32_t terrain_FractionEast(int32_t x) { return x & 0xFFFF; }
inline int32_t terrain_FractionSouth(int32_t y) { return static_cast<int32_t>(terrain_SouthOf(y) & 0xFFFF); }

// The render frame's axes (x, y, z) are world (-y, z, x), in whole units.
struct TerrainRenderPoint {
    float x, y, z;
};
inline TerrainRenderPoint terrain_WorldToRender(int32_t x, int32_t y, int32_t z) {
    constexpr float kUnit = 1.0f / 65536.0f;
    return {static_cast<float>(terrain_SouthOf(y)) * kUnit, static_cast<float>(z) * kUnit,
            static_cast<float>(x) * kUnit};
}

// Scorch stamps: rectangles burnt into the ground, drawn into the tile
// textures they touch. Stamps are appended (up to 4096) and cleared all
// together; adding one, and invalidating a rectangle, makes every cached
// tile texture it overlaps (closed intervals) invalid.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

constexpr int32_t kTerrainScorchMax = 4096;
constexpr int32_t kTerrainScorchBurn = 4;  // "qburn01.tga"; 0..2 the "trscrch" kinds, 3 none

// 16.16 world, x0 <= x1, y0 <= y1.
struct ScorchStamp {
    int32_t kind;
    int32_t x0, y0, x1, y1;
};

// Mission lifetime: cleared by polytrn_ClearScorches.
struct TerrainScorches {
    ScorchStamp stamps[kTerrainScorchMax];
    int32_t count;
};
extern TerrainScorches polytrn_Scorches;

// Appends {kind, x - hw, y - hh, x + hw, y + hh} (64-bit, clamped to the
// world) and invalidates the tiles it overlaps; ignored when full.
void polytrn_AddScorch(int32_t kind, int32_t x, int32_t y, int32_t halfWidth, int32_t halfHeight);
// A stamp sized by blast class: 1 a quarter unit, 2 and 7 four units, 8 the
// burn of 12 x 20 units; the kind of 1, 2 and 7 drawn from the general
// generator; other classes none. The radius form takes radius x radius.
void polytrn_ScorchByClass(int32_t x, int32_t y, int32_t blastClass);
void polytrn_ScorchByClassRadius(int32_t x, int32_t y, int32_t blastClass, int32_t radius);
// Every valid tile overlapping [min.x, max.x] x [min.y, max.y] invalid.
void polytrn_InvalidateTiles(const FixVec* min, const FixVec* max);
// No stamp, every tile invalid, the noise overlay flipped.
void polytrn_ClearScorches();

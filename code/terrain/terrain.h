// Terrain: what the program shell sets for it and calls of it.
#pragma once

#include <cstdint>

// "/shadowmap": the terrain computes and writes its shadow map.
extern int32_t terrain_ShadowMapOn;

// Every terrain word back to its value at program start.
void terrain_Reset();

// Terrain: what the program shell sets for it.
#pragma once

#include <cstdint>

// "/shadowmap": the terrain computes and writes its shadow map.
extern int32_t terrain_ShadowMapOn;

// Terrain: what the program shell sets for it and calls of it.
#pragma once

#include <cstdint>

// "/shadowmap": the terrain computes and writes its shadow map.
extern int32_t terrain_ShadowMapOn;

// The per-step update while not paused.
void terrain_StepFrame();
// The terrain's device objects, released in three steps at mission end
// among the other releases, and the mission's terrain data freed after them.
void terrain_ReleaseStep1();
void terrain_ReleaseStep2();
void terrain_ReleaseStep3();
void terrain_Unload();
// The progressive-update counter: 0 makes the terrain do its progressive
// work anew, as after a device reset.
extern int32_t terrain_ProgressiveCounter;

// Every terrain word back to its value at program start.
void terrain_Reset();

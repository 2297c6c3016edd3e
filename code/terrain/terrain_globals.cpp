// The terrain's words that the program reads and sets.
#include "terrain/terrain.h"

// Process lifetime: the shadow-map switch ("/SHADOWMAP").
int32_t terrain_ShadowMapOn = 0;

void terrain_Reset() { terrain_ShadowMapOn = 0; }

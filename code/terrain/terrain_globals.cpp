// The terrain's words: what the program reads and sets, and the mission's
// keyword record.
#include <cstring>

#include "terrain/polytrn_config.h"
#include "terrain/terrain.h"

// Process lifetime: the shadow-map switch ("/SHADOWMAP").
int32_t terrain_ShadowMapOn = 0;

// Mission lifetime.
TerrainReadState polytrn_Read;

void polytrn_ResetRead() { std::memset(&polytrn_Read, 0, sizeof polytrn_Read); }

void terrain_Reset() {
    terrain_ShadowMapOn = 0;
    polytrn_ResetRead();
}

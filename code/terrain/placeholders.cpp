// Until the terrain's frame hooks, scorch stamps and tile
// textures exist their entry points do nothing.
#include "terrain/polytrn_local.h"
#include "terrain/terrain.h"

void terrain_StepFrame() {}
void terrain_ReleaseStep1() {}
void terrain_ReleaseStep2() {}
void terrain_ReleaseStep3() {}
void terrain_Unload() {}

void polytrn_ResetLightTables() {}
void polytrn_ClearScorches() {}
void polytrn_SetupTileAtlas(const char*) {}

// Until the terrain's light tables, scorch stamps and tile textures exist
// their entry points do nothing.
#include "terrain/polytrn_local.h"

void polytrn_ResetLightTables() {}
void polytrn_ClearScorches() {}
void polytrn_SetupTileAtlas(const char*) {}

// Until the terrain's light tables, scorch stamps, tile textures and foliage
// exist their entry points do nothing: no tile has a texture (it is drawn
// with default material 1) and no near cell has foliage.
#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_tiletex.h"

void polytrn_ResetLightTables() {}
void polytrn_ClearScorches() {}
void polytrn_SetupTileAtlas(const char*) {}

void polytrn_ResetTileRecords() {}
void polytrn_ComposeTileTexture(int32_t, uint32_t, int32_t, int32_t) {}
int32_t polytrn_SetTileTextureOnStage(int32_t, uint32_t, int32_t, int32_t) { return 0; }

void polytrn_ReleaseFoliage() {}
void polytrn_CreateAllFoliageBuffers() {}
void polytrn_UpdateFoliage(int32_t, const uint32_t*, int32_t) {}
int32_t polytrn_GetFoliageCellMesh(int32_t, uint32_t, LodCellMesh*) { return -1; }

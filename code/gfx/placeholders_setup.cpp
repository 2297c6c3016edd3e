// Until the models and the shadow textures exist a model has no attach
// points and no shadow texture loads.
#include "gfx/mission_gfx.h"

int32_t gpm_FindAttachPoint(const ModelRecord*, const char*) { return -1; }
GTexture* shadow_LoadTexture(const char*) { return nullptr; }

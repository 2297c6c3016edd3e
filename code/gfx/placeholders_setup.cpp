// Until the shadow textures exist none loads.
#include "gfx/mission_gfx.h"

GTexture* shadow_LoadTexture(const char*) { return nullptr; }

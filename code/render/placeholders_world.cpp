// Until the shadow renderer exists shadows are off, no caster is registered
// and no shadow texture loads.
#include "render/render.h"

int32_t shadow_Setting = 0;

uint16_t shadow_AddCaster(DCB*, int32_t) { return 0; }

GTexture* shadow_LoadTexture(const char*) { return nullptr; }

// Until the shadow renderer exists shadows are off and no caster registers.
#include "render/render.h"

int32_t shadow_Setting = 0;

uint16_t shadow_AddCaster(DCB*, int32_t) { return 0; }

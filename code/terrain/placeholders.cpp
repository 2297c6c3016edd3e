// Until the terrain exists only its switch lives here.
#include "terrain/terrain.h"

int32_t terrain_ShadowMapOn = 0;

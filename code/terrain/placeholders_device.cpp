// Until the terrain's frame hooks exist nothing reads the progressive counter.
#include "terrain/terrain.h"

int32_t terrain_ProgressiveCounter = 0;

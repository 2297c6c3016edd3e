// Until the terrain exists its entry points do nothing.
#include "terrain/terrain.h"

void terrain_StepFrame() {}
void terrain_ReleaseStep1() {}
void terrain_ReleaseStep2() {}
void terrain_ReleaseStep3() {}
void terrain_Unload() {}

// Until the terrain exists its switch lives here and its entry points only
// record their calls.
#include "runtime/game/placeholders.h"
#include "terrain/terrain.h"

int32_t terrain_ShadowMapOn = 0;

void terrain_StepFrame() { placeholder_Record("terrain_StepFrame"); }
void terrain_ReleaseStep1() { placeholder_Record("terrain_ReleaseStep1"); }
void terrain_ReleaseStep2() { placeholder_Record("terrain_ReleaseStep2"); }
void terrain_ReleaseStep3() { placeholder_Record("terrain_ReleaseStep3"); }
void terrain_Unload() { placeholder_Record("terrain_Unload"); }

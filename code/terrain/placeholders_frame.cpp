// Until the terrain's frame hooks exist its per-step update and its first
// and last mission-end releases do nothing. On their own, so that the
// terrain's fake can stand in for them in a program that loads a terrain.
#include "terrain/terrain.h"

void terrain_StepFrame() {}
void terrain_ReleaseStep1() {}
void terrain_ReleaseStep3() {}
void terrain_Unload() {}

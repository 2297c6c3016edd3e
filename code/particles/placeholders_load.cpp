// Until the stock effects and the texture pages exist the mission load's
// particle calls do nothing. On their own, so that a fake can record them.
#include "particles/particles.h"

void particle_LoadStockEffects() {}
void particle_BuildTexturePages() {}
void particle_PrepareMission() {}

// Until the mission script exists there is none to load, run or free, and
// the environment cube's scene draws nothing. On their own, so that a fake
// can record them in a program that runs the real terrain.
#include "mission/mission.h"

void wac_Load() {}
void wac_Tick() {}
void wac_Unload() {}
void scene_DrawEnvCubeFace(const gfx8::Matrix*, uint32_t) {}

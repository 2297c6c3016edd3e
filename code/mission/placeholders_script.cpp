// Until the mission script exists there is none to load, run or free.
// On their own, so that a fake can record them in a program that runs the
// real terrain.
#include "mission/mission.h"

void wac_Load() {}
void wac_Tick() {}
void wac_Unload() {}

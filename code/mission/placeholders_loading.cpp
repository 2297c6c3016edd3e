// Until the loading screen exists a tick of its progress draws nothing. On
// its own, so that a program whose fake stands in for the missions' other
// entry points can still load a terrain, which ticks as it goes.
#include "mission/mission.h"

void loading_Tick() {}

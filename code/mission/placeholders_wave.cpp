// Until the mission script exists it has no voice wave.
// On its own, so that a fake can record it.
#include "mission/mission.h"

void wac_UpdateWave() {}

// Until the mission script's actions exist nobody mounts a weapon.
// On its own, so that a fake can record it.
#include "mission/mission.h"

int32_t wac_SsnUse(uint32_t) { return 0; }

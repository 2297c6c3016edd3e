// Until the terrain renderer has device objects, losing and restoring the
// device does nothing to it, and nothing reads the progressive counter.
#include "terrain/terrain.h"

void polytrn_ReleaseDeviceObjects() {}
void polytrn_CreateDeviceObjects() {}
int32_t terrain_ProgressiveCounter = 0;

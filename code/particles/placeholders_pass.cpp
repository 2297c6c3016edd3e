// Until the particle systems exist no system is attached to an object and
// none is spawned.
#include "particles/particles.h"

void particle_UpdateAttachedSystem(DCB*) {}
int32_t particle_SpawnAtAttachPoints(DCB*, ModelRecord*, const char*, const char*) { return 0; }

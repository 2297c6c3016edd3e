// Until the particle systems exist none follows an object or is spawned.
#include "particles/particles.h"

void particle_UpdateAttachedSystem(DCB*) {}
int32_t particle_SpawnAtAttachPoints(DCB*, ModelRecord*, const char*, const char*) { return 0; }

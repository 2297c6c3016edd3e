// Until the particle renderer exists the detail scale is not kept.
// On its own, so that a fake can record it.
#include "particles/particles.h"

void particle_SetDetailScale(float) {}

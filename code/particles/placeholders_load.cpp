// Until the effect handles exist no stock effect is looked up.
// On its own, so that a fake can record it.
#include "particles/particles.h"

void particle_LoadStockEffects() {}

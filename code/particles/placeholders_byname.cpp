// Until the particle manager spawns effects by name none is spawned.
#include "particles/particles.h"

ParticleSystem* particle_SpawnEffectByName(DCB*, DCB*, int32_t, int32_t, int32_t, const char*) { return nullptr; }

// Until the particle manager spawns effects from emitter requests none is
// spawned.
#include "world/world.h"

ParticleSystem* particle_SpawnEffect(const ParticleEmitterRec*, int32_t) { return nullptr; }

// Until the particle manager takes emitter requests no effect is spawned.
#include "world/world.h"

ParticleSystem* particle_SpawnEffect(const ParticleEmitterRec*, int32_t) { return nullptr; }

// Until the particle systems are built their classes do the least they can.
// The Plain and TopAlign classes make no system, Init only ties a system to
// its effect, and the spawn direction goes nowhere. A file of its own: the
// tests' fakes stand in for the shell's entry points in placeholders.cpp, not
// for these.
#include "particles/ptl_system.h"

ParticleSystem* particle_CreatePlainSystem(ParticleManager*, ParticleDef*, uint32_t) { return nullptr; }
ParticleSystem* particle_CreateTopAlignSystem(ParticleManager*, ParticleDef*, uint32_t) { return nullptr; }

void ParticleSystem::Init(const SystemInitParams* params, ParticleEffect* owner) {
    effect = owner;
    initialised = true;
    selfEmitting = params->selfEmitting != 0;
    isChild = params->isChild != 0;
}

void particle_SystemSetDirection(ParticleEffect*, const Float3*) {}

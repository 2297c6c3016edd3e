// Until the particle systems exist none is moved or told of its end.
// A file of its own, so a test's fake of the shell's entry points may or may
// not stand in for it.
#include "particles/particles.h"

void particle_SetSystemPosition(ParticleSystem*, const FixVec*) {}
void particle_SetDeathCallback(ParticleSystem*, ParticleEndFn, uintptr_t) {}
